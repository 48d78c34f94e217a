// Bringing R-R files into the workspace, and keeping opened records in step with their files.
#include "workspace/heart_rate_view_model.h"

#include "model/text_format.h"
#include "platform/bookmark_service.h"
#include "platform/file_chooser.h"
#include "platform/recent_documents.h"
#include "platform/recording_notifying.h"
#include "preferences/preferences_store.h"
#include "workspace/record_file_reading.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace rythmora {

namespace {

// Opens access to a file for as long as it lives.
class FileAccess {
  public:
    // Records whether the bookmark service actually started access, so that the destructor stops
    // only an access this object opened. A failed start leaves nothing to undo.
    FileAccess(BookmarkService &bookmarks, const QUrl &url)
        : bookmarks_(bookmarks), url_(url), started_(bookmarks.startAccess(url)) {}
    ~FileAccess() {
        if (started_) bookmarks_.stopAccess(url_);
    }
    // Copying is forbidden: two copies would each call stopAccess for a single startAccess.
    FileAccess(const FileAccess &) = delete;
    FileAccess &operator=(const FileAccess &) = delete;

  private:
    BookmarkService &bookmarks_;
    QUrl url_;
    bool started_;
};

// The name an alert gives a file: its own name, else the whole location (a folder's path ends in
// a separator; a location that is no local file has no name of its own).
QString fileNameOf(const QUrl &url) {
    // Cleaning the path first removes a trailing separator, so "/data/rr.txt" gives "rr.txt". A
    // path whose name comes out empty, such as the root, and any non-local URL fall back to the
    // full display string.
    const QString name =
        url.isLocalFile() ? QFileInfo(QDir::cleanPath(url.toLocalFile())).fileName() : QString();
    return name.isEmpty() ? url.toDisplayString(QUrl::PreferLocalFile) : name;
}

// Why a file could not be read, as the end of a sentence naming the file.
QString readingProblemText(RecordFileProblem problem) {
    // The gone and unreachable cases leave the switch on purpose. They share the generic wording
    // after it, which also covers any value the switch does not return for.
    switch (problem) {
    case RecordFileProblem::notRegularFile:
        return localizedText("it is not a regular file.");
    case RecordFileProblem::tooLarge:
        return localizedText("it is too large to be a list of R-R intervals.");
    case RecordFileProblem::notUtf8:
        return localizedText("it is not a list of R-R intervals (it is not plain text).");
    case RecordFileProblem::gone:
    case RecordFileProblem::unreachable:
        break;
    }
    return localizedText("it could not be read.");
}

// Compares position by position by content, so the same markers in a different order count as
// different.
bool sameMarkers(const QList<ChronogramMarker> &a, const QList<ChronogramMarker> &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].hasSameContent(b[i])) return false;
    return true;
}

} // namespace

// Without a file chooser the panel is simply not shown.
void HeartRateViewModel::presentImportPanel() {
    if (!fileChooser_) return;
    OpenFileRequest request;
    request.message = localizedText("Select a text file containing R-R intervals (in ms)");
    request.prompt = localizedText("Analyze this file");
    request.filters = {{localizedText("Text files"),
                        {QStringLiteral("*.txt"), QStringLiteral("*.text"), QStringLiteral("*.csv"),
                         QStringLiteral("*.tsv"), QStringLiteral("*.log")}}};
    // The QPointer lets the callback skip the import if the view model was destroyed while the
    // panel was open. A cancelled panel gives no path, or an empty one, and imports nothing.
    fileChooser_->chooseFileToOpen(
        request, [self = QPointer<HeartRateViewModel>(this)](const std::optional<QString> &path) {
            if (self && path && !path->isEmpty()) self->importFile(QUrl::fromLocalFile(*path));
        });
}

// A failing file does not stop the rest. Every reason is gathered first so that one alert can name
// them all.
void HeartRateViewModel::importFiles(const QList<QUrl> &urls) {
    QList<std::pair<QString, QString>> failures;
    for (const QUrl &url : urls)
        if (const std::optional<QString> reason = importOneFile(url))
            failures.append({fileNameOf(url), *reason});
    reportImportFailures(failures);
}

void HeartRateViewModel::importFile(const QUrl &url) {
    if (const std::optional<QString> reason = importOneFile(url))
        reportImportFailures({{fileNameOf(url), *reason}});
}

// Returns no value on success, and a reason that finishes the sentence "could not be opened: …"
// otherwise. The access object lives until return, so reading the file and creating its bookmark
// both happen while access is held.
std::optional<QString> HeartRateViewModel::importOneFile(const QUrl &url) {
    const FileAccess access(*bookmarks_, url);
    // A non-local URL is handed to the reader as an empty path.
    const RecordFileText read = readRecordFile(url.isLocalFile() ? url.toLocalFile() : QString());
    if (read.problem) {
        // The notifier gets a general sentence, while the returned reason goes into the alert
        // naming the file.
        notifier_.importFailed(read.problem == RecordFileProblem::tooLarge
                                   ? localizedText("The selected file is too large to hold R-R intervals.")
                                   : localizedText("The selected file could not be read."));
        return readingProblemText(*read.problem);
    }
    // The file is noted as recent once it has been read, before parsing. A readable file with no
    // intervals is still noted.
    recentDocuments_->noteDocument(url);
    const std::optional<QDateTime> created = OpenedRecord::fileCreationDateAt(url);
    const std::optional<QByteArray> bookmark = bookmarks_->createBookmark(url);
    // Finding the file already open counts as success: importParsedFile selects that record and
    // returns true.
    if (importParsedFile(read.text, url.fileName(), url, bookmark, created)) return std::nullopt;
    // Text made only of whitespace is reported as empty rather than as a wrong format.
    return read.text.trimmed().isEmpty() ? localizedText("it is empty.")
                                         : localizedText("it is not a list of R-R intervals.");
}

// Failures accumulate while this method's own alert is still shown. For example, a.txt fails and
// its alert gets an id. b.txt then fails before that alert is dismissed, so the list holds two
// entries and a plural alert replaces the first. Once the alert is gone, or another alert has
// taken its place, the list starts over.
void HeartRateViewModel::reportImportFailures(const QList<std::pair<QString, QString>> &failures) {
    if (failures.isEmpty()) return;
    // The files a later launch hands over arrive one by one: while the alert about the earlier
    // ones is still up, one alert names them all.
    if (!recordingAlert_ || recordingAlert_->id != importAlertID_) importFailures_.clear();
    importFailures_ += failures;
    std::optional<RecordingAlertInfo> alert;
    if (importFailures_.size() == 1) {
        alert = RecordingAlertInfo(localizedText("File Could Not Be Opened"),
                                   formatKey("The file %@ could not be opened: %@", importFailures_[0].first,
                                             importFailures_[0].second));
    } else {
        QStringList lines;
        for (const auto &[name, reason] : std::as_const(importFailures_))
            lines << formatKey("%@: %@", name, reason);
        alert = RecordingAlertInfo(localizedText("Files Could Not Be Opened"),
                                   localizedText("These files could not be opened:") + QLatin1Char('\n') +
                                       lines.join(QLatin1Char('\n')));
    }
    // The alert's id is remembered so the next call can tell whether the alert on screen is still
    // this one.
    importAlertID_ = alert->id;
    setRecordingAlert(alert);
}

bool HeartRateViewModel::importParsedFile(const QString &text, const QString &displayName,
                                          const std::optional<QUrl> &fileURL,
                                          const std::optional<QByteArray> &bookmarkData,
                                          const std::optional<QDateTime> &fileCreationDate) {
    ParsedRRFile parsed = parseRRText(text);
    // An unparsable file and an empty one both end here with no record created.
    if (parsed.intervals.isEmpty()) {
        notifier_.importFailed(localizedText("The file contains no valid R-R intervals."));
        return false;
    }
    // A file already open, matched by location or by name and content, is never added twice.
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(openedRecords_)) {
        if (recordMatchesFile(*record, fileURL, displayName, parsed.intervals)) {
            // Displayed as it stands: an open record is not refreshed from its file here.
            select(record->id());
            return true;
        }
    }

    // A new import starts from preferences and standard settings. Only the profile, confounding
    // factors, markers and breathing results come from the file's own lines.
    OpenedRecord::Contents contents;
    contents.id = QUuid::createUuid();
    contents.displayName = displayName;
    contents.origin = RecordOrigin::imported;
    contents.intervals = std::move(parsed.intervals);
    contents.initialFilterLevel = preferences_.defaultFilterLevel();
    contents.initialProfile = parsed.profile; // the preferences' default when absent
    contents.initialConfoundingFactors =
        parsed.confoundingFactors.value_or(ClinicalAnalysisSession::defaultConfoundingFactors());
    contents.initialCutoffs = FrequencyBandCutoffs::taskForceStandard();
    contents.initialMarkers = std::move(parsed.markers);
    contents.respirationMetrics = std::move(parsed.respiration);
    contents.respirationCoherence = std::move(parsed.coherence);
    contents.fileURL = fileURL;
    contents.bookmarkData = bookmarkData;
    contents.dateAdded = QDateTime::currentDateTimeUtc();
    contents.fileCreationDate = fileCreationDate;
    addAndDisplay(std::make_shared<OpenedRecord>(std::move(contents), preferences_));
    return true;
}

// Two ways to match. An identical URL matches at once. Otherwise the display name and the full
// interval list must both be equal, so a copy of rr.txt elsewhere with the same beats is treated
// as the record already open.
bool HeartRateViewModel::recordMatchesFile(const OpenedRecord &record, const std::optional<QUrl> &url,
                                           const QString &displayName, const QList<double> &intervals) const {
    if (record.fileURL() && url && *record.fileURL() == *url) return true;
    return record.displayName() == displayName && record.intervals() == intervals;
}

// The id is marked before any check, so each record is tried at most once per launch, even when it
// has no file or its read fails.
void HeartRateViewModel::reloadRecord(std::shared_ptr<OpenedRecord> record) {
    if (!record || recordsReloadedThisLaunch_.contains(record->id())) return;
    recordsReloadedThisLaunch_.insert(record->id());
    if (!record->fileURL()) return;
    const QUrl url = *record->fileURL();
    const FileAccess access(*bookmarks_, url);

    const RecordFileText read = readRecordFile(url.isLocalFile() ? url.toLocalFile() : QString());
    // Only a file reported as gone removes the record from the list.
    if (read.problem == RecordFileProblem::gone) {
        reportMissingFile(record);
        return;
    }
    // Anything short of a file that is really gone may pass (a disk not mounted yet, a
    // permission, a file being rewritten): the record keeps what exists only in the workspace.
    if (read.problem) {
        reportUnreadableRecordFile(*record);
        return;
    }
    ParsedRRFile file = parseRRText(read.text);
    if (file.intervals.isEmpty()) {
        reportUnreadableRecordFile(*record);
        return;
    }

    // A recorded file's date and device lines are what every rewrite keeps: as the file has them.
    if (record->origin() == RecordOrigin::recorded && record->provenance() != file.provenance) {
        record->setProvenance(file.provenance);
        saveWorkspace();
    }

    const ClinicalAnalysisSession &session = record->session();
    // The header holds breathing values at fixed decimals without the waveform: what reads the
    // same there is the session's own result, kept at full precision.
    std::optional<RespirationMetrics> metrics =
        file.respiration && !sameInHeader(file.respiration, session.respirationMetrics())
            ? file.respiration
            : session.respirationMetrics();
    std::optional<RespirationCoherence> coherence;
    // A file coherence with frequencies wins unless it matches the session's at header precision.
    // Without those frequencies, the session's coherence is kept if it has one, else the file's.
    if (file.coherence && !file.coherence->frequencies.isEmpty())
        coherence = sameInHeader(file.coherence, session.respirationCoherence())
                        ? session.respirationCoherence()
                        : file.coherence;
    else
        coherence = session.respirationCoherence() ? session.respirationCoherence() : file.coherence;
    // Lines missing from the file fall back to what the session already holds.
    const DemographicProfile profile = file.profile.value_or(session.profile());
    const ConfoundingFactors factors = file.confoundingFactors.value_or(session.confoundingFactors());
    // The marker lines of an imported file are never taken: its markers live in the workspace.
    const QList<ChronogramMarker> markers =
        record->origin() == RecordOrigin::recorded && !file.markers.isEmpty() ? file.markers
                                                                              : session.markers();

    // When everything read matches the record, it is left untouched and the workspace is not
    // saved.
    if (file.intervals == record->intervals() && metrics == session.respirationMetrics() &&
        coherence == session.respirationCoherence() && profile == session.profile() &&
        factors == session.confoundingFactors() && sameMarkers(markers, session.markers()))
        return;

    // The rebuild keeps the record's identity, name, dates, bookmark and provenance, and the
    // session's filter level and band cutoffs. Only the values read from the file change.
    OpenedRecord::Contents contents;
    contents.id = record->id();
    contents.displayName = record->displayName();
    contents.origin = record->origin();
    contents.intervals = std::move(file.intervals);
    contents.initialFilterLevel = session.filterLevel();
    contents.initialProfile = profile;
    contents.initialConfoundingFactors = factors;
    contents.initialCutoffs = session.bandCutoffs();
    contents.initialMarkers = markers;
    contents.respirationMetrics = std::move(metrics);
    contents.respirationCoherence = std::move(coherence);
    contents.fileURL = record->fileURL();
    contents.bookmarkData = record->bookmarkData();
    contents.dateAdded = record->dateAdded();
    contents.fileCreationDate = record->fileCreationDate();
    contents.provenance = record->provenance();
    auto rebuilt = std::make_shared<OpenedRecord>(std::move(contents), preferences_);

    // The entry is swapped in a copy and published as a whole. If the record has meanwhile left
    // the list, the rebuild is dropped and nothing is saved.
    RecordList records = openedRecords_;
    for (std::shared_ptr<OpenedRecord> &entry : records) {
        if (entry->id() == rebuilt->id()) {
            entry = std::move(rebuilt);
            setOpenedRecords(records);
            saveWorkspace();
            return;
        }
    }
}

// The alert is raised before the record is removed, and it names the record by its display name.
void HeartRateViewModel::reportMissingFile(std::shared_ptr<OpenedRecord> record) {
    if (!record) return;
    setRecordingAlert(RecordingAlertInfo(
        localizedText("File Not Found"),
        formatKey("The file %@ could not be found or read. It has been removed from the list.",
                  record->displayName())));
    removeRecords({record->id()});
}

// Unlike a missing file, an unreadable one only raises an alert. The record and its workspace data
// stay as they were.
void HeartRateViewModel::reportUnreadableRecordFile(const OpenedRecord &record) {
    setRecordingAlert(RecordingAlertInfo(
        localizedText("File Could Not Be Read"),
        formatKey("The file %@ could not be read. It stays in the list with what was last read from it.",
                  record.displayName())));
}

} // namespace rythmora
