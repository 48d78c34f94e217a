// Order, selection, import, reload and removal of the opened records.
#include "workspace/opened_record_list.h"

#include "model/text_format.h"
#include "platform/bookmark_service.h"
#include "platform/recent_documents.h"
#include "platform/recording_notifying.h"
#include "platform/scheduler.h"
#include "platform/trash.h"
#include "preferences/preferences_store.h"
#include "workspace/record_file_reading.h"
#include "workspace/rr_text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace rythmora {

namespace {

// Opens access to a file for as long as it lives.
class FileAccess {
  public:
    // Starting access is attempted at once and its result kept, so the destructor stops only an
    // access that really started; a failed start is not an error here, and reading goes ahead
    // without it.
    FileAccess(BookmarkService &bookmarks, const QUrl &url)
        : bookmarks_(bookmarks), url_(url), started_(bookmarks.startAccess(url)) {}
    ~FileAccess() {
        if (started_) bookmarks_.stopAccess(url_);
    }
    // Copying is deleted because a copy's destructor would stop the same access a second time.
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
    // Example: a local URL for /data/r1.txt gives "r1.txt", while a location that is not a local
    // file yields an empty name here and falls back to its full display form below.
    const QString name =
        url.isLocalFile() ? QFileInfo(QDir::cleanPath(url.toLocalFile())).fileName() : QString();
    return name.isEmpty() ? url.toDisplayString(QUrl::PreferLocalFile) : name;
}

// Why a file could not be read, as the end of a sentence naming the file.
QString readingProblemText(RecordFileProblem problem) {
    // The gone and unreachable cases fall through to the generic sentence at the end, which also
    // answers any value outside the listed enumerators.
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

// Markers are compared pairwise in order with hasSameContent, so the same markers stored in
// another order count as different.
bool sameMarkers(const QList<ChronogramMarker> &a, const QList<ChronogramMarker> &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].hasSameContent(b[i])) return false;
    return true;
}

} // namespace

// The services are held by reference, not copied, so each one must outlive this list; the hooks
// are moved in and called later from many methods.
OpenedRecordList::OpenedRecordList(Services services, Hooks hooks, QObject *parent)
    : QObject(parent), preferences_(services.preferences), bookmarks_(services.bookmarks),
      notifier_(services.notifier), recentDocuments_(services.recentDocuments),
      scheduler_(services.scheduler), hooks_(std::move(hooks)) {}

// ---- published assignments ----

template <typename T> void OpenedRecordList::publish(T &field, T value, ViewModelProperty property) {
    // The field is stored before the signal is emitted, so slots that read the getter already see
    // the new value; an equal value is still emitted.
    field = std::move(value);
    emit changed(property);
}

// Every stored-order change saves the workspace, including a rebuild that only replaces one entry.
void OpenedRecordList::setOpenedRecords(const Records &records) {
    publish(openedRecords_, records, ViewModelProperty::openedRecords);
    hooks_.saveWorkspace();
}
void OpenedRecordList::setSortOption(RecordSortOption option) {
    publish(sortOption_, option, ViewModelProperty::sortOption);
    hooks_.saveWorkspace();
}
void OpenedRecordList::setSortAscending(bool ascending) {
    publish(sortAscending_, ascending, ViewModelProperty::sortAscending);
    hooks_.saveWorkspace();
}
// The previous value is copied first so a real change can be detected after publishing;
// re-assigning the same ID still emits changed() but starts no re-read.
void OpenedRecordList::setSelectedRecordID(const std::optional<QUuid> &id) {
    const std::optional<QUuid> previous = selectedRecordID_;
    publish(selectedRecordID_, id, ViewModelProperty::selectedRecordID);
    if (selectedRecordID_ != previous) takeInDisplayedRecord();
}
// Unlike the record list and sort settings, the sidebar set does not save by itself; callers save
// through takeInDisplayedRecord or their own saveWorkspace call.
void OpenedRecordList::setSelectedRecordIDs(const QSet<QUuid> &ids) {
    publish(selectedRecordIDs_, ids, ViewModelProperty::selectedRecordIDs);
}
void OpenedRecordList::setPendingRemoval(const std::optional<RemovalRequest> &request) {
    publish(pendingRemoval_, request, ViewModelProperty::pendingSidebarRemoval);
}
void OpenedRecordList::setRemovalError(const std::optional<QString> &message) {
    publish(removalError_, message, ViewModelProperty::sidebarRemovalError);
}

// ---- order ----

QCollator OpenedRecordList::nameCollator() const {
    // As a file browser orders names: current locale, case-insensitive, digit runs by value.
    // The C locale (no language set, as under LANG=C.UTF-8) collates by code point, ignoring both
    // options, so there the language-neutral order of English stands in.
    QLocale locale;
    // A default-constructed QLocale is the current locale; only its language is tested, so any
    // named language keeps its own collation.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// The direction flag inverts each comparison rather than the list, and equal dates fall back to
// the name order in that same direction, so two records added at the same instant still get a
// fixed order.
bool OpenedRecordList::precedes(const OpenedRecord &a, const OpenedRecord &b,
                                const QCollator &collator) const {
    const auto namesInOrder = [&] {
        const int order = collator.compare(a.displayName(), b.displayName());
        return sortAscending_ ? order < 0 : order > 0;
    };
    const auto datesInOrder = [&](const QDateTime &left, const QDateTime &right) {
        if (left == right) return namesInOrder();
        return sortAscending_ ? left < right : left > right;
    };
    switch (sortOption_) {
    case RecordSortOption::name:
        return namesInOrder();
    case RecordSortOption::dateAdded:
        return datesInOrder(a.dateAdded(), b.dateAdded());
    case RecordSortOption::fileCreationDate:
        // A record whose file creation date is unknown sorts by the date it was added, so it is
        // placed among the others rather than gathered at one end.
        return datesInOrder(a.fileCreationDate().value_or(a.dateAdded()),
                            b.fileCreationDate().value_or(b.dateAdded()));
    }
    // Reached only for a sort option outside the listed enumerators; answering false makes every
    // pair compare equal, so the stable sort keeps stored order.
    return false;
}

// A new collator is built for each call; sortedRecords builds one for the whole sort instead.
bool OpenedRecordList::recordPrecedes(const OpenedRecord &a, const OpenedRecord &b) const {
    return precedes(a, b, nameCollator());
}

// The copy holds the same shared records, so changing a record through the result changes the
// listed one; only the order is private to the caller.
OpenedRecordList::Records OpenedRecordList::sortedRecords() const {
    Records sorted = openedRecords_;
    const QCollator collator = nameCollator();
    // Stable, so records that compare equal keep their stored order in both directions.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const std::shared_ptr<OpenedRecord> &a, const std::shared_ptr<OpenedRecord> &b) {
                         return precedes(*a, *b, collator);
                     });
    return sorted;
}

// ---- lookups ----

std::shared_ptr<OpenedRecord> OpenedRecordList::recordWithID(const QUuid &id) const {
    // Linear search over stored order; an ID no longer listed gives nullptr.
    for (const std::shared_ptr<OpenedRecord> &record : openedRecords_)
        if (record->id() == id) return record;
    return nullptr;
}

std::shared_ptr<OpenedRecord> OpenedRecordList::selectedRecord() const {
    // Null both when nothing is displayed and when the displayed ID no longer names a listed
    // record.
    return selectedRecordID_ ? recordWithID(*selectedRecordID_) : nullptr;
}

// The result is in display order, and selected IDs that no longer name a listed record are
// dropped.
OpenedRecordList::Records OpenedRecordList::selectedRecords() const {
    Records selected;
    for (const std::shared_ptr<OpenedRecord> &record : sortedRecords())
        if (selectedRecordIDs_.contains(record->id())) selected.append(record);
    return selected;
}

// The record is listed before select() so recordWithID can find it, and marked as read this launch
// first so that displaying it does not read back the file it was just made from.
void OpenedRecordList::addAndDisplay(const std::shared_ptr<OpenedRecord> &record) {
    Records records = openedRecords_;
    records.append(record);
    setOpenedRecords(records);
    recordsReloadedThisLaunch_.insert(record->id());
    select(record->id());
}

// ---- selection ----

void OpenedRecordList::select(const std::optional<QUuid> &recordID) {
    // The sidebar set and the anchor are stored before the displayed ID, because changing the
    // displayed ID runs takeInDisplayedRecord, which announces and saves a state that must already
    // be consistent.
    setSelectedRecordIDs(recordID ? QSet<QUuid>{*recordID} : QSet<QUuid>{});
    selectionAnchorID_ = recordID;
    setSelectedRecordID(recordID);
}

void OpenedRecordList::setSidebarSelection(const QSet<QUuid> &recordIDs) {
    // An unchanged set returns before any signal or save.
    if (recordIDs == selectedRecordIDs_) return;

    const Records listed = sortedRecords();
    const auto positionOf = [&listed](const QUuid &id) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < listed.size(); ++i)
            if (listed[i]->id() == id) return i;
        return std::nullopt;
    };
    // The listed members of ids, in list order.
    const auto inListOrder = [&listed](const QSet<QUuid> &ids) {
        QList<QUuid> ordered;
        for (const std::shared_ptr<OpenedRecord> &record : listed)
            if (ids.contains(record->id())) ordered.append(record->id());
        return ordered;
    };

    // Both differences are taken before the stored set is overwritten, since they are measured
    // against the previous selection.
    const QSet<QUuid> added = recordIDs - selectedRecordIDs_;
    const QSet<QUuid> removed = selectedRecordIDs_ - recordIDs;
    setSelectedRecordIDs(recordIDs);

    // By default the displayed record stays as it is; each branch below replaces it only when the
    // change calls for it.
    std::optional<QUuid> candidate = selectedRecordID_;
    if (!added.isEmpty()) {
        QSet<QUuid> everyListed;
        for (const std::shared_ptr<OpenedRecord> &record : listed)
            everyListed.insert(record->id());
        const std::optional<qsizetype> anchorPosition =
            selectionAnchorID_ ? positionOf(*selectionAnchorID_) : std::nullopt;

        if (added.size() == 1) {
            // A click or a command-click: that record, which anchors what follows.
            candidate = *added.begin();
            selectionAnchorID_ = candidate;
        } else if (recordIDs == everyListed) {
            if (!(selectedRecordID_ && recordIDs.contains(*selectedRecordID_)))
                candidate = listed.isEmpty() ? std::nullopt : std::optional<QUuid>(listed.first()->id());
        } else if (anchorPosition) {
            // A range extended from the anchor: its far end. Equally far ends are taken in list
            // order, so the outcome does not depend on how the set happens to iterate.
            const qsizetype anchor = anchorPosition.value_or(0);
            QList<QUuid> examined = inListOrder(added);
            for (const QUuid &id : added)
                if (!positionOf(id)) examined.append(id);
            qsizetype farthest = -1;
            for (const QUuid &id : examined) {
                // An added ID that is not listed has no position and is given distance zero, so it
                // is chosen only when nothing listed was added.
                const qsizetype distance = std::abs(positionOf(id).value_or(anchor) - anchor);
                if (distance > farthest) {
                    farthest = distance;
                    candidate = id;
                }
            }
        } else {
            // With no anchor to measure from, the added record lowest in display order is
            // displayed; none when no added ID is listed.
            const QList<QUuid> ordered = inListOrder(added);
            candidate = ordered.isEmpty() ? std::nullopt : std::optional<QUuid>(ordered.last());
        }
    } else if (candidate && removed.contains(*candidate)) {
        // When only removals happened and the displayed record was among them, the last
        // still-selected record in display order is displayed instead.
        const QList<QUuid> ordered = inListOrder(recordIDs);
        candidate = ordered.isEmpty() ? std::nullopt : std::optional<QUuid>(ordered.last());
    }

    // An empty selection clears both the displayed record and the anchor, whatever the branches
    // above chose.
    if (recordIDs.isEmpty()) {
        candidate = std::nullopt;
        selectionAnchorID_ = std::nullopt;
    }

    // The selected set changed but the displayed record did not, so nothing else would save it;
    // saving here keeps the workspace file in step.
    if (candidate == selectedRecordID_) {
        hooks_.saveWorkspace();
        return;
    }
    // A different displayed record goes through takeInDisplayedRecord, which re-reads, announces
    // and saves.
    setSelectedRecordID(candidate);
}

// Uses display order, so the fallback anchor is the first record as the sidebar shows it.
void OpenedRecordList::selectAllRecords() {
    const Records listed = sortedRecords();
    if (listed.isEmpty()) return;
    // The anchor is fixed before the whole set is selected, so a later range selection still
    // extends from a defined record; an existing anchor is kept.
    if (!selectionAnchorID_)
        selectionAnchorID_ = selectedRecordID_ ? selectedRecordID_ : listed.first()->id();
    QSet<QUuid> all;
    for (const std::shared_ptr<OpenedRecord> &record : listed)
        all.insert(record->id());
    // When every record is already selected, setSidebarSelection returns at once and nothing is
    // announced.
    setSidebarSelection(all);
}

// ---- the displayed record ----

void OpenedRecordList::takeInDisplayedRecord() {
    // The handling under way goes on with whatever is displayed when its re-reads are done.
    if (isHandlingSelection_) return;
    // The flag is set before re-reading because a re-read that removes the record changes the
    // displayed ID, which calls back here; that nested call returns at once and the loop below
    // reads the newly displayed record instead.
    isHandlingSelection_ = true;
    rereadDisplayedRecords();
    // Announced once, after all re-reads, for whichever record ends up displayed.
    emit displayedRecordChanged();
    hooks_.saveWorkspace();
    isHandlingSelection_ = false;
}

void OpenedRecordList::rereadDisplayedRecords() {
    // A re-read may remove the record (its file is gone), which displays another one, read in turn.
    while (const std::shared_ptr<OpenedRecord> record = selectedRecord()) {
        // The loop ends when the displayed record was already read this launch or when nothing is
        // displayed; a record that stays displayed after its re-read ends it on the next pass,
        // since its ID is then marked.
        if (recordsReloadedThisLaunch_.contains(record->id())) break;
        // Re-reading may rebuild the record under the same ID, replace the displayed one by
        // removing it, or leave it untouched.
        reloadRecord(record);
        // Each record is read at most once per launch, whatever the re-read did.
        recordsReloadedThisLaunch_.insert(record->id());
    }
}

// ---- import and reload ----

void OpenedRecordList::importFiles(const QList<QUrl> &urls) {
    // Failures are gathered as pairs of file name and reason so that one alert can name them all.
    QList<std::pair<QString, QString>> failures;
    for (const QUrl &url : urls)
        if (const std::optional<QString> reason = importOneFile(url))
            failures.append({fileNameOf(url), *reason});
    // Nothing is raised when every file became or found a record.
    reportImportFailures(failures);
}

void OpenedRecordList::importFile(const QUrl &url) {
    if (const std::optional<QString> reason = importOneFile(url))
        reportImportFailures({{fileNameOf(url), *reason}});
}

std::optional<QString> OpenedRecordList::importOneFile(const QUrl &url) {
    // Access is held for the whole import, covering both the read and the bookmark creation.
    const FileAccess access(bookmarks_, url);
    // A location that is not a local file is passed as an empty path, so the reader reports its
    // problem instead of reading it.
    const RecordFileText read = readRecordFile(url.isLocalFile() ? url.toLocalFile() : QString());
    if (read.problem) {
        // The notifier gets a short notice, while the returned phrase completes the sentence of
        // the alert that names the file.
        notifier_.importFailed(read.problem == RecordFileProblem::tooLarge
                                   ? localizedText("The selected file is too large to hold R-R intervals.")
                                   : localizedText("The selected file could not be read."));
        return readingProblemText(*read.problem);
    }
    // The file is noted as a recent document once its text was read, before parsing, so a readable
    // file without intervals is noted too.
    recentDocuments_.noteDocument(url);
    const std::optional<QDateTime> created = OpenedRecord::fileCreationDateAt(url);
    const std::optional<QByteArray> bookmark = bookmarks_.createBookmark(url);
    // The URL's last path segment becomes the record's display name; false here means the text
    // held no interval.
    if (importParsedFile(read.text, url.fileName(), url, bookmark, created)) return std::nullopt;
    // Whitespace-only text counts as empty, giving the shorter reason.
    return read.text.trimmed().isEmpty() ? localizedText("it is empty.")
                                         : localizedText("it is not a list of R-R intervals.");
}

void OpenedRecordList::reportImportFailures(const QList<std::pair<QString, QString>> &failures) {
    // An empty batch leaves any accumulated failures and the shown alert untouched.
    if (failures.isEmpty()) return;
    // The files a later launch hands over arrive one by one: while the alert about the earlier
    // ones is still up, one alert names them all.
    const std::optional<QUuid> shown = hooks_.shownAlertID();
    // Failures accumulate only while this list's own previous alert is the one still shown;
    // otherwise a new alert starts from these failures alone. Example: one failed file raises the
    // single-file alert, and a second failure arriving while it is up replaces it with a two-line
    // alert naming both.
    if (!shown || *shown != importAlertID_) importFailures_.clear();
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
    // The new alert's ID is remembered so that the next call can tell whether that alert is still
    // up.
    importAlertID_ = alert->id;
    hooks_.raiseAlert(*alert);
}

bool OpenedRecordList::importParsedFile(const QString &text, const QString &displayName,
                                        const std::optional<QUrl> &fileURL,
                                        const std::optional<QByteArray> &bookmarkData,
                                        const std::optional<QDateTime> &fileCreationDate) {
    ParsedRRFile parsed = parseRRText(text);
    // An import with no interval adds nothing and leaves the current selection alone.
    if (parsed.intervals.isEmpty()) {
        notifier_.importFailed(localizedText("The file contains no valid R-R intervals."));
        return false;
    }
    // An open record for the same file is displayed instead of adding a duplicate; the first match
    // in stored order wins.
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(openedRecords_)) {
        if (recordMatchesFile(*record, fileURL, displayName, parsed.intervals)) {
            // Displayed as it stands: an open record is not refreshed from its file here.
            select(record->id());
            return true;
        }
    }

    OpenedRecord::Contents contents;
    // A fresh ID every time, so importing the same file under a new name still yields a separate
    // record.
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
    // The date added is taken in UTC, and sorting by date compares these instants.
    contents.dateAdded = QDateTime::currentDateTimeUtc();
    contents.fileCreationDate = fileCreationDate;
    // addAndDisplay marks the new record as read this launch, so displaying it does not read the
    // file a second time.
    addAndDisplay(std::make_shared<OpenedRecord>(std::move(contents), preferences_));
    return true;
}

bool OpenedRecordList::recordMatchesFile(const OpenedRecord &record, const std::optional<QUrl> &url,
                                         const QString &displayName, const QList<double> &intervals) {
    // Equal locations match at once; with different or missing locations the name and the full
    // list of intervals must both be equal, so a copy of the same file with the same name at
    // another path matches the open record.
    if (record.fileURL() && url && *record.fileURL() == *url) return true;
    return record.displayName() == displayName && record.intervals() == intervals;
}

void OpenedRecordList::reloadRecord(std::shared_ptr<OpenedRecord> record) {
    // Marked as read before anything else, so re-entry through the removal or alerts below returns
    // at once, and a failed read is not retried this launch.
    if (!record || recordsReloadedThisLaunch_.contains(record->id())) return;
    recordsReloadedThisLaunch_.insert(record->id());
    // A record without a file location has nothing to read and keeps its contents.
    if (!record->fileURL()) return;
    const QUrl url = *record->fileURL();
    const FileAccess access(bookmarks_, url);

    const RecordFileText read = readRecordFile(url.isLocalFile() ? url.toLocalFile() : QString());
    // Only a file that is definitely gone removes the record; the alert comes before the removal.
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
        hooks_.saveWorkspace();
    }

    const ClinicalAnalysisSession &session = record->session();
    // The header holds breathing values at fixed decimals without the waveform: what reads the
    // same there is the session's own result, kept at full precision.
    std::optional<RespirationMetrics> metrics =
        file.respiration && !sameInHeader(file.respiration, session.respirationMetrics())
            ? file.respiration
            : session.respirationMetrics();
    std::optional<RespirationCoherence> coherence;
    // Coherence from the file is used only when it holds frequencies and differs from the
    // session's at header precision; without frequencies the session's value is kept, and the
    // file's is used only when the session has none.
    if (file.coherence && !file.coherence->frequencies.isEmpty())
        coherence = sameInHeader(file.coherence, session.respirationCoherence())
                        ? session.respirationCoherence()
                        : file.coherence;
    else
        coherence = session.respirationCoherence() ? session.respirationCoherence() : file.coherence;
    // Profile and confounding factors missing from the file fall back to the session's current
    // ones.
    const DemographicProfile profile = file.profile.value_or(session.profile());
    const ConfoundingFactors factors = file.confoundingFactors.value_or(session.confoundingFactors());
    // The marker lines of an imported file are never taken: its markers live in the workspace.
    const QList<ChronogramMarker> markers =
        record->origin() == RecordOrigin::recorded && !file.markers.isEmpty() ? file.markers
                                                                              : session.markers();

    // When nothing the file determines has changed, the record stays the same object and nothing
    // is saved or announced.
    if (file.intervals == record->intervals() && metrics == session.respirationMetrics() &&
        coherence == session.respirationCoherence() && profile == session.profile() &&
        factors == session.confoundingFactors() && sameMarkers(markers, session.markers()))
        return;

    // The rebuild keeps identity, name, origin, location, bookmark, dates and provenance, and
    // carries the session's filter level and band cutoffs over as initial values.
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

    // The rebuilt record takes the old one's place in stored order; when the ID is no longer
    // listed, the rebuilt record is dropped unused.
    Records records = openedRecords_;
    for (std::shared_ptr<OpenedRecord> &entry : records) {
        if (entry->id() == rebuilt->id()) {
            entry = std::move(rebuilt);
            setOpenedRecords(records);
            hooks_.saveWorkspace();
            return;
        }
    }
}

void OpenedRecordList::reportMissingFile(std::shared_ptr<OpenedRecord> record) {
    if (!record) return;
    hooks_.raiseAlert(RecordingAlertInfo(
        localizedText("File Not Found"),
        formatKey("The file %@ could not be found or read. It has been removed from the list.",
                  record->displayName())));
    // Removing the displayed record moves the display to another one, whose file may in turn be
    // read.
    removeRecords({record->id()});
}

// Only an alert: the record and its contents stay as they were.
void OpenedRecordList::reportUnreadableRecordFile(const OpenedRecord &record) {
    hooks_.raiseAlert(RecordingAlertInfo(
        localizedText("File Could Not Be Read"),
        formatKey("The file %@ could not be read. It stays in the list with what was last read from it.",
                  record.displayName())));
}

// ---- removal ----

void OpenedRecordList::requestRemoval(bool moveToTrash, const std::optional<QSet<QUuid>> &recordIDs) {
    // Given IDs are taken in display order, and IDs that name no listed record are ignored.
    Records concerned;
    if (recordIDs) {
        for (const std::shared_ptr<OpenedRecord> &record : sortedRecords())
            if (recordIDs->contains(record->id())) concerned.append(record);
    } else {
        concerned = selectedRecords();
    }
    // With nothing to remove, any request already pending stays as it is.
    if (concerned.isEmpty()) return;

    RemovalRequest request;
    request.id = QUuid::createUuid();
    request.mode = moveToTrash ? RemovalMode::moveToTrash : RemovalMode::removeFromList;
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(concerned)) {
        request.recordIDs.append(record->id());
        request.names.append(record->displayName());
        // Counts the records that have no file location, those that can only leave the list.
        if (!record->fileURL()) ++request.noDiskFileCount;
    }
    setPendingRemoval(request);
}

void OpenedRecordList::confirmPendingRemoval() {
    if (!pendingRemoval_) return;
    // The request is copied and cleared before acting, so the confirmation closes first and a
    // nested call finds nothing pending.
    const RemovalRequest request = *pendingRemoval_;
    setPendingRemoval(std::nullopt);
    const QSet<QUuid> ids(request.recordIDs.begin(), request.recordIDs.end());
    if (request.mode == RemovalMode::moveToTrash)
        moveRecordsToTrash(ids);
    else
        removeRecords(ids);
}

void OpenedRecordList::removeRecords(const QSet<QUuid> &ids) {
    Records remaining;
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(openedRecords_))
        if (!ids.contains(record->id())) remaining.append(record);
    // When none of the IDs is listed, nothing is announced or saved.
    if (remaining.size() == openedRecords_.size()) return;

    // Decided before the list changes, since afterwards the removed record can no longer be found
    // through selectedRecord().
    const bool displayedRemoved = selectedRecord() && ids.contains(*selectedRecordID_);
    setOpenedRecords(remaining);
    setSelectedRecordIDs(selectedRecordIDs_ - ids);
    // A removed anchor is cleared rather than moved, so the next range selection starts without
    // one.
    if (selectionAnchorID_ && ids.contains(*selectionAnchorID_)) selectionAnchorID_ = std::nullopt;

    // Example: listed A B C D, C displayed and B and C selected; removing C leaves B selected, so
    // B is displayed. With no selection left, D, the last listed record, is displayed.
    if (displayedRemoved) {
        // The last record still selected, else the last record of the list, in display order.
        const Records listed = sortedRecords();
        std::optional<QUuid> next;
        for (const std::shared_ptr<OpenedRecord> &record : listed)
            if (selectedRecordIDs_.contains(record->id())) next = record->id();
        if (!next && !listed.isEmpty()) next = listed.last()->id();
        // Displaying the next record may re-read its file and remove it too, moving the display
        // again.
        setSelectedRecordID(next);
        // The record displayed once the change is handled, which a re-read may have moved on.
        if (selectedRecordID_ && !selectedRecordIDs_.contains(*selectedRecordID_))
            setSelectedRecordIDs({*selectedRecordID_});
    } else if (selectedRecordIDs_.isEmpty() && selectedRecordID_) {
        setSelectedRecordIDs({*selectedRecordID_});
    }
    hooks_.saveWorkspace();
}

void OpenedRecordList::moveRecordsToTrash(const QSet<QUuid> &ids) {
    QSet<QUuid> toRemove;
    QStringList refused;
    // Walks display order so that refused names appear in the order the sidebar shows them.
    for (const std::shared_ptr<OpenedRecord> &record : sortedRecords()) {
        if (!ids.contains(record->id())) continue;
        if (!record->fileURL()) {
            toRemove.insert(record->id());
            continue;
        }
        const QUrl url = *record->fileURL();
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        // A local file that no longer exists has nothing to trash: its location and bookmark are
        // dropped and the record leaves the list.
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            record->setBookmarkData(std::nullopt);
            record->setFileURL(std::nullopt);
            toRemove.insert(record->id());
            continue;
        }
        // Access is started around the move and stopped only if it started; a location that is not
        // a local file has an empty path and is never moved, so it counts as refused.
        const bool started = bookmarks_.startAccess(url);
        const bool trashed = !path.isEmpty() && moveItemToTrash(path);
        if (started) bookmarks_.stopAccess(url);
        if (trashed) {
            record->setBookmarkData(std::nullopt);
            record->setFileURL(std::nullopt);
            toRemove.insert(record->id());
        } else {
            refused.append(record->displayName());
        }
    }
    // Removal runs first, so the error arrives over a list that no longer shows the trashed
    // records.
    if (!toRemove.isEmpty()) removeRecords(toRemove);
    if (!refused.isEmpty()) {
        const QString message = formatKey("The following files could not be moved to the Trash: %@",
                                          refused.join(QStringLiteral(", ")));
        // After the confirmation has run its course, so the window shows it over the new list.
        scheduler_.schedule(std::chrono::milliseconds(0), [self = QPointer<OpenedRecordList>(this), message] {
            if (self) self->setRemovalError(message);
        });
    }
}

} // namespace rythmora
