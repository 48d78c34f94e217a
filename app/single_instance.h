// One running instance per user. A launch first offers its files to the instance already running
// over a local socket in the user's private runtime folder; only when none answers does it become
// that instance and listen for later launches.
//
// The server accepts a connection only from a process of the same user (checked on the socket's
// peer credentials), reads at most one bounded message of absolute paths from it and answers once
// the message is read; a peer that sends nothing valid in time is dropped.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace rythmora {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        forwarded, // an instance took the files: this launch ends
        listening, // this is the instance now
        alone,     // no runtime folder or socket: run without forwarding
    };

    // The per-user socket: a file in the user's runtime folder ($XDG_RUNTIME_DIR, 0700); empty
    // when there is none.
    static QString defaultServerPath();

    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kReplyTimeoutMs = 5000;
    // How long a connection may take to deliver its message.
    static constexpr int kPeerTimeoutMs = 5000;
    static constexpr char kAcknowledgement = '1';

    explicit SingleInstance(QString serverPath = defaultServerPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Offers the files to a running instance, or becomes the instance. Call once, before the
    // event loop runs.
    Outcome claimOrForward(const QStringList &paths);

    // Sends the files to the instance listening at serverPath; true once it has acknowledged them.
    static bool forward(const QString &serverPath, const QStringList &paths,
                        int connectTimeoutMs = kConnectTimeoutMs, int replyTimeoutMs = kReplyTimeoutMs);

    const QString &serverPath() const { return serverPath_; }
    void setPeerTimeout(int milliseconds) { peerTimeoutMs_ = milliseconds; }

  signals:
    // A later launch, with the absolute paths it was given (possibly none: it only asks for the
    // window).
    void filesForwarded(const QStringList &paths);

  private:
    bool listen();
    void accept();
    void readFrom(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    QString serverPath_;
    int peerTimeoutMs_ = kPeerTimeoutMs;
    std::unique_ptr<QLocalServer> server_;
    QHash<QLocalSocket *, QByteArray> received_;
};

// True when the peer of a connected local socket runs as this process's user.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace rythmora
