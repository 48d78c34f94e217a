// What a later launch hands to the running window: its command-line arguments (paths and file:
// URLs as desktops pass them), and the bytes another process sends over the single-instance
// socket, arriving in chunks of any size and possibly followed by more. Every argument names an
// absolute, clean path that survives the hand-over unchanged, or none; the running instance takes
// the files of a complete message exactly once, however it was cut, never what follows it, and
// nothing from a message that is incomplete or not one.
//
// Input layout: byte 0 the length of the argument text (its lines are the arguments), byte 1 the
// chunk size, then the argument text, then the bytes sent over the socket.
#include "app/file_hand_over.h"
#include "app/single_instance.h"
#include "private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

struct Harness {
    int argc = 1;
    char name[5] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    SingleInstance instance{fuzzing::privateFolder("single-instance") + QStringLiteral("/s")};
    QList<QStringList> received;

    Harness() {
        // The dropped and refused messages are expected here by the thousand.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        check(instance.claimOrForward({}) == SingleInstance::Outcome::listening);
        QObject::connect(&instance, &SingleInstance::filesForwarded,
                         [this](const QStringList &paths) { received.append(paths); });
    }
};

Harness &harness() {
    static Harness *h = new Harness;
    return *h;
}

void checkArguments(const QStringList &arguments) {
    const QString workingFolder = QStringLiteral("/home/someone/R-R files");
    for (const QString &argument : arguments) {
        const std::optional<QString> path = handedOverFilePath(argument, workingFolder);
        if (!path) continue;
        check(path->startsWith(QLatin1Char('/')));
        check(!path->contains(QChar(0)));
        check(QDir::cleanPath(*path) == *path);
    }
    const QStringList paths = handedOverFilePaths(arguments, workingFolder);
    const ForwardedFiles forwarded = decodeForwardedFiles(encodeForwardedFiles(paths));
    check(forwarded.status == ForwardedMessageStatus::complete);
    check(forwarded.refused == 0);
    check(forwarded.paths == paths);
}

void checkStream(const QByteArray &stream, int chunk) {
    Harness &h = harness();
    h.received.clear();
    QLocalSocket client;
    client.connectToServer(h.instance.serverPath());
    check(client.waitForConnected(2000));
    for (qsizetype at = 0; at < stream.size() && client.state() == QLocalSocket::ConnectedState;
         at += chunk) {
        client.write(stream.mid(at, chunk));
        client.flush();
        QCoreApplication::processEvents();
    }
    const ForwardedFiles whole = decodeForwardedFiles(stream);
    // A complete or refused message ends the connection from the other side; an incomplete one
    // is left waiting, so a few turns of the loop are enough to see that nothing came of it.
    const int turns = whole.status == ForwardedMessageStatus::incomplete ? 3 : 100000;
    for (int i = 0; i < turns && h.received.isEmpty() && client.state() == QLocalSocket::ConnectedState; ++i)
        QCoreApplication::processEvents();
    if (whole.status == ForwardedMessageStatus::complete) {
        check(h.received.size() == 1);
        check(h.received.front() == whole.paths);
        // The acknowledgement may be lost with the connection's end here; never anything else.
        const QByteArray answer = client.readAll();
        check(answer.isEmpty() || answer == QByteArray(1, SingleInstance::kAcknowledgement));
    } else {
        check(h.received.isEmpty());
    }
    client.abort();
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const size_t argumentBytes = std::min<size_t>(data[0], size - 2);
    const int chunk = 1 + data[1];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(argumentBytes));
    checkArguments(text.split(QLatin1Char('\n')));
    const QByteArray stream(reinterpret_cast<const char *>(data + 2 + argumentBytes),
                            static_cast<qsizetype>(size - 2 - argumentBytes));
    checkStream(stream, chunk);
    return 0;
}
