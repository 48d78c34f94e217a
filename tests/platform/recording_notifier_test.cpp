/*
 * Exercises RecordingNotifier against a fake desktop notification service on the session bus. It
 * checks each posted notice's summary, body, actions, replacement id and time-out, that only a
 * click on its own saved notice reaches the open callback, and that a closed notice is forgotten.
 * Each fixture test gets a fresh service and notifier from SetUp, with the callback appending to
 * `opened`. Because posts and click signals travel asynchronously over the bus, tests wait by
 * running the event loop. Separate tests cover a connection that was never made, a bus with no
 * service yet, and a paused private bus that must not block the caller.
 */
#include "platform/recording_notifier.h"
#include "tests/support/bus_daemon.h"
#include "tests/support/fake_notification_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rythmora {
namespace {

using testsupport::FakeNotificationService;

// Runs the Qt event loop until the condition holds or 5000 ms pass, and returns false on time-out;
// bus replies and signals are delivered only while the loop runs.
bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }

class RecordingNotifierTest : public ::testing::Test {
  protected:
    // The service is started before the notifier is built, so the notifier always meets a
    // registered service; a failed ASSERT here ends the test before `notifier` exists.
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        service = std::make_unique<FakeNotificationService>();
        ASSERT_TRUE(service->start());
        notifier = std::make_unique<RecordingNotifier>(QDBusConnection::sessionBus(),
                                                       [this](const QUrl &url) { opened.append(url); });
    }

    // Waits for the count-th notice (1-based) and returns it, so waitForNotice(2) yields
    // notices().at(1). On time-out the EXPECT records the failure and a static default Notice is
    // returned, so callers never index past the end.
    const FakeNotificationService::Notice &waitForNotice(qsizetype count) {
        EXPECT_TRUE(waitFor([&] { return service->notices().size() >= count; }));
        static const FakeNotificationService::Notice none;
        return service->notices().size() >= count ? service->notices().at(count - 1) : none;
    }

    std::unique_ptr<FakeNotificationService> service;
    std::unique_ptr<RecordingNotifier> notifier;
    // One URL per click the notifier acted on; tests check the exact size to prove that ignored
    // clicks opened nothing.
    QList<QUrl> opened;
};

TEST_F(RecordingNotifierTest, SavedNoticeNamesTheFileAndIsClickable) {
    // A trailing separator on the folder must not leak into what a click opens.
    notifier->recordingSaved(QStringLiteral("RR_2024-05-17_09-30-12.txt"),
                             QUrl::fromLocalFile(QStringLiteral("/Users/x/Recordings/")));
    const auto &notice = waitForNotice(1);
    EXPECT_EQ(notice.summary, QStringLiteral("R-R Recording Saved"));
    EXPECT_EQ(notice.body, QStringLiteral("RR_2024-05-17_09-30-12.txt"));
    // Actions travel as key/label pairs, so the single "default" action, which is the
    // notification's own click, gives two entries.
    ASSERT_EQ(notice.actions.size(), 2);
    EXPECT_EQ(notice.actions.first(), QStringLiteral("default"));
    // A replaces id of 0 asks for a new notification, and a time-out of -1 leaves expiry to the
    // server.
    EXPECT_EQ(notice.replacesId, 0u);
    EXPECT_EQ(notice.expireTimeout, -1);
    EXPECT_FALSE(notice.appName.isEmpty());

    // A trailing slash is dropped, so "/Users/x/Recordings/" becomes "/Users/x/Recordings".
    EXPECT_EQ(RecordingNotifier::folderPathText(QUrl::fromLocalFile(QStringLiteral("/Users/x/Recordings/"))),
              QStringLiteral("/Users/x/Recordings"));
}

TEST_F(RecordingNotifierTest, FailureNoticeCarriesTheMessageUnchanged) {
    const QString messages[] = {
        QStringLiteral("No R-R intervals recorded."),
        QStringLiteral("The selected file could not be read."),
        // A fallback notice with a path that looks like a format directive must arrive verbatim.
        QStringLiteral("The configured folder is missing or inaccessible (/tmp/%1 100% é). "
                       "Automatically fell back to Downloads folder."),
        QString(),
    };
    // Counts the notices expected so far, so each pass waits for its own notice instead of finding
    // an earlier one.
    qsizetype count = 0;
    for (const QString &message : messages) {
        SCOPED_TRACE(message.toStdString());
        notifier->recordingFailed(message);
        const auto &notice = waitForNotice(++count);
        EXPECT_EQ(notice.summary, QStringLiteral("Recording Failed"));
        EXPECT_EQ(notice.body, message);
        EXPECT_TRUE(notice.actions.isEmpty()) << "a failure notice has nothing to open";
        EXPECT_EQ(notice.replacesId, 0u);
    }
}

// Identical content must not reuse the previous id: both notices stay, with distinct ids and
// replaces id 0.
TEST_F(RecordingNotifierTest, EqualNoticesAreBothShown) {
    notifier->recordingFailed(QStringLiteral("Write error"));
    notifier->recordingFailed(QStringLiteral("Write error"));
    waitForNotice(2);
    ASSERT_EQ(service->notices().size(), 2);
    for (const auto &notice : service->notices())
        EXPECT_EQ(notice.replacesId, 0u) << "a notice replaced another";
    EXPECT_NE(service->notices().at(0).id, service->notices().at(1).id);
}

// A saved notice is only opened on its "default" key and its own id; unknown ids and
// failure-notice ids open nothing.
TEST_F(RecordingNotifierTest, OnlyAClickOnOurSavedNoticeOpensItsFolder) {
    notifier->recordingFailed(QStringLiteral("No R-R intervals recorded."));
    const uint failedId = waitForNotice(1).id;
    notifier->recordingSaved(QStringLiteral("RR_1.txt"), QUrl::fromLocalFile(QStringLiteral("/data/rec")));
    const uint savedId = waitForNotice(2).id;

    // Signals arrive in order, so once the last click is handled the earlier ones have been too.
    service->click(savedId + 100);                        // someone else's notification
    service->click(failedId);                             // our failure notice: only dismissed
    service->click(savedId, QStringLiteral("other-key")); // not the notification's own click
    service->click(savedId);
    // Waits for the first open, then 50 ms more so a stray second open would have landed before
    // the count is checked.
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    QTest::qWait(50);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(QStringLiteral("/data/rec")));
    EXPECT_TRUE(opened.first().isLocalFile());
}

// Once the service reports the first notice closed, a click on its id must not open "/data/first";
// only the second notice's folder is opened.
TEST_F(RecordingNotifierTest, AClosedNoticeIsForgotten) {
    notifier->recordingSaved(QStringLiteral("RR_1.txt"), QUrl::fromLocalFile(QStringLiteral("/data/first")));
    const uint firstId = waitForNotice(1).id;
    service->close(firstId);
    service->click(firstId);
    notifier->recordingSaved(QStringLiteral("RR_2.txt"), QUrl::fromLocalFile(QStringLiteral("/data/second")));
    const uint secondId = waitForNotice(2).id;
    service->click(secondId);
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    QTest::qWait(50);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(QStringLiteral("/data/second")));
}

// A connection name that was never connected gives a disconnected QDBusConnection, so posts must
// do nothing; the callback fails the test if it is ever called.
TEST(RecordingNotifierInertTest, WithoutABusNothingIsPosted) {
    RecordingNotifier notifier(QDBusConnection(QStringLiteral("no-such-connection")),
                               [](const QUrl &) { ADD_FAILURE() << "nothing can be clicked without a bus"; });
    notifier.recordingSaved(QStringLiteral("RR_1.txt"), QUrl::fromLocalFile(QStringLiteral("/data")));
    notifier.recordingFailed(QStringLiteral("No R-R intervals recorded."));
    QTest::qWait(20);
}

// No fixture runs here, so no service is registered when the first notice is posted.
TEST(RecordingNotifierInertTest, NoticesWithoutAServiceAreDroppedNotQueued) {
    RecordingNotifier notifier(QDBusConnection::sessionBus());
    notifier.recordingFailed(QStringLiteral("dropped"));
    // The bus handles one connection's messages in order: once this answer is back, the notice
    // above has met the bus without a service.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(RecordingNotifier::kService));

    // A service that appears later receives the later notices only.
    FakeNotificationService service;
    ASSERT_TRUE(service.start());
    notifier.recordingFailed(QStringLiteral("delivered"));
    ASSERT_TRUE(waitFor([&] { return !service.notices().isEmpty(); }));
    QTest::qWait(50);
    ASSERT_EQ(service.notices().size(), 1);
    EXPECT_EQ(service.notices().first().body, QStringLiteral("delivered"));
}

// A bus that has stopped answering must not hold up whoever posts: the GUI thread would freeze
// for the bus's time-out (25 s) at every notice.
TEST(RecordingNotifierHungBusTest, PostingDoesNotWaitForTheBus) {
    // The private daemon is paused after the notifier is built, so no bus reply can arrive while
    // the two posts are timed.
    testsupport::PrivateBusDaemon daemon;
    ASSERT_TRUE(daemon.start());
    const QString name = QStringLiteral("hung-bus");
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), name);
        ASSERT_TRUE(bus.isConnected());
        RecordingNotifier notifier(bus);
        daemon.pause();
        QElapsedTimer clock;
        clock.start();
        notifier.recordingFailed(QStringLiteral("The selected file could not be read."));
        notifier.recordingSaved(QStringLiteral("RR_1.txt"), QUrl::fromLocalFile(QStringLiteral("/data")));
        const qint64 elapsedMs = clock.elapsed();
        daemon.resume();
        // Far below the time-out, far above any scheduling hiccup.
        EXPECT_LT(elapsedMs, 5000);
    }
    // The scope above first destroys the notifier and this test's handle to the connection, and
    // only then is the named connection closed.
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace rythmora
