/*
 * Runs one R-R interval recording at a time. start clears earlier data and publishes a Recording
 * state; a self-rescheduling one-second tick counts elapsed and remaining seconds, and record
 * appends each recordable interval it is given. The session ends when the countdown reaches zero,
 * on stopEarly, or on a strap disconnection, and the intervals are written one whole number per
 * line to a new file named from the clock. cancel and reset drop the intervals instead. Saving
 * tries the chosen folder, then the fallback folder, and reports the outcome through the state,
 * the save alert, the notifier and the changed signal.
 */
#include "acquisition/recording_session_coordinator.h"

#include "acquisition/acquisition_log.h"
#include "model/numeric.h"
#include "model/text_format.h"
#include "platform/atomic_file.h"
#include "platform/file_urls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <limits>
#include <utility>

namespace rythmora {

namespace {

QString noIntervalsMessage() { return localizedText("No R-R intervals recorded."); }

// Folders compared by their standardised form: "/a/b/" and "/a/./b" are one folder.
bool sameFolder(const QUrl &a, const QUrl &b) {
    // When either URL is local, both are compared as local paths, so a local folder never equals a
    // non-local one. Only two non-local URLs are compared in normalised URL form.
    const QString pa = localPath(a);
    const QString pb = localPath(b);
    if (!pa.isEmpty() || !pb.isEmpty()) return pa == pb;
    return a.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash) ==
           b.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
}

QUrl fileInFolder(const QUrl &folder, const QString &name) {
    const QString path = localPath(folder);
    // Local folders are joined through QDir. Other URLs lose a trailing slash before "/name" is
    // appended, so "x/" and "x" both give "x/name".
    if (!path.isEmpty()) return QUrl::fromLocalFile(QDir(path).filePath(name));
    QUrl url = folder.adjusted(QUrl::StripTrailingSlash);
    url.setPath(url.path() + QLatin1Char('/') + name);
    return url;
}

// A dangling link is still a name someone else holds.
bool occupied(const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The n-th name for a file: the name itself, then "<stem>_<n><.suffix>".
QString candidatePath(const QFileInfo &info, int n) {
    // For n = 3, "/d/a.tar.gz" gives "/d/a.tar_3.gz" (completeBaseName keeps every dot but the
    // last), and "/d/RR" without a suffix gives "/d/RR_3".
    if (n == 1) return info.filePath();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('_') + QString::number(n) + suffix);
}

} // namespace

// ---- state ----

std::optional<int64_t> RecordingSessionState::remainingSeconds() const {
    // Outside the Recording state there is no countdown, so the result is nullopt; elapsedSeconds
    // and accumulatedCount likewise read 0.
    const auto *recording = as<Recording>();
    return recording ? recording->remainingSeconds : std::nullopt;
}

int64_t RecordingSessionState::elapsedSeconds() const {
    const auto *recording = as<Recording>();
    return recording ? recording->elapsedSeconds : 0;
}

int64_t RecordingSessionState::accumulatedCount() const {
    const auto *recording = as<Recording>();
    return recording ? recording->accumulatedCount : 0;
}

// Each alert gets a fresh id, so two alerts with the same texts still differ.
RecordingAlertInfo::RecordingAlertInfo(QString title, QString message)
    : id(QUuid::createUuid()), title(std::move(title)), message(std::move(message)) {}

// ---- coordinator ----

RecordingSessionCoordinator::RecordingSessionCoordinator(Environment environment, QObject *parent)
    : QObject(parent), scheduler_(environment.timerScheduler), fileWriter_(std::move(environment.fileWriter)),
      dateProvider_(std::move(environment.dateProvider)),
      fallbackFolderURL_(std::move(environment.fallbackFolderURL)), notifier_(environment.notifier),
      bookmarks_(std::move(environment.bookmarks)), folders_(std::move(environment.folders)) {
    // Without an injected scheduler, the coordinator owns a QtScheduler, and scheduler_ points
    // into ownScheduler_ for the coordinator's whole lifetime.
    if (!scheduler_) {
        ownScheduler_ = std::make_unique<QtScheduler>();
        scheduler_ = ownScheduler_.get();
    }
    // Each missing dependency gets a default: the exclusive-create writer, the system clock, path
    // bookmarks and system folders.
    if (!fileWriter_) fileWriter_ = &RecordingSessionCoordinator::writeNewFile;
    if (!dateProvider_) dateProvider_ = [] { return QDateTime::currentDateTime(); };
    if (!bookmarks_) bookmarks_ = std::make_shared<PathBookmarkService>();
    if (!folders_) folders_ = std::make_shared<SystemFolderAccess>();
}

RecordingSessionCoordinator::~RecordingSessionCoordinator() { stopTick(); }

bool RecordingSessionCoordinator::isRecordable(double intervalMs) {
    // Not-a-number fails the comparison; an infinite or huge value has no line of digits.
    return intervalMs > 0 && exactRoundedInt(intervalMs).has_value();
}

QString RecordingSessionCoordinator::bareFileText(const QList<double> &intervalsMs) {
    QStringList lines;
    lines.reserve(intervalsMs.size());
    for (double value : intervalsMs) {
        // A value for which exactRoundedInt gives nothing is left out rather than written. Lines
        // are joined by '\n' with no trailing newline.
        if (const auto whole = exactRoundedInt(value)) lines.append(QString::number(*whole));
    }
    return lines.join(QLatin1Char('\n'));
}

QString RecordingSessionCoordinator::fileName(const QDateTime &date) {
    // Digits whatever the user's locale; local wall-clock time with 24-hour hours.
    return QStringLiteral("RR_") + date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
           QStringLiteral(".txt");
}

RecordingFileWrite RecordingSessionCoordinator::writeNewFile(const QString &text, const QUrl &fileURL) {
    const QString path = localPath(fileURL);
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("Not a local file: ") + fileURL.toDisplayString()};
    const QFileInfo info(path);

    // Claim the name first with an exclusive create: a recording that ends in the same second as
    // another (or twice in the hour the clocks go back) must not replace the earlier file.
    QString claimed;
    // n runs from 1, the plain name, up to maxNameSuffix + 1, so at most maxNameSuffix numbered
    // names follow it; the loop stops at the first name claimed.
    for (int n = 1; n <= maxNameSuffix + 1 && claimed.isEmpty(); ++n) {
        const QString candidate = candidatePath(info, n);
        QFile reservation(candidate);
        if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            reservation.close();
            claimed = candidate;
        } else if (!occupied(candidate)) {
            return {std::nullopt, reservation.errorString()};
        }
    }
    if (claimed.isEmpty()) return {std::nullopt, QStringLiteral("No free file name beside ") + path};

    // writeFileAtomically gives an error text, or nothing on success, which becomes an empty
    // string here.
    const QString error = writeFileAtomically(claimed, text.toUtf8()).value_or(QString());
    if (!error.isEmpty()) {
        // Removes the reservation, so a failed save leaves no empty file behind.
        QFile::remove(claimed);
        return {std::nullopt, error};
    }
    return {QUrl::fromLocalFile(claimed), {}};
}

void RecordingSessionCoordinator::setState(const RecordingSessionState &state) {
    // Both setters emit changed even when the value is unchanged.
    state_ = state;
    emit changed(Property::state);
}

void RecordingSessionCoordinator::setSaveAlert(const std::optional<RecordingAlertInfo> &alert) {
    saveAlert_ = alert;
    emit changed(Property::saveAlert);
}

void RecordingSessionCoordinator::publishRecording() {
    setState(RecordingSessionState::Recording{remainingSeconds_, elapsedSeconds_, recordedIntervals_.size()});
}

void RecordingSessionCoordinator::scheduleTick() {
    // The action holds the coordinator weakly: a firing after it is gone does nothing.
    activeTimer_ = scheduler_->schedule(tickInterval, [self = QPointer<RecordingSessionCoordinator>(this)] {
        if (!self) return;
        self->activeTimer_ = 0;
        self->scheduleTick();
        self->tick();
    });
}

void RecordingSessionCoordinator::stopTick() {
    // 0 means no timer is pending.
    if (activeTimer_ == 0) return;
    scheduler_->cancel(activeTimer_);
    activeTimer_ = 0;
}

void RecordingSessionCoordinator::start(std::optional<int> durationMinutes,
                                        const QUrl &destinationFolderURL) {
    // Any earlier session is discarded without saving.
    stopTick();
    dropIntervals();
    setSaveAlert(std::nullopt);
    destinationFolderURL_ =
        destinationFolderURL.isEmpty() ? std::nullopt : std::optional<QUrl>(destinationFolderURL);
    elapsedSeconds_ = 0;
    // In 64 bits, so that no number of minutes overflows.
    remainingSeconds_ = durationMinutes
                            ? std::optional<int64_t>(std::max<int64_t>(1, int64_t{*durationMinutes} * 60))
                            : std::nullopt;
    publishRecording();
    scheduleTick();
}

void RecordingSessionCoordinator::tick() {
    // Does nothing outside Recording, including for a firing already under way when the session
    // ended.
    if (!state_.isRecording()) return;
    ++elapsedSeconds_;
    if (remainingSeconds_) {
        --*remainingSeconds_;
        // With 1800 seconds, the 1800th tick brings the count to 0 and saves instead of
        // publishing.
        if (*remainingSeconds_ <= 0) {
            finishAndSave();
            return;
        }
    }
    publishRecording();
}

void RecordingSessionCoordinator::record(const QList<double> &rrIntervalsMs) {
    if (!state_.isRecording()) return;
    qsizetype kept = 0;
    for (double value : rrIntervalsMs) {
        // Unrecordable values are skipped one by one; the rest of the same batch is kept.
        if (!isRecordable(value)) continue;
        recordedIntervals_.append(value);
        ++kept;
    }
    // A batch with nothing recordable publishes nothing.
    if (kept == 0) return;
    publishRecording();
}

void RecordingSessionCoordinator::stopEarly() {
    if (!state_.isRecording()) return;
    finishAndSave();
}

void RecordingSessionCoordinator::handleStrapDisconnected() {
    if (!state_.isRecording()) return;
    // Two or more intervals end the session normally with a save. With zero or one, the session
    // fails with the no-intervals message and a single interval is discarded.
    if (recordedIntervals_.size() >= 2) {
        finishAndSave();
        return;
    }
    stopTick();
    dropIntervals();
    fail(noIntervalsMessage());
}

void RecordingSessionCoordinator::cancel() {
    if (!state_.isRecording()) return;
    dropRecording();
}

// Unlike cancel, reset also takes a Completed or Failed session back to Idle and clears its alert.
void RecordingSessionCoordinator::reset() { dropRecording(); }

void RecordingSessionCoordinator::dropIntervals() {
    // A fresh list rather than clear(): it gives the memory of a long recording back, and an
    // emptied list that keeps its storage makes Qt 6.4's list comparison hand memcmp a null pointer
    // when it meets a list that never had any.
    recordedIntervals_ = QList<double>();
}

void RecordingSessionCoordinator::dropRecording() {
    stopTick();
    dropIntervals();
    setSaveAlert(std::nullopt);
    remainingSeconds_.reset();
    elapsedSeconds_ = 0;
    setState(RecordingSessionState::Idle{});
}

void RecordingSessionCoordinator::fail(const QString &message) {
    setSaveAlert(RecordingAlertInfo(localizedText("Recording Failed"), message));
    setState(RecordingSessionState::Failed{message});
    if (notifier_) notifier_->recordingFailed(message);
}

void RecordingSessionCoordinator::failWrite(const QString &errorDescription) {
    // %@ is replaced by the writer's error text.
    const QString message = formatKey("Write error: %@", errorDescription);
    if (notifier_) notifier_->recordingFailed(message);
    setSaveAlert(RecordingAlertInfo(localizedText("Recording Failed"), message));
    setState(RecordingSessionState::Failed{message});
}

QUrl RecordingSessionCoordinator::fallbackFolder() const {
    if (fallbackFolderURL_) return *fallbackFolderURL_;
    // The preferences' rule: Downloads (made when missing) when it can take files, else the
    // application's own folder; never the temporary folder.
    return QUrl::fromLocalFile(defaultFilesFolder(*folders_).path);
}

QString RecordingSessionCoordinator::fallbackMessage(const QUrl &fallback) const {
    const QString downloads = folders_->downloadsFolder();
    // Compared with the cleaned Downloads path, so a trailing slash or "." segment in it does not
    // matter.
    if (!downloads.isEmpty() && localPath(fallback) == QDir::cleanPath(downloads))
        return localizedText("Recording folder inaccessible. The file was saved in Downloads.");
    // Where there is no Downloads folder the file went elsewhere, and the user has to find it.
    const QString shown = localPath(fallback).isEmpty() ? fallback.toDisplayString() : localPath(fallback);
    return formatKey("Recording folder inaccessible. The file was saved in %@.", shown);
}

void RecordingSessionCoordinator::finishAndSave() {
    stopTick();
    // Reached when a countdown or stopEarly ends a session that received no interval.
    if (recordedIntervals_.isEmpty()) {
        fail(noIntervalsMessage());
        return;
    }

    const QString text = bareFileText(recordedIntervals_);
    const QString name = fileName(dateProvider_());
    // Looked up (and made) only when it is needed.
    std::optional<QUrl> fallbackURL;
    // fallbackFolder is consulted at most once, and only when there is no destination or the first
    // write fails.
    const auto fallbackFolderNow = [&] {
        if (!fallbackURL) fallbackURL = fallbackFolder();
        return *fallbackURL;
    };
    // Without a destination from start, the fallback is the first try. A failure there is not
    // retried, because sameFolder then matches.
    const QUrl folder = destinationFolderURL_ ? *destinationFolderURL_ : fallbackFolderNow();

    // Bookmark access is opened around the first write only, and closed only if it was opened; the
    // fallback write runs without it.
    const bool accessStarted = bookmarks_->startAccess(folder);
    const RecordingFileWrite direct = fileWriter_(text, fileInFolder(folder, name));
    if (accessStarted) bookmarks_->stopAccess(folder);

    if (direct.writtenURL) {
        setSaveAlert(std::nullopt);
        if (notifier_) notifier_->recordingSaved(direct.writtenURL->fileName(), folder);
        // Completed carries the intervals along with the written file's URL.
        setState(RecordingSessionState::Completed{*direct.writtenURL, recordedIntervals_});
        return;
    }
    printLine(acquisitionLog, kWriteErrorLine +
                                  fileInFolder(folder, name).toDisplayString(QUrl::PreferLocalFile) +
                                  QStringLiteral(": ") + direct.errorDescription);

    const QUrl fallback = fallbackFolderNow();
    // Writing to the same folder again would fail the same way, so the first error is reported.
    if (sameFolder(folder, fallback)) {
        failWrite(direct.errorDescription);
        return;
    }
    const RecordingFileWrite second = fileWriter_(text, fileInFolder(fallback, name));
    if (!second.writtenURL) {
        printLine(acquisitionLog, kWriteErrorLine +
                                      fileInFolder(fallback, name).toDisplayString(QUrl::PreferLocalFile) +
                                      QStringLiteral(": ") + second.errorDescription);
        failWrite(second.errorDescription);
        return;
    }
    // A save in the fallback folder reports both a saved file and a failure message to the
    // notifier. The state is still Completed, and the alert tells where the file went.
    const QString message = fallbackMessage(fallback);
    if (notifier_) {
        notifier_->recordingSaved(second.writtenURL->fileName(), fallback);
        notifier_->recordingFailed(message);
    }
    setSaveAlert(RecordingAlertInfo(localizedText("Recording Folder Inaccessible"), message));
    setState(RecordingSessionState::Completed{*second.writtenURL, recordedIntervals_});
}

} // namespace rythmora
