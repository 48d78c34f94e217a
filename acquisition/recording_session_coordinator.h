// One recording of R-R intervals at a time, timed or open-ended, into a bare R-R file.
//
// The view model forwards every measured interval; while a recording runs the coordinator keeps
// the positive ones that have a whole-millisecond form, counts one-second ticks (ticks, not clock
// time: a tick that never fires is not made up) and, when the countdown ends, on stopEarly() or
// on a disconnection with at least two intervals, writes them one per line into a new file
// "RR_<local date yyyy-MM-dd_HH-mm-ss>.txt" in the recording folder. A file is never replaced: a
// name already taken gets "_2", "_3", … When the folder cannot take the file it goes to the
// fallback folder (Downloads, else the application's own folder), with an alert and a failure notice
// naming where it went.
//
// Publishes `state` and `saveAlert`: each assignment, an equal value included, is stored and then
// announced through changed() naming it. GUI thread only.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recording_notifying.h"
#include "platform/scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace rythmora {

class RecordingSessionState {
  public:
    struct Idle {
        bool operator==(const Idle &) const = default;
    };
    struct Recording {
        std::optional<int64_t> remainingSeconds; // none for an open-ended recording
        int64_t elapsedSeconds = 0;
        int64_t accumulatedCount = 0; // intervals recorded so far
        bool operator==(const Recording &) const = default;
    };
    struct Completed {
        QUrl fileURL;            // the file written
        QList<double> intervals; // ms, as recorded
        bool operator==(const Completed &) const = default;
    };
    struct Failed {
        QString reason; // the user-facing message
        bool operator==(const Failed &) const = default;
    };

    RecordingSessionState() = default;
    RecordingSessionState(Idle v) : value_(v) {}
    RecordingSessionState(Recording v) : value_(v) {}
    RecordingSessionState(Completed v) : value_(std::move(v)) {}
    RecordingSessionState(Failed v) : value_(std::move(v)) {}

    template <typename Case> const Case *as() const { return std::get_if<Case>(&value_); }

    bool isRecording() const { return as<Recording>() != nullptr; }
    // The payload while recording; none or 0 otherwise.
    std::optional<int64_t> remainingSeconds() const;
    int64_t elapsedSeconds() const;
    int64_t accumulatedCount() const;

    bool operator==(const RecordingSessionState &) const = default;

  private:
    std::variant<Idle, Recording, Completed, Failed> value_;
};

// An alert for the main window. Each alert built is a new one: equality includes the identifier.
struct RecordingAlertInfo {
    QUuid id;
    QString title;
    QString message;

    RecordingAlertInfo(QString title, QString message);
    bool operator==(const RecordingAlertInfo &) const = default;
};

// Where a new file went, or why it could not be written.
struct RecordingFileWrite {
    std::optional<QUrl> writtenURL; // set on success
    QString errorDescription;       // set on failure
};

// Writes text (UTF-8) into a new file at fileURL or, when that name is taken, under the first
// free name beside it with "_2", "_3", … before the extension. Never replaces a file.
using RecordingFileWriter = std::function<RecordingFileWrite(const QString &text, const QUrl &fileURL)>;

// Everything the coordinator works through; empty members take the system's own.
struct RecordingSessionEnvironment {
    // Runs the one-second tick; a QtScheduler of the coordinator's own when null. Must
    // outlive the coordinator.
    Scheduler *timerScheduler = nullptr;
    RecordingFileWriter fileWriter = {};          // RecordingSessionCoordinator::writeNewFile
    std::function<QDateTime()> dateProvider = {}; // the current time
    // Where a file goes when its folder cannot take it; when none, defaultFilesFolder() of the
    // folders below (Downloads, else the application's own folder), looked up at each use.
    std::optional<QUrl> fallbackFolderURL = std::nullopt;
    // The notice channel, not owned: whoever creates the coordinator keeps it alive (or
    // clears it with setNotifier). Null: no notices.
    RecordingNotifying *notifier = nullptr;
    std::shared_ptr<BookmarkService> bookmarks = {}; // PathBookmarkService
    std::shared_ptr<FolderAccess> folders = {};      // SystemFolderAccess
};

class RecordingSessionCoordinator : public QObject {
    Q_OBJECT

  public:
    enum class Property { state, saveAlert };
    using FileWriter = RecordingFileWriter;
    using DateProvider = std::function<QDateTime()>;
    using Environment = RecordingSessionEnvironment;

    static constexpr std::chrono::milliseconds tickInterval{1000};
    // Names tried after the first before a write gives up.
    static constexpr int maxNameSuffix = 9999;
    // Prefix of the console line that reports a write that failed.
    static inline const QString kWriteErrorLine =
        QStringLiteral("[RecordingSessionCoordinator] Error writing recording file: ");

    explicit RecordingSessionCoordinator(Environment environment = {}, QObject *parent = nullptr);
    ~RecordingSessionCoordinator() override;

    // The default writer: reserves the name exclusively, then writes atomically over the
    // reservation (which is removed again when the write fails).
    static RecordingFileWrite writeNewFile(const QString &text, const QUrl &fileURL);
    // "RR_" + date in local time as yyyy-MM-dd_HH-mm-ss + ".txt".
    static QString fileName(const QDateTime &date);
    // The intervals rounded half away from zero, one per line, no final line feed.
    static QString bareFileText(const QList<double> &intervalsMs);
    // Whether an interval is recorded: greater than 0 with a whole-millisecond form.
    static bool isRecordable(double intervalMs);

    const RecordingSessionState &state() const { return state_; }
    const std::optional<RecordingAlertInfo> &saveAlert() const { return saveAlert_; }
    const QList<double> &recordedIntervalsMs() const { return recordedIntervals_; }
    const std::optional<QUrl> &destinationFolderURL() const { return destinationFolderURL_; }

    void setNotifier(RecordingNotifying *notifier) { notifier_ = notifier; }

    // Starts a recording into the folder (an empty URL: the fallback folder) for the given
    // minutes (none: open-ended; 0 or fewer: one second). A running recording is dropped unwritten.
    void start(std::optional<int> durationMinutes, const QUrl &destinationFolderURL);
    void start(int durationMinutes, const QUrl &destinationFolderURL) {
        start(std::optional<int>(durationMinutes), destinationFolderURL);
    }
    void startIndefinite(const QUrl &destinationFolderURL) { start(std::nullopt, destinationFolderURL); }
    // Keeps the recordable values of a batch while recording; publishes only when one is kept.
    void record(const QList<double> &rrIntervalsMs);
    // While recording: ends it now and saves.
    void stopEarly();
    // While recording: saves with at least two intervals, else fails.
    void handleStrapDisconnected();
    // While recording: drops it without writing or telling anyone.
    void cancel();
    // As cancel(), in any state.
    void reset();
    void clearSaveAlert() { setSaveAlert(std::nullopt); }

  signals:
    void changed(rythmora::RecordingSessionCoordinator::Property property);

  private:
    void setState(const RecordingSessionState &state);
    void setSaveAlert(const std::optional<RecordingAlertInfo> &alert);
    void publishRecording();
    void scheduleTick();
    void stopTick();
    void tick();
    void finishAndSave();
    // Alert, failed state, then the notice.
    void fail(const QString &message);
    // The notice, alert and failed state of a write that could not be made.
    void failWrite(const QString &errorDescription);
    void dropRecording();
    void dropIntervals();
    QUrl fallbackFolder() const;
    QString fallbackMessage(const QUrl &fallback) const;

    std::unique_ptr<QtScheduler> ownScheduler_;
    Scheduler *scheduler_ = nullptr;
    FileWriter fileWriter_;
    DateProvider dateProvider_;
    std::optional<QUrl> fallbackFolderURL_;
    RecordingNotifying *notifier_ = nullptr;
    std::shared_ptr<BookmarkService> bookmarks_;
    std::shared_ptr<FolderAccess> folders_;

    RecordingSessionState state_;
    std::optional<RecordingAlertInfo> saveAlert_;
    QList<double> recordedIntervals_;
    Scheduler::Token activeTimer_ = 0;
    std::optional<QUrl> destinationFolderURL_;
    std::optional<int64_t> remainingSeconds_;
    int64_t elapsedSeconds_ = 0;
};

} // namespace rythmora
