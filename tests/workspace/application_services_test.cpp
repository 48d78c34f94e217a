// The application's wiring: its stores work through the one desktop notifier on the session bus,
// over the user's own settings file and data folder (here inside the test's private home).
#include "platform/application_folders.h"
#include "preferences/key_value_store.h"
#include "tests/support/fake_notification_service.h"
#include "tests/support/log_capture.h"
#include "workspace/application_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace rythmora {
namespace {

using Keys = PreferencesStore::Keys;

// Runs Qt's event loop for up to 5000 ms until the condition holds, so that queued bus replies and
// notices can arrive; on timeout it returns false and the ASSERT fails rather than hanging.
bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

class ApplicationServicesTest : public ::testing::Test {
  protected:
    // Settings keys and the opened-records file outlive a single test, so each test starts and
    // ends with this fixture.
    void SetUp() override {
        // The Downloads folder must exist, because the recording-folder test expects the
        // preferences to fall back to it.
        ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Downloads"));
        // The fake notifier must be on the bus before any services are made; if it cannot start,
        // ASSERT stops the test.
        ASSERT_TRUE(service.start());
    }
    // Clears every preferences key and the stored workspace file, so no test sees another's
    // settings or opened records.
    void TearDown() override {
        SettingsKeyValueStore settings;
        for (const QString &key : Keys::all())
            settings.remove(key);
        QFile::remove(OpenedRecordsStore::defaultStorageURL().toLocalFile());
    }

    testsupport::FakeNotificationService service;
};

TEST_F(ApplicationServicesTest, TheRecordingFolderFallbackReachesTheDesktop) {
    const QString gone = QDir::homePath() + "/Recordings that were deleted";
    // The configured folder never existed, so building the services has to detect it and fall
    // back.
    SettingsKeyValueStore().setText(Keys::recordingFolderPath, gone);

    // The fallback happens while the services are built; its notice reaches the fake through the
    // bus later, hence the wait.
    const auto services = makeApplicationServices();
    ASSERT_TRUE(waitFor([&] { return !service.notices().isEmpty(); }));
    EXPECT_EQ(service.notices().first().summary, QStringLiteral("Recording Failed"));
    EXPECT_EQ(
        service.notices().first().body,
        QStringLiteral("The configured folder is missing or inaccessible (%1). Automatically fell back to "
                       "Downloads folder.")
            .arg(gone));
    EXPECT_EQ(services->preferences->recordingFolderURL(),
              QUrl::fromLocalFile(QDir::homePath() + "/Downloads"));
}

TEST_F(ApplicationServicesTest, AnUnreadableWorkspaceIsAnnouncedOnTheDesktop) {
    const auto services = makeApplicationServices();
    const QString path = services->workspaceStore->storageURL().toLocalFile();
    // Checking the path first ensures the truncated JSON below is written to the very file that
    // load() reads.
    EXPECT_EQ(path, applicationDataFolder() + "/opened_records.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An unterminated array: the file exists but cannot be parsed.
        file.write("{\"records\": [");
    }
    // The log capture is held in scope while the failing load runs.
    testsupport::LogCapture quiet;
    // An unreadable file yields the default, empty workspace state rather than an error.
    EXPECT_EQ(services->workspaceStore->load(), PersistedWorkspaceState{});
    ASSERT_TRUE(waitFor([&] { return !service.notices().isEmpty(); }));
    EXPECT_EQ(service.notices().first().summary, QStringLiteral("Recording Failed"));
    EXPECT_TRUE(service.notices().first().body.startsWith("The list of opened records could not be read."));
    // Removes any "opened_records.unreadable-*" entries left in the data folder, since TearDown
    // only removes the main file.
    for (const QString &kept : QDir(applicationDataFolder()).entryList({"opened_records.unreadable-*"}))
        QFile::remove(applicationDataFolder() + "/" + kept);
}

TEST_F(ApplicationServicesTest, OldMailAttachmentsGoAtStart) {
    const QString base = MailAttachmentStore::defaultBaseFolder();
    const MailAttachmentStore store(base);
    const auto old = store.write(QStringLiteral("Rapport-HRV-2026-12-14.pdf"), "%PDF-old");
    const auto fresh = store.write(QStringLiteral("Rapport-HRV-2026-12-15.pdf"), "%PDF-new");
    ASSERT_TRUE(old.path && fresh.path);
    // Its folder was written a day and a minute ago.
    const QString oldFolder = QFileInfo(*old.path).path();
    // 24 × 3600 + 60 = 86460 seconds before now: one minute past a day, so only this folder is old
    // enough to be removed.
    const timespec when{static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - (24 * 3600 + 60)), 0};
    // utimensat takes the access time first and the modification time second; both are set to the
    // same moment.
    const timespec times[2] = {when, when};
    // Flags 0 means a symbolic link would be followed; the call returns 0 on success.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(oldFolder).constData(), times, 0), 0);

    // The clean-up runs while the services are built: the old folder is gone, and the fresh file
    // and its base folder remain.
    const auto services = makeApplicationServices();
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    EXPECT_TRUE(QFileInfo::exists(*fresh.path));
    EXPECT_EQ(services->mailAttachments->baseFolder(), base);
    QDir(base).removeRecursively();
}

// The view model tells the developer when notices would go nowhere; the answer comes from the bus.
TEST_F(ApplicationServicesTest, TheNotificationProbeAsksTheBusWhetherAServiceIsThere) {
    // One row per bus situation: whether the fake is running, whether the connection is real, and
    // the answer the probe should give.
    struct Case {
        const char *name;
        bool serviceRunning;
        bool connected;
        bool available;
    };
    const Case cases[] = {
        {"a service on the bus", true, true, true},
        {"no service on the bus", false, true, false},
        {"no bus at all", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture started the service; the rows after the first go without it.
        if (!c.serviceRunning) service.stop();
        const QDBusConnection bus =
            c.connected ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("not connected"));
        std::optional<bool> answer;
        // The probe returns a callable that reports its answer through the callback, possibly
        // after a bus round trip, hence the wait.
        notificationServiceProbe(bus)([&answer](bool available) { answer = available; });
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.available);
    }
}

} // namespace
} // namespace rythmora
