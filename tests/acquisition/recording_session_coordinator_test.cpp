/*
 * Tests RecordingSessionCoordinator: timed and open-ended recordings driven by ManualScheduler
 * ticks, which R-R intervals it keeps, how files are named and written without replacing anything,
 * the fallback to Downloads or the application's own folder, and the alerts, notices and states a
 * failure produces. Each test runs on a fixture that builds the coordinator from an Environment of
 * a manual clock, a fixed date, counting bookmarks and folders under a temporary root. The
 * fixture's EventLog is both the notifier and a follower of the changed signal, so notices and
 * announced states and alerts land in one ordered list. Tests drain that list with take() and
 * compare whole sequences.
 */
#include "acquisition/recording_session_coordinator.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <utility>

namespace rythmora {

// Declared ahead so PrintTo can use it; both sit in namespace rythmora, where argument-dependent
// lookup lets GoogleTest print failing states as short text.
QString describe(const RecordingSessionState &state);
void PrintTo(const RecordingSessionState &state, std::ostream *os) { *os << describe(state).toStdString(); }

namespace {

using namespace std::chrono_literals;

// NaN and infinities feed the interval filtering cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Both texts are compared verbatim with what the coordinator announces.
const QString kNoIntervals = QStringLiteral("No R-R intervals recorded.");
const QString kInDownloads =
    QStringLiteral("Recording folder inaccessible. The file was saved in Downloads.");

} // namespace

// Format used throughout the expectations: "recording(60,0,1)" means 60 s left, 0 s elapsed and 1
// interval kept, with "-" in place of the seconds left for an open-ended recording;
// "completed(name,count)" gives the file name and the number of intervals.
QString describe(const RecordingSessionState &state) {
    if (state.as<RecordingSessionState::Idle>()) return QStringLiteral("idle");
    if (const auto *r = state.as<RecordingSessionState::Recording>()) {
        return QStringLiteral("recording(%1,%2,%3)")
            .arg(r->remainingSeconds ? QString::number(*r->remainingSeconds) : QStringLiteral("-"))
            .arg(r->elapsedSeconds)
            .arg(r->accumulatedCount);
    }
    if (const auto *c = state.as<RecordingSessionState::Completed>())
        return QStringLiteral("completed(%1,%2)").arg(c->fileURL.fileName()).arg(c->intervals.size());
    if (const auto *f = state.as<RecordingSessionState::Failed>())
        return QStringLiteral("failed(%1)").arg(f->reason);
    return QStringLiteral("?");
}

namespace {

// Every announcement and notice, in the order they happen.
class EventLog : public RecordingNotifying {
  public:
    QStringList events;
    // Records the bare file name and the folder as a local path, so expectations can name the
    // exact folder used.
    void recordingSaved(const QString &fileName, const QUrl &folderUrl) override {
        events.append(QStringLiteral("saved:") + fileName + QStringLiteral("@") + folderUrl.toLocalFile());
    }
    void recordingFailed(const QString &message) override {
        events.append(QStringLiteral("notice:") + message);
    }

    // Connects to the changed signal through the private context object, so the connection ends
    // when either this log or the coordinator is destroyed; useWriter calls this again for each
    // new coordinator.
    void follow(RecordingSessionCoordinator &coordinator) {
        previous = coordinator.state();
        using Property = RecordingSessionCoordinator::Property;
        QObject::connect(&coordinator, &RecordingSessionCoordinator::changed, &context,
                         [this, &coordinator](Property property) {
                             if (property == Property::state) {
                                 previous = coordinator.state();
                                 events.append(QStringLiteral("state:") + describe(previous));
                                 return;
                             }
                             // Any property other than the state is read as the save alert, logged
                             // as "alert:title|message" or "alert:none".
                             const std::optional<RecordingAlertInfo> &alert = coordinator.saveAlert();
                             events.append(alert ? QStringLiteral("alert:") + alert->title +
                                                       QStringLiteral("|") + alert->message
                                                 : QStringLiteral("alert:none"));
                         });
    }
    // Returns and empties the list, so each expectation sees only what happened since the previous
    // take.
    QStringList take() { return std::exchange(events, {}); }

  private:
    QObject context;
    RecordingSessionState previous;
};

// The test sets both paths; whether a folder is usable is left to the real SystemFolderAccess, so
// the actual file system decides.
class FakeFolders final : public FolderAccess {
  public:
    QString downloads;
    QString applicationFiles;
    QString downloadsFolder() const override { return downloads; }
    QString applicationFilesFolder() const override { return applicationFiles; }
    bool isUsableFolder(const QString &path) const override {
        return SystemFolderAccess().isUsableFolder(path);
    }
};

// Creates and resolves no bookmarks, grants every access request, and records each start and stop
// with its path so a test can check which folder was opened.
class CountingBookmarks final : public BookmarkService {
  public:
    QStringList calls;
    std::optional<QByteArray> createBookmark(const QUrl &) override { return std::nullopt; }
    std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &) override { return std::nullopt; }
    bool startAccess(const QUrl &url) override {
        calls.append(QStringLiteral("start ") + url.toLocalFile());
        return true;
    }
    void stopAccess(const QUrl &url) override { calls.append(QStringLiteral("stop ") + url.toLocalFile()); }
};

// A visible marker instead of empty text keeps a missing file from matching an expected empty
// content.
QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A local moment, 17 May 2024 09:30:12.
QDateTime fixedDate() { return QDateTime(QDate(2024, 5, 17), QTime(9, 30, 12)); }
// The name the coordinator gives fixedDate().
const QString kFixedName = QStringLiteral("RR_2024-05-17_09-30-12.txt");

class RecordingTest : public ::testing::Test {
  protected:
    // Recordings and Downloads exist before each test; the application files folder does not, so
    // tests can check whether the coordinator made it.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        recordings = root.filePath("Recordings");
        downloads = root.filePath("Downloads");
        ASSERT_TRUE(QDir().mkpath(recordings));
        ASSERT_TRUE(QDir().mkpath(downloads));
        folders->downloads = downloads;
        folders->applicationFiles = root.filePath("data/Rythmora/Files");
        coordinator = make();
        log.follow(*coordinator);
    }

    // An empty writer leaves writing to the coordinator itself, which the tests that read real
    // files rely on.
    std::unique_ptr<RecordingSessionCoordinator> make(RecordingSessionCoordinator::FileWriter writer = {}) {
        return std::make_unique<RecordingSessionCoordinator>(
            RecordingSessionCoordinator::Environment{.timerScheduler = &clock,
                                                     .fileWriter = std::move(writer),
                                                     .dateProvider = [this] { return date; },
                                                     .fallbackFolderURL = QUrl::fromLocalFile(downloads),
                                                     .notifier = &log,
                                                     .bookmarks = bookmarks,
                                                     .folders = folders});
    }

    // A new coordinator means a new changed signal, so the log must follow it again.
    void useWriter(RecordingSessionCoordinator::FileWriter writer) {
        coordinator = make(std::move(writer));
        log.follow(*coordinator);
    }

    QUrl recordingsURL() const { return QUrl::fromLocalFile(recordings); }
    // Advances the manual clock by n whole seconds, firing each tick due in that span.
    void ticks(int n) { clock.advance(std::chrono::milliseconds(1000) * n); }

    QTemporaryDir root;
    QString recordings;
    QString downloads;
    QDateTime date = fixedDate();
    ManualScheduler clock;
    EventLog log;
    std::shared_ptr<CountingBookmarks> bookmarks = std::make_shared<CountingBookmarks>();
    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    std::unique_ptr<RecordingSessionCoordinator> coordinator;
};

// One minute is 60 ticks. Start announces "alert:none" and recording(60,0,0); the batch raises the
// count to 1; tick k then gives 60-k left and k elapsed, e.g. tick 1 gives recording(59,1,1), down
// to recording(1,59,1) after 59 ticks.
TEST_F(RecordingTest, OneMinuteCountsDownAndTheSixtiethTickSaves) {
    coordinator->start(1, recordingsURL());
    coordinator->record({800});
    ticks(59);
    QStringList expected{"alert:none", "state:recording(60,0,0)", "state:recording(60,0,1)"};
    for (int remaining = 59; remaining >= 1; --remaining)
        expected.append(QStringLiteral("state:recording(%1,%2,1)").arg(remaining).arg(60 - remaining));
    EXPECT_EQ(log.take(), expected);

    // On the 60th tick the alert is cleared, the file is saved and the state jumps to completed.
    ticks(1);
    // No recording state with zero seconds left: the last tick goes straight to the file.
    EXPECT_EQ(log.take(), (QStringList{"alert:none", "saved:" + kFixedName + "@" + recordings,
                                       "state:completed(" + kFixedName + ",1)"}));
    // Five more seconds then produce nothing, showing the timer really ended.
    EXPECT_EQ(clock.pendingCount(), 0u) << "the tick stops with the recording";
    ticks(5);
    EXPECT_TRUE(log.take().isEmpty());
}

// Zero, negative and the smallest int all give one second; with no interval recorded the single
// tick ends in the no-intervals failure.
TEST_F(RecordingTest, NoMinutesOrFewerGiveOneSecond) {
    for (int minutes : {0, -5, std::numeric_limits<int>::min()}) {
        coordinator->start(minutes, recordingsURL());
        EXPECT_EQ(coordinator->state().remainingSeconds(), 1) << minutes;
        ticks(1);
        EXPECT_EQ(coordinator->state(), RecordingSessionState(RecordingSessionState::Failed{kNoIntervals}))
            << minutes;
    }
}

// INT_MAX minutes is 2147483647 × 60 = 128849018820 seconds, beyond int, so the expectation is
// computed in int64_t.
TEST_F(RecordingTest, LongestDurationDoesNotOverflow) {
    coordinator->start(std::numeric_limits<int>::max(), recordingsURL());
    EXPECT_EQ(coordinator->state().remainingSeconds(), int64_t{std::numeric_limits<int>::max()} * 60);
}

// startIndefinite has no seconds left ("-") and counts up: 3 ticks give elapsed 3, 3600 more give
// 3603; stopEarly then saves both intervals.
TEST_F(RecordingTest, OpenEndedRecordingCountsUpUntilStopped) {
    coordinator->startIndefinite(recordingsURL());
    coordinator->record({900, 950});
    ticks(3);
    EXPECT_EQ(describe(coordinator->state()), "recording(-,3,2)");
    EXPECT_EQ(coordinator->state().remainingSeconds(), std::nullopt);
    ticks(3600);
    EXPECT_EQ(coordinator->state().elapsedSeconds(), 3603);
    coordinator->stopEarly();
    EXPECT_EQ(describe(coordinator->state()), "completed(" + kFixedName + ",2)");
}

// Lines are rounded to whole milliseconds, 812.4 to 812 and 812.5 to 813, and joined by "\n" with
// none after the last. Access to the folder is started and stopped around the write.
TEST_F(RecordingTest, FileHoldsRoundedIntervalsWithoutFinalLineFeed) {
    coordinator->start(5, recordingsURL());
    coordinator->record({812.4, 812.5});
    coordinator->record({1000});
    coordinator->stopEarly();
    EXPECT_EQ(readAll(QDir(recordings).filePath(kFixedName)), "812\n813\n1000");
    const RecordingSessionState expected = RecordingSessionState::Completed{
        QUrl::fromLocalFile(QDir(recordings).filePath(kFixedName)), {812.4, 812.5, 1000}};
    EXPECT_EQ(coordinator->state(), expected) << "the state keeps the intervals as recorded";
    EXPECT_EQ(coordinator->saveAlert(), std::nullopt);
    EXPECT_EQ(bookmarks->calls, (QStringList{"start " + recordings, "stop " + recordings}));
}

// Milliseconds are dropped (09:30:12.999 still names second 12) and each field is zero-padded.
TEST_F(RecordingTest, FileNameIsTheLocalDateToTheSecond) {
    struct Case {
        QDateTime date;
        QString name;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 17), QTime(9, 30, 12, 999)), "RR_2024-05-17_09-30-12.txt"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "RR_2025-12-31_23-59-59.txt"},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), "RR_2026-01-02_00-00-00.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecordingSessionCoordinator::fileName(c.date), c.name);
    // A moment given in UTC is named in local time.
    const QDateTime utc = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 12), Qt::UTC);
    EXPECT_EQ(RecordingSessionCoordinator::fileName(utc),
              RecordingSessionCoordinator::fileName(utc.toLocalTime()));
}

// An interval is kept only if positive and finite and not too large: values as large as 9.3e18 are
// dropped. 0.2 is kept although it would round to 0 in the file.
TEST_F(RecordingTest, OnlyPositiveIntervalsWithAWholeMillisecondFormAreKept) {
    struct Case {
        const char *what;
        QList<double> batch;
        QList<double> kept;
    };
    const Case cases[] = {
        {"zero and negative", {0, -812, -0.0}, {}},
        {"not a number", {kNaN}, {}},
        {"infinite", {kInf, -kInf}, {}},
        {"beyond whole milliseconds", {1e19, 9.3e18, 1e300}, {}},
        {"mixed, order kept", {800, kNaN, 0, 900.5, kInf, 700}, {800, 900.5, 700}},
        {"tiny but positive", {0.2}, {0.2}},
    };
    for (const Case &c : cases) {
        // Each case starts afresh, which empties the intervals of the previous case; the start
        // announcements are then drained.
        coordinator->start(5, recordingsURL());
        log.take();
        coordinator->record(c.batch);
        // A batch that keeps anything publishes exactly one change.
        EXPECT_EQ(coordinator->recordedIntervalsMs(), c.kept) << c.what;
        // A batch that keeps nothing publishes nothing.
        EXPECT_EQ(log.take().size(), c.kept.isEmpty() ? 0 : 1) << c.what;
    }
}

// In idle, failed and completed states, record, stopEarly, handleStrapDisconnected and cancel must
// change nothing and announce nothing.
TEST_F(RecordingTest, BatchesAndStopsOutsideARecordingAreIgnored) {
    auto check = [&](const char *when) {
        const RecordingSessionState before = coordinator->state();
        log.take();
        coordinator->record({800, 900});
        coordinator->stopEarly();
        coordinator->handleStrapDisconnected();
        coordinator->cancel();
        EXPECT_EQ(coordinator->state(), before) << when;
        EXPECT_TRUE(log.take().isEmpty()) << when;
    };
    check("idle");
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly();
    check("failed");
    coordinator->start(1, recordingsURL());
    coordinator->record({800});
    coordinator->stopEarly();
    check("completed");
    // Only the completed recording wrote a file; the failed stop and the ignored calls wrote none.
    EXPECT_EQ(QDir(recordings).entryList(QDir::Files), QStringList{kFixedName});
}

// With no interval the stop fails: alert first, then the failed state, then the notice, and no
// file is made.
TEST_F(RecordingTest, StopWithoutIntervalsFails) {
    coordinator->start(1, recordingsURL());
    log.take();
    coordinator->stopEarly();
    EXPECT_EQ(log.take(), (QStringList{"alert:Recording Failed|" + kNoIntervals,
                                       "state:failed(" + kNoIntervals + ")", "notice:" + kNoIntervals}));
    EXPECT_TRUE(QDir(recordings).entryList(QDir::Files).isEmpty());
}

// A lost strap saves only with at least two intervals; with fewer the recording fails and drops
// what it held. Every case also leaves no tick pending.
TEST_F(RecordingTest, DisconnectionSavesTwoIntervalsAndFailsWithFewer) {
    struct Case {
        QList<double> intervals;
        QString state;
        QList<double> left;
    };
    const Case cases[] = {
        {{}, "failed(" + kNoIntervals + ")", {}},
        {{800}, "failed(" + kNoIntervals + ")", {}}, // the one interval is dropped
        {{800, 900}, "completed(" + kFixedName + ",2)", {800, 900}},
    };
    for (const Case &c : cases) {
        // The folder is emptied each time so the last case writes under the plain name rather than
        // a suffixed one.
        QDir(recordings).removeRecursively();
        QDir().mkpath(recordings);
        coordinator->start(5, recordingsURL());
        coordinator->record(c.intervals);
        coordinator->handleStrapDisconnected();
        EXPECT_EQ(describe(coordinator->state()), c.state);
        EXPECT_EQ(coordinator->recordedIntervalsMs(), c.left);
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
    EXPECT_EQ(readAll(QDir(recordings).filePath(kFixedName)), "800\n900");
}

// A missing folder: the file goes to Downloads, the missing folder is not created, the console
// line names the intended path, and bookmark access covers only the folder that was asked for, not
// Downloads.
TEST_F(RecordingTest, UnwritableFolderFallsBackToDownloads) {
    const QString missing = root.filePath("gone");
    coordinator->start(1, QUrl::fromLocalFile(missing));
    coordinator->record({800, 900});
    log.take();
    // loggedBy captures what stopEarly writes to the log, to check the write error line.
    const QString out = QString::fromStdString(testsupport::loggedBy([&] { coordinator->stopEarly(); }));

    EXPECT_EQ(log.take(), (QStringList{"saved:" + kFixedName + "@" + downloads, "notice:" + kInDownloads,
                                       "alert:Recording Folder Inaccessible|" + kInDownloads,
                                       "state:completed(" + kFixedName + ",2)"}));
    EXPECT_EQ(readAll(QDir(downloads).filePath(kFixedName)), "800\n900");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(
        out.startsWith(RecordingSessionCoordinator::kWriteErrorLine + QDir(missing).filePath(kFixedName)))
        << out.toStdString();
    // Access is asked for the chosen folder only.
    EXPECT_EQ(bookmarks->calls, (QStringList{"start " + missing, "stop " + missing}));
}

// Built without a fallback URL or bookmarks. The fallback path then lies under a regular file, so
// Downloads cannot be made, and the file goes to the application files folder, created with mode
// 0700; the notice and the alert both name that folder.
TEST_F(RecordingTest, FallbackMessageNamesAFolderThatIsNotDownloads) {
    // A Downloads folder that cannot be made (a file stands where its parent should be): the file
    // goes to the application's own folder, made private, and the notice must not send the user
    // looking in Downloads.
    {
        QFile blocker(root.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    folders->downloads = root.filePath("blocker/Downloads");
    const QString own = folders->applicationFiles;
    coordinator = std::make_unique<RecordingSessionCoordinator>(
        RecordingSessionCoordinator::Environment{.timerScheduler = &clock,
                                                 .dateProvider = [this] { return date; },
                                                 .notifier = &log,
                                                 .folders = folders});

    coordinator->start(1, QUrl::fromLocalFile(root.filePath("gone")));
    coordinator->record({800, 900});
    coordinator->stopEarly();
    const QString message = "Recording folder inaccessible. The file was saved in " + own + ".";
    EXPECT_EQ(log.take(), (QStringList{"saved:" + kFixedName + "@" + own, "notice:" + message}));
    ASSERT_TRUE(coordinator->saveAlert());
    EXPECT_EQ(coordinator->saveAlert()->message, message);
    EXPECT_EQ(readAll(QDir(own).filePath(kFixedName)), "800\n900");
    // Only the permission bits are compared, with 0777 masking out the file-type bits.
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

// A desktop without a Downloads folder yet: it is made, and the file goes there.
TEST_F(RecordingTest, AMissingDownloadsFolderIsMadeForTheFallback) {
    // Only this missing Downloads folder is set; the application folder must stay uncreated.
    folders->downloads = root.filePath("home/Downloads");
    coordinator = std::make_unique<RecordingSessionCoordinator>(
        RecordingSessionCoordinator::Environment{.timerScheduler = &clock,
                                                 .dateProvider = [this] { return date; },
                                                 .notifier = &log,
                                                 .folders = folders});

    coordinator->start(1, QUrl::fromLocalFile(root.filePath("gone")));
    coordinator->record({800, 900});
    coordinator->stopEarly();
    EXPECT_EQ(log.take(),
              (QStringList{"saved:" + kFixedName + "@" + folders->downloads, "notice:" + kInDownloads}));
    EXPECT_EQ(readAll(QDir(folders->downloads).filePath(kFixedName)), "800\n900");
    EXPECT_FALSE(QFileInfo::exists(folders->applicationFiles));
}

// The writer always fails and counts its calls. A folder equal to Downloads, even written as
// "Downloads/./", is tried once; any other folder is tried and then Downloads, and the error shown
// is that of the last attempt. Each attempt writes one error line, and the intervals survive the
// failure.
TEST_F(RecordingTest, WriteFailuresEndInFailedStateWithTheRightError) {
    struct Case {
        const char *what;
        QString folder;
        int expectedWrites;
        QString error;
    };
    const Case cases[] = {
        // The folder is Downloads itself (also when spelled differently): no second attempt.
        {"folder is the fallback", "Downloads", 1, "disk full #1"},
        {"folder is the fallback, spelled differently", "Downloads/./", 1, "disk full #1"},
        {"both folders fail", "Recordings", 2, "disk full #2"},
    };
    for (const Case &c : cases) {
        int writes = 0;
        useWriter([&writes](const QString &, const QUrl &) {
            return RecordingFileWrite{std::nullopt, QStringLiteral("disk full #%1").arg(++writes)};
        });
        coordinator->start(1, QUrl::fromLocalFile(root.filePath(c.folder)));
        coordinator->record({800, 900});
        log.take();
        const QString out = QString::fromStdString(testsupport::loggedBy([&] { coordinator->stopEarly(); }));

        const QString message = "Write error: " + c.error;
        EXPECT_EQ(writes, c.expectedWrites) << c.what;
        EXPECT_EQ(log.take(), (QStringList{"notice:" + message, "alert:Recording Failed|" + message,
                                           "state:failed(" + message + ")"}))
            << c.what;
        EXPECT_EQ(out.count(RecordingSessionCoordinator::kWriteErrorLine), c.expectedWrites) << c.what;
        EXPECT_EQ(coordinator->recordedIntervalsMs(), (QList<double>{800, 900}))
            << "kept after a failed write";
    }
}

TEST_F(RecordingTest, SecondStartDropsTheRunningRecording) {
    coordinator->start(1, recordingsURL());
    coordinator->record({800, 900, 1000});
    ticks(10);
    log.take();
    // A second start with no duration replaces the running recording: the count resets to zero and
    // it becomes open-ended.
    coordinator->start(std::nullopt, recordingsURL());
    EXPECT_EQ(log.take(), (QStringList{"alert:none", "state:recording(-,0,0)"}));
    EXPECT_TRUE(coordinator->recordedIntervalsMs().isEmpty());
    // The first recording's tick is gone, so one second later elapsed is 1, and nothing is
    // written.
    EXPECT_EQ(clock.pendingCount(), 1u) << "one tick, not two";
    ticks(1);
    EXPECT_EQ(coordinator->state().elapsedSeconds(), 1);
    EXPECT_TRUE(QDir(recordings).entryList(QDir::Files).isEmpty());
}

// cancel returns to idle, drops the intervals and the tick (120 seconds pass silently) but keeps
// the destination folder.
TEST_F(RecordingTest, CancelAndResetWriteNothing) {
    coordinator->start(1, recordingsURL());
    coordinator->record({800, 900});
    ticks(5);
    log.take();
    coordinator->cancel();
    EXPECT_EQ(log.take(), (QStringList{"alert:none", "state:idle"}));
    EXPECT_TRUE(coordinator->recordedIntervalsMs().isEmpty());
    EXPECT_EQ(coordinator->destinationFolderURL(), recordingsURL()) << "kept until the next start";
    ticks(120);
    EXPECT_TRUE(log.take().isEmpty());

    // Reset also clears a finished recording and its alert.
    coordinator->start(1, recordingsURL());
    // Stopping with no interval fails and sets an alert, which reset must clear.
    coordinator->stopEarly();
    ASSERT_TRUE(coordinator->saveAlert());
    log.take();
    coordinator->reset();
    EXPECT_EQ(log.take(), (QStringList{"alert:none", "state:idle"}));
    EXPECT_EQ(coordinator->saveAlert(), std::nullopt);
    EXPECT_TRUE(QDir(recordings).entryList(QDir::Files).isEmpty());
}

// The first name belongs to an existing file, so suffixes start at _2 and each later recording in
// the same second takes the next free one; the existing file is left untouched.
TEST_F(RecordingTest, RecordingsEndingInTheSameSecondKeepEachOtherFiles) {
    // Someone else's file under the first name, then three recordings in the same second (or in
    // the repeated hour when the clocks go back).
    ASSERT_TRUE(writeBytes(QDir(recordings).filePath(kFixedName), "theirs"));
    QStringList written;
    for (const QList<double> &intervals :
         {QList<double>{801, 802}, QList<double>{803, 804}, QList<double>{805}}) {
        coordinator->start(1, recordingsURL());
        coordinator->record(intervals);
        coordinator->stopEarly();
        const auto *completed = coordinator->state().as<RecordingSessionState::Completed>();
        ASSERT_TRUE(completed);
        written.append(completed->fileURL.fileName());
    }
    EXPECT_EQ(written, (QStringList{"RR_2024-05-17_09-30-12_2.txt", "RR_2024-05-17_09-30-12_3.txt",
                                    "RR_2024-05-17_09-30-12_4.txt"}));
    const QDir dir(recordings);
    EXPECT_EQ(readAll(dir.filePath(kFixedName)), "theirs");
    EXPECT_EQ(readAll(dir.filePath(written[0])), "801\n802");
    EXPECT_EQ(readAll(dir.filePath(written[1])), "803\n804");
    EXPECT_EQ(readAll(dir.filePath(written[2])), "805");
    // The notice names the file really written.
    EXPECT_TRUE(log.events.contains("saved:" + written[2] + "@" + recordings));
}

// A full disk at the end of a recording: the earlier file under the same name stays byte for
// byte, no empty or cut file is left in either folder, and the failure is told as a write error.
TEST_F(RecordingTest, FullDiskAtTheEndKeepsTheEarlierFileAndTellsTheFailure) {
    const QByteArray earlier = "801\n802\n803";
    ASSERT_TRUE(writeBytes(QDir(recordings).filePath(kFixedName), earlier));
    coordinator->start(1, recordingsURL());
    QList<double> intervals;
    for (int i = 0; i < 200; ++i)
        intervals.append(800 + i % 50);
    coordinator->record(intervals);
    log.take();

    // The report joins the announced events, a "--" line and the console output, so one string
    // shows their order.
    const testsupport::LimitedRun run = testsupport::runWithFileSizeLimit(64, [&] {
        const std::string console = testsupport::loggedBy([&] { coordinator->stopEarly(); });
        return log.take().join(QLatin1Char('\n')).toStdString() + "\n--\n" + console;
    });
    ASSERT_TRUE(run.exited) << run.report;
    const QString report = QString::fromStdString(run.report);
    const QString message = QStringLiteral("Write error: ") + testsupport::fileTooLargeText();
    EXPECT_TRUE(report.startsWith("notice:" + message + "\nalert:Recording Failed|" + message +
                                  "\nstate:failed(" + message + ")\n--\n"))
        << run.report;
    EXPECT_EQ(report.count(RecordingSessionCoordinator::kWriteErrorLine), 2) << "both folders were tried";

    // Hidden files are listed too, so a leftover partial or temporary file would show up in either
    // folder.
    EXPECT_EQ(QDir(recordings).entryList(QDir::Files | QDir::Hidden), QStringList{kFixedName});
    EXPECT_EQ(readAll(QDir(recordings).filePath(kFixedName)).toUtf8(), earlier);
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A dangling symbolic link counts as a taken name and RR_x_2 is taken, so the writer picks RR_x_3;
// the link's target is not created. A missing parent folder gives no URL, an error text, and no
// folder.
TEST_F(RecordingTest, NewFileWriterNeverReplacesAnything) {
    const QDir dir(recordings);
    const QUrl target = QUrl::fromLocalFile(dir.filePath("RR_x.txt"));
    // A dangling link holds its name too: writing through it would create a file elsewhere.
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), dir.filePath("RR_x.txt")));
    ASSERT_TRUE(writeBytes(dir.filePath("RR_x_2.txt"), "theirs"));

    const RecordingFileWrite result =
        RecordingSessionCoordinator::writeNewFile(QStringLiteral("812"), target);
    ASSERT_TRUE(result.writtenURL);
    EXPECT_EQ(result.writtenURL->toLocalFile(), dir.filePath("RR_x_3.txt"));
    EXPECT_EQ(readAll(dir.filePath("RR_x_3.txt")), "812");
    EXPECT_EQ(readAll(dir.filePath("RR_x_2.txt")), "theirs");
    EXPECT_FALSE(QFileInfo::exists(root.filePath("nowhere")));

    const RecordingFileWrite missing = RecordingSessionCoordinator::writeNewFile(
        QStringLiteral("812"), QUrl::fromLocalFile(root.filePath("gone/RR.txt")));
    EXPECT_FALSE(missing.writtenURL);
    EXPECT_FALSE(missing.errorDescription.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("gone")));
}

// "é" is written as the two UTF-8 bytes C3 A9.
TEST_F(RecordingTest, FileIsUtf8Text) {
    // Digits only, but the writer's encoding is what a later header rewrite builds on.
    const RecordingFileWrite result = RecordingSessionCoordinator::writeNewFile(
        QStringLiteral("é"), QUrl::fromLocalFile(QDir(recordings).filePath("enc.txt")));
    ASSERT_TRUE(result.writtenURL);
    QFile file(result.writtenURL->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xC3\xA9"));
}

// The earlier failure set an alert; start already cleared it, yet a direct write still begins by
// announcing "alert:none".
TEST_F(RecordingTest, SavedAlertIsClearedAgainOnADirectWrite) {
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly(); // leaves the failure alert
    ASSERT_TRUE(coordinator->saveAlert());
    coordinator->start(1, recordingsURL());
    coordinator->record({800});
    log.take();
    coordinator->stopEarly();
    // Start cleared it already; the write announces "none" once more.
    EXPECT_EQ(log.take().first(), "alert:none");
}

// Two alerts with the same title and message still compare unequal, so equality rests on more than
// those two fields.
TEST_F(RecordingTest, AlertsAreNewEachTime) {
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly();
    const auto first = coordinator->saveAlert();
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly();
    const auto second = coordinator->saveAlert();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title, second->title);
    EXPECT_EQ(first->message, second->message);
    EXPECT_NE(first, second);
}

// Destroying the coordinator must cancel its pending tick; advancing the clock afterwards must
// then do nothing.
TEST_F(RecordingTest, ATickAfterTheCoordinatorIsGoneDoesNothing) {
    coordinator->start(1, recordingsURL());
    coordinator.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    ticks(120); // would touch freed memory if a tick were left behind
}

// With no notifier the notice is missing, yet the state still becomes failed.
TEST_F(RecordingTest, NoticesStopWhenTheNotifierIsCleared) {
    coordinator->setNotifier(nullptr);
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly();
    EXPECT_FALSE(log.events.contains("notice:" + kNoIntervals));
    EXPECT_EQ(describe(coordinator->state()), "failed(" + kNoIntervals + ")");
}

// Each queued call carries the value copied when the change was announced. Nothing arrives before
// the event loop runs; then come two states, recording and failed, and two alerts, the one cleared
// by start and the failure.
TEST_F(RecordingTest, SubscribersTakingTheValueWhenToldGetEachOneOnALaterTurn) {
    // The view model follows the coordinator one turn later, with each value as it was announced.
    QObject receiver;
    QList<RecordingSessionState> states;
    QList<std::optional<RecordingAlertInfo>> alerts;
    QObject::connect(
        coordinator.get(), &RecordingSessionCoordinator::changed, &receiver,
        [&](RecordingSessionCoordinator::Property property) {
            if (property == RecordingSessionCoordinator::Property::state)
                QTimer::singleShot(0, &receiver, [&, s = coordinator->state()] { states.append(s); });
            else
                QTimer::singleShot(0, &receiver, [&, a = coordinator->saveAlert()] { alerts.append(a); });
        });
    coordinator->start(1, recordingsURL());
    coordinator->stopEarly();
    EXPECT_TRUE(states.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[1], RecordingSessionState(RecordingSessionState::Failed{kNoIntervals}));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1], coordinator->saveAlert());
}

// Before each tick, beats are sent until the beat clock passes the end of that second. Intervals
// cycle 800, 800.25, up to 801.5 ms, so two minutes end after 120 ticks.
TEST_F(RecordingTest, RecordingDrivenByTheClockEndToEnd) {
    // Two minutes at about 75 bpm, beats arriving between the ticks as the strap sends them.
    coordinator->start(2, recordingsURL());
    QList<double> sent;
    double beatClockMs = 0;
    int second = 0;
    while (coordinator->state().isRecording()) {
        while (beatClockMs < (second + 1) * 1000.0) {
            const double rr = 800 + 0.25 * static_cast<double>(sent.size() % 7);
            coordinator->record({rr});
            sent.append(rr);
            beatClockMs += rr;
        }
        ticks(1);
        ++second;
    }
    EXPECT_EQ(second, 120);
    const auto *completed = coordinator->state().as<RecordingSessionState::Completed>();
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->intervals, sent);
    QStringList expectedLines;
    for (double rr : sent)
        expectedLines.append(QString::number(std::lround(rr)));
    EXPECT_EQ(readAll(completed->fileURL.toLocalFile()), expectedLines.join('\n'));
    // Exactly one save announcement for the whole recording.
    EXPECT_EQ(log.events.filter("saved:").size(), 1);
}

} // namespace
} // namespace rythmora
