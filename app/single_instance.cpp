/*
 * Keeps one running instance per user by pairing a client side and a server side over a local
 * socket. claimOrForward first calls forward, which sends the encoded paths and waits for a
 * one-byte acknowledgement; when nothing answers, it removes any leftover socket file and listens.
 * accept admits only same-user peers and tracks each one in received_ with its buffered bytes.
 * readFrom decodes the buffer until one message is complete, then acknowledges it, closes the
 * socket and emits filesForwarded. Membership in received_ marks a socket as still live, and drop
 * and the per-connection timer remove sockets that fail or stall.
 */
#include "app/single_instance.h"

#include "app/app_log.h"
#include "app/file_hand_over.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace rythmora {

namespace {

constexpr char kSocketName[] = "rythmora-open.socket";
constexpr char kLockName[] = "rythmora-open.lock";
constexpr int kLockTimeoutMs = 3000;

} // namespace

// Reads SO_PEERCRED and compares the peer's uid with this process's effective uid; a failed call
// or a result of the wrong size counts as another user.
bool peerIsSameUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return size == sizeof(credentials) && credentials.uid == ::geteuid();
}

QString SingleInstance::defaultServerPath() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A missing runtime folder yields an empty path, which claimOrForward treats as running alone.
    if (runtime.isEmpty() || !QDir(runtime).exists()) return QString();
    return QDir(runtime).filePath(QString::fromLatin1(kSocketName));
}

SingleInstance::SingleInstance(QString serverPath, QObject *parent)
    : QObject(parent), serverPath_(std::move(serverPath)) {}

SingleInstance::~SingleInstance() {
    // The server closes the sockets still reading; they must not call back into a half-destroyed
    // object while it does.
    const auto sockets = received_.keys();
    for (QLocalSocket *socket : sockets)
        socket->disconnect(this);
    received_.clear();
    server_.reset();
}

SingleInstance::Outcome SingleInstance::claimOrForward(const QStringList &paths) {
    if (serverPath_.isEmpty()) {
        qCWarning(appLog) << "[SingleInstance] No private runtime folder; files of later launches open in "
                             "a window of their own";
        return Outcome::alone;
    }
    // Two launches at the same moment must not both take the socket over: one waits for the
    // other's decision.
    QLockFile lock(QFileInfo(serverPath_).dir().filePath(QString::fromLatin1(kLockName)));
    // The lock may time out after kLockTimeoutMs; the launch then goes on without it and unlocks
    // only a lock it actually holds.
    const bool locked = lock.tryLock(kLockTimeoutMs);
    // Forwarding is tried while the lock is held, so a launch that waited for the lock reaches the
    // socket of the launch that has just started listening.
    if (forward(serverPath_, paths)) return Outcome::forwarded;
    // Nothing answered: whatever socket file is left belongs to an instance that ended.
    QLocalServer::removeServer(serverPath_);
    const bool listening = listen();
    if (locked) lock.unlock();
    return listening ? Outcome::listening : Outcome::alone;
}

bool SingleInstance::forward(const QString &serverPath, const QStringList &paths, int connectTimeoutMs,
                             int replyTimeoutMs) {
    if (serverPath.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(connectTimeoutMs)) return false;
    socket.write(encodeForwardedFiles(paths));
    if (!socket.waitForBytesWritten(replyTimeoutMs)) return false;
    // Loops until one byte is readable; each wait may take up to replyTimeoutMs, and any timeout
    // counts as not forwarded.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(replyTimeoutMs)) return false;
    }
    char reply = 0;
    // Only the exact acknowledgement byte counts; any other reply means the files were not taken.
    return socket.read(&reply, 1) == 1 && reply == kAcknowledgement;
}

bool SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket file to this user, on top of the peer credential check in
    // accept.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverPath_)) {
        qCWarning(appLog).noquote() << "[SingleInstance] Cannot listen at" << serverPath_ << ":"
                                    << server_->errorString();
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(appLog) << "[SingleInstance] Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        received_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        // The timer is parented to the socket, so it goes away with it; a socket already gone from
        // received_ makes the timeout do nothing.
        QTimer::singleShot(peerTimeoutMs_, socket, [this, socket] {
            if (received_.contains(socket)) {
                qCWarning(appLog) << "[SingleInstance] A launch sent no complete message in time";
                drop(socket);
            }
        });
        // Bytes may have arrived before the readyRead connection existed, so the socket is read
        // once straight away.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket) {
    auto entry = received_.find(socket);
    if (entry == received_.end()) return;
    // Never more than one message: stop reading where the largest one would end.
    const qsizetype room = kForwardHeaderSize + kMaxForwardPayloadBytes - entry->size();
    // Only what has arrived: reading up to the room would allocate the largest message each time.
    entry->append(
        socket->read(std::clamp<qint64>(socket->bytesAvailable(), 0, std::max<qsizetype>(room, 0))));
    // The whole buffer is decoded after each read. For example, with 10 bytes already buffered the
    // room is header plus maximum payload minus 10, and once the buffer is full the clamp reads 0
    // bytes.
    const ForwardedFiles message = decodeForwardedFiles(*entry);
    switch (message.status) {
    case ForwardedMessageStatus::incomplete:
        return;
    case ForwardedMessageStatus::invalid:
        qCWarning(appLog) << "[SingleInstance] Dropped a message that is not a list of files";
        drop(socket);
        return;
    case ForwardedMessageStatus::complete:
        break;
    }
    if (message.refused > 0) {
        qCWarning(appLog) << "[SingleInstance] Ignored" << message.refused
                          << "forwarded entries that are not absolute paths";
    }
    // Erasing the entry first means the pending timeout and the disconnected handler find nothing
    // to drop.
    received_.erase(entry);
    socket->write(&kAcknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
    // Emitted after the reply has been written and flushed; deleteLater keeps the socket alive
    // until control returns to the event loop.
    emit filesForwarded(message.paths);
}

void SingleInstance::drop(QLocalSocket *socket) {
    // Only sockets still in received_ are aborted and freed, so the timer, the disconnect and an
    // invalid message together act at most once.
    if (received_.remove(socket) == 0) return;
    socket->abort();
    socket->deleteLater();
}

} // namespace rythmora
