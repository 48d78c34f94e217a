/*
 * Tests FreedesktopFileRevealer, which asks a D-Bus file manager to show a file and, when none
 * answers or no bus is connected, opens the file's folder through a FakeUrlOpener. A
 * FakeFileManager exported on a second, named session-bus connection records every ShowItems call,
 * so it is a separate bus client from the revealer's default connection. Tests that want a file
 * manager call startFileManager first, and TearDown drops that named connection so the service
 * name is gone before the next test. Results are waited for because the bus call and the fallback
 * both arrive through the event loop.
 */
#include "platform/file_revealer.h"

#include "tests/support/platform_fakes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rythmora {
namespace {

// A file manager on the test bus, on its own connection as a real one would be.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    // One URI list per ShowItems call received; tests read first() only after waiting for it to
    // become non-empty.
    QList<QStringList> shown;
    QStringList startupIds;

  public slots:
    // Exported by ExportAllSlots under the interface named in Q_CLASSINFO; the slot name and its
    // two arguments must match the call the revealer makes, or the bus finds no such method.
    void ShowItems(const QStringList &uris, const QString &startupId) {
        shown << uris;
        startupIds << startupId;
    }
};

class FileRevealerTest : public ::testing::Test {
  protected:
    // Every test needs a session bus, even the one that hands the revealer its own never-connected
    // connection.
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    void startFileManager() {
        // A connection of its own, named "fake-file-manager", so the service is owned by another
        // bus client, as with a real file manager process.
        managerBus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager")));
        ASSERT_TRUE(managerBus_->isConnected());
        ASSERT_TRUE(managerBus_->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                                QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(managerBus_->registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void TearDown() override {
        // Disconnecting by name releases org.freedesktop.FileManager1, so a later test that never
        // starts the manager finds no file manager.
        if (managerBus_) QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

    FakeFileManager manager;
    std::unique_ptr<QDBusConnection> managerBus_;
    // Shared with the revealer so the test can still read what was opened after the revealer is
    // gone, as the last test needs.
    std::shared_ptr<testsupport::FakeUrlOpener> opener = std::make_shared<testsupport::FakeUrlOpener>();
};

TEST_F(FileRevealerTest, AsksTheFileManagerToShowTheFile) {
    startFileManager();
    FreedesktopFileRevealer revealer(opener);
    revealer.revealFile(QStringLiteral("/home/me/Recordings/RR 2024 été.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 5000));
    // One file URI, percent-encoded, and no startup id.
    EXPECT_EQ(manager.shown.first(),
              QStringList{QStringLiteral("file:///home/me/Recordings/RR%202024%20%C3%A9t%C3%A9.txt")});
    EXPECT_EQ(manager.startupIds.first(), QString());
    // Leaves time for a late fallback to arrive, so the next check shows the folder was not opened
    // as well.
    QTest::qWait(50);
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(FileRevealerTest, OpensTheFolderWhenNoFileManagerAnswers) {
    FreedesktopFileRevealer revealer(opener);
    revealer.revealFile(QStringLiteral("/home/me/Recordings/RR_2024.txt"));
    // The fallback comes only after the bus call fails, so it is waited for rather than checked at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener->opened.isEmpty(); }, 5000));
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Recordings"))});
}

TEST_F(FileRevealerTest, OpensTheFolderWithoutABus) {
    FreedesktopFileRevealer revealer(opener, QDBusConnection(QStringLiteral("never-connected")));
    revealer.revealFile(QStringLiteral("/data/RR.txt"));
    // With a connection that never connected, the folder is opened before revealFile returns, so
    // no wait is needed; the folder is the file's parent.
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/data"))});
}

TEST_F(FileRevealerTest, FallbackOutlivesTheRevealer) {
    {
        FreedesktopFileRevealer revealer(opener);
        revealer.revealFile(QStringLiteral("/data/RR.txt"));
    }
    // The revealer was destroyed before the bus answered; the fallback must still reach the shared
    // opener.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener->opened.isEmpty(); }, 5000));
    EXPECT_EQ(opener->opened.first(), QUrl::fromLocalFile(QStringLiteral("/data")));
}

} // namespace
} // namespace rythmora

#include "file_revealer_test.moc"
