/*
 * Tests a single-instance handshake over a local socket. The first launch claims the socket path
 * and listens. Later launches connect and hand over their file list, which the running instance
 * announces through filesForwarded. Forwarding blocks, so the client side of each test runs on a
 * worker thread while the test thread pumps the event loop that serves the listener. The tests
 * also cover a leftover socket file with no listener, an empty path, peers that send malformed,
 * oversized or incomplete messages, and the same-user peer check.
 */
#include "app/file_hand_over.h"
#include "app/single_instance.h"
#include "tests/views/qt_printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace rythmora {
namespace {

// The blocking client runs on a thread of its own while this thread's event loop serves it, as
// a second process would.
template <typename F> auto onAnotherThread(F &&f) {
    // std::launch::async forces a real thread. A deferred launch would run the call only at get(),
    // on this thread, where the listener could never be served.
    auto future = std::async(std::launch::async, std::forward<F>(f));
    // Polling with a zero timeout instead of blocking on wait() keeps this thread free to run the
    // event loop; a blocked wait would stall the server side the client is waiting on.
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        // Each pass handles pending events for up to 10 ms, so the loop spins at a bounded rate
        // until the client finishes.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // get() returns the client's result, or rethrows its exception here on the test thread.
    return future.get();
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    // Every socket path lives in this folder, so a test cannot go on without it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The socket file sits inside the per-test temporary folder, so it goes away with the folder
    // and never collides with another test's path.
    QString socketPath() const { return folder.filePath(QStringLiteral("open.socket")); }

    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsFilesToTheRunningInstance) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.claimOrForward({}), SingleInstance::Outcome::listening);
    // The spy is attached after the claim, so it counts only emissions caused by the later launch.
    QSignalSpy forwarded(&running, &SingleInstance::filesForwarded);

    // The second name contains a space, checking that each name arrives whole rather than split.
    const QStringList files{QStringLiteral("/data/a.txt"), QStringLiteral("/data/b c.txt")};
    const auto outcome = onAnotherThread([&] {
        // The later instance is created and destroyed on the worker thread, so all its blocking
        // socket work stays off the event-loop thread.
        SingleInstance later(socketPath());
        return later.claimOrForward(files);
    });
    EXPECT_EQ(outcome, SingleInstance::Outcome::forwarded);
    // No extra event pass happens here, so the emission must already have been delivered by the
    // loop inside onAnotherThread.
    ASSERT_EQ(forwarded.size(), 1);
    // The first at(0) picks the first emission and the second picks its first argument, the file
    // list.
    EXPECT_EQ(forwarded.at(0).at(0).toStringList(), files);
}

TEST_F(SingleInstanceTest, ALaunchWithoutFilesStillReachesTheRunningInstance) {
    SingleInstance running(socketPath());
    ASSERT_EQ(running.claimOrForward({}), SingleInstance::Outcome::listening);
    QSignalSpy forwarded(&running, &SingleInstance::filesForwarded);
    // The static forward reaches the running instance without constructing a SingleInstance; true
    // means the hand-over went through.
    EXPECT_TRUE(onAnotherThread([&] { return SingleInstance::forward(socketPath(), {}); }));
    ASSERT_EQ(forwarded.size(), 1);
    // An empty launch still produces exactly one emission, with an empty list.
    EXPECT_TRUE(forwarded.at(0).at(0).toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, TheFirstLaunchBecomesTheInstance) {
    SingleInstance first(socketPath());
    EXPECT_EQ(first.claimOrForward({QStringLiteral("/a.txt")}), SingleInstance::Outcome::listening);
    EXPECT_TRUE(QFileInfo::exists(socketPath()));
}

// A socket file left by an instance that crashed must not keep every later launch from starting.
TEST_F(SingleInstanceTest, TakesOverTheSocketOfAnInstanceThatEnded) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    // The address was zero-initialised and memcpy copies no terminator, so the path must be
    // strictly shorter than sun_path to stay null-terminated.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // Binding creates the socket file on disk; closing without listen() leaves a file that refuses
    // connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd); // the file stays, nobody listens
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    SingleInstance next(socketPath());
    // The claim must detect that nobody answers at the path and take it over, rather than report
    // forwarded.
    EXPECT_EQ(next.claimOrForward({}), SingleInstance::Outcome::listening);
    QSignalSpy forwarded(&next, &SingleInstance::filesForwarded);
    // A later forward reaching the new listener proves the path is served again.
    EXPECT_TRUE(
        onAnotherThread([&] { return SingleInstance::forward(socketPath(), {QStringLiteral("/x.txt")}); }));
    EXPECT_EQ(forwarded.size(), 1);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLaunchRunsAlone) {
    // An empty path stands for the missing runtime folder.
    SingleInstance alone{QString()};
    EXPECT_EQ(alone.claimOrForward({}), SingleInstance::Outcome::alone);
    EXPECT_FALSE(SingleInstance::forward(QString(), {}));
}

TEST_F(SingleInstanceTest, NothingListeningMeansNothingForwarded) {
    // Nothing has been bound at the path, so the forward reports false; the two extra arguments,
    // 200 and 200, replace the call's defaults.
    EXPECT_FALSE(SingleInstance::forward(socketPath(), {QStringLiteral("/a.txt")}, 200, 200));
}

// What the server does with a peer that is not a later launch: no files, no answer, connection gone.
struct BadPeerCase {
    // Becomes the instance's test-name suffix through the generator lambda at the end of the
    // instantiation.
    const char *name;
    QByteArray bytes;
};

class SingleInstanceBadPeer : public SingleInstanceTest, public ::testing::WithParamInterface<BadPeerCase> {};

TEST_P(SingleInstanceBadPeer, IsDroppedWithoutOpeningAnything) {
    SingleInstance running(socketPath());
    // A 300 ms peer timeout lets silent and stalled peers be dropped well within the client's 3000
    // ms read wait.
    running.setPeerTimeout(300);
    ASSERT_EQ(running.claimOrForward({}), SingleInstance::Outcome::listening);
    QSignalSpy forwarded(&running, &SingleInstance::filesForwarded);

    const QByteArray bytes = GetParam().bytes;
    const auto answer = onAnotherThread([&] {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        // Each early return yields a nonempty answer, so the EXPECT below fails and shows what
        // happened.
        if (!socket.waitForConnected(2000)) return QByteArray("no connection");
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        // The server closes the connection (at the latest when the peer timeout runs out).
        while (socket.state() == QLocalSocket::ConnectedState) {
            // The loop stops waiting only when a read times out with the connection still open; a
            // disconnect ends it through the while condition.
            if (!socket.waitForReadyRead(3000) && socket.state() == QLocalSocket::ConnectedState) break;
        }
        // Whatever the server sent, plus a marker if the connection is still open. Both must be
        // absent for the expected empty answer.
        return socket.readAll() + (socket.state() == QLocalSocket::ConnectedState ? "still connected" : "");
    });
    EXPECT_EQ(answer, QByteArray());
    // One more event pass lets any queued emission arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(forwarded.size(), 0);
}

// Builds only a header: the forwarding magic followed by a 4-byte big-endian length, with no
// payload.
QByteArray withLength(quint32 length) {
    QByteArray bytes(kForwardMagic, kForwardMagicSize);
    char encoded[4];
    // For example, 100 encodes as the bytes 00 00 00 64.
    qToBigEndian<quint32>(length, encoded);
    bytes.append(encoded, 4);
    return bytes;
}

// The four peers are plain text, a header announcing 0x7FFFFFFF bytes followed by only 4096,
// silence, and a header announcing 100 bytes followed by just four.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleInstanceBadPeer,
    ::testing::Values(BadPeerCase{"Garbage", QByteArray("hello there\n")},
                      BadPeerCase{"FloodAnnounced", withLength(0x7FFFFFFFu) + QByteArray(4096, 'x')},
                      // Silent or stalled peers are dropped when their time is up.
                      BadPeerCase{"Silent", QByteArray()},
                      BadPeerCase{"StalledMidMessage", withLength(100) + QByteArray("/a.t")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PeerCredentials, ASocketOfThisProcessIsOfTheSameUser) {
    int pair[2];
    // socketpair yields two connected sockets of this very process, so the peer is certainly the
    // same user.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(peerIsSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    // An invalid descriptor must yield false.
    EXPECT_FALSE(peerIsSameUser(-1));
}

} // namespace
} // namespace rythmora
