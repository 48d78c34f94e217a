// The record list: display order, the multi-selection with its anchor, the displayed record and
// its session, and the (coalesced) writing of the workspace and of the displayed recorded file.
#include "workspace/heart_rate_view_model.h"

#include "acquisition/strap_acquisition_coordinator.h"
#include "workspace/record_file_reading.h"
#include "workspace/workspace_storage.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace rythmora {

// ---- order ----

QCollator HeartRateViewModel::nameCollator() const {
    // As a file browser orders names: current locale, case-insensitive, digit runs by value.
    // The C locale (no language set, as under LANG=C.UTF-8) collates by code point, ignoring both
    // options, so there the language-neutral order of English stands in.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

bool HeartRateViewModel::precedes(const OpenedRecord &a, const OpenedRecord &b,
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
        return datesInOrder(a.fileCreationDate().value_or(a.dateAdded()),
                            b.fileCreationDate().value_or(b.dateAdded()));
    }
    return false;
}

bool HeartRateViewModel::recordPrecedes(const OpenedRecord &a, const OpenedRecord &b) const {
    return precedes(a, b, nameCollator());
}

HeartRateViewModel::RecordList HeartRateViewModel::sortedRecords() const {
    RecordList sorted = openedRecords_;
    const QCollator collator = nameCollator();
    // Stable, so records that compare equal keep their stored order in both directions.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const std::shared_ptr<OpenedRecord> &a, const std::shared_ptr<OpenedRecord> &b) {
                         return precedes(*a, *b, collator);
                     });
    return sorted;
}

// ---- lookups ----

std::shared_ptr<OpenedRecord> HeartRateViewModel::recordWithID(const QUuid &id) const {
    for (const std::shared_ptr<OpenedRecord> &record : openedRecords_)
        if (record->id() == id) return record;
    return nullptr;
}

std::shared_ptr<OpenedRecord> HeartRateViewModel::selectedRecord() const {
    return selectedRecordID_ ? recordWithID(*selectedRecordID_) : nullptr;
}

HeartRateViewModel::RecordList HeartRateViewModel::selectedRecords() const {
    RecordList selected;
    for (const std::shared_ptr<OpenedRecord> &record : sortedRecords())
        if (selectedRecordIDs_.contains(record->id())) selected.append(record);
    return selected;
}

void HeartRateViewModel::addAndDisplay(const std::shared_ptr<OpenedRecord> &record) {
    RecordList records = openedRecords_;
    records.append(record);
    setOpenedRecords(records);
    recordsReloadedThisLaunch_.insert(record->id());
    select(record->id());
}

// ---- selection ----

void HeartRateViewModel::select(const std::optional<QUuid> &recordID) {
    setSelectedRecordIDs(recordID ? QSet<QUuid>{*recordID} : QSet<QUuid>{});
    selectionAnchorID_ = recordID;
    setSelectedRecordID(recordID);
}

void HeartRateViewModel::setSidebarSelection(const QSet<QUuid> &recordIDs) {
    if (recordIDs == selectedRecordIDs_) return;

    const RecordList listed = sortedRecords();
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

    const QSet<QUuid> added = recordIDs - selectedRecordIDs_;
    const QSet<QUuid> removed = selectedRecordIDs_ - recordIDs;
    setSelectedRecordIDs(recordIDs);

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
                const qsizetype distance = std::abs(positionOf(id).value_or(anchor) - anchor);
                if (distance > farthest) {
                    farthest = distance;
                    candidate = id;
                }
            }
        } else {
            const QList<QUuid> ordered = inListOrder(added);
            candidate = ordered.isEmpty() ? std::nullopt : std::optional<QUuid>(ordered.last());
        }
    } else if (candidate && removed.contains(*candidate)) {
        const QList<QUuid> ordered = inListOrder(recordIDs);
        candidate = ordered.isEmpty() ? std::nullopt : std::optional<QUuid>(ordered.last());
    }

    if (recordIDs.isEmpty()) {
        candidate = std::nullopt;
        selectionAnchorID_ = std::nullopt;
    }

    if (candidate == selectedRecordID_) {
        saveWorkspace();
        return;
    }
    setSelectedRecordID(candidate);
}

void HeartRateViewModel::selectAllRecords() {
    const RecordList listed = sortedRecords();
    if (listed.isEmpty()) return;
    if (!selectionAnchorID_)
        selectionAnchorID_ = selectedRecordID_ ? selectedRecordID_ : listed.first()->id();
    QSet<QUuid> all;
    for (const std::shared_ptr<OpenedRecord> &record : listed)
        all.insert(record->id());
    setSidebarSelection(all);
}

// ---- the displayed record ----

void HeartRateViewModel::selectedRecordIDDidChange(const std::optional<QUuid> &previous) {
    if (selectedRecordID_ == previous) return;
    // The handling under way goes on with whatever is displayed when its re-reads are done.
    if (isHandlingSelection_) return;
    isHandlingSelection_ = true;
    rereadDisplayedRecords();
    applySelection();
    saveWorkspace();
    isHandlingSelection_ = false;
}

void HeartRateViewModel::rereadDisplayedRecords() {
    // A re-read may remove the record (its file is gone), which displays another one, read in turn.
    while (const std::shared_ptr<OpenedRecord> record = selectedRecord()) {
        if (recordsReloadedThisLaunch_.contains(record->id())) break;
        reloadRecord(record);
        // Each record is read at most once per launch, whatever the re-read did.
        recordsReloadedThisLaunch_.insert(record->id());
    }
}

void HeartRateViewModel::applySelection() {
    live_.setIsMarkerPlacementArmed(false);
    const std::shared_ptr<OpenedRecord> record = selectedRecord();
    setAnalysisSession(record);
    setSessionRRForAnalysis(record ? std::optional<QList<double>>(record->intervals()) : std::nullopt);
    setImportedFileName(record && record->origin() == RecordOrigin::imported
                            ? std::optional<QString>(record->displayName())
                            : std::nullopt);
}

void HeartRateViewModel::observeAnalysisSession() {
    for (const QMetaObject::Connection &connection : std::as_const(sessionCancellable_))
        QObject::disconnect(connection);
    sessionCancellable_.clear();
    if (!analysisSession_) return;
    sessionCancellable_ << QObject::connect(
        analysisSession_, &ClinicalAnalysisSession::changed, this,
        [this](ClinicalAnalysisSession::Property property) { sessionDidChange(property); });
}

namespace {

using Property = ClinicalAnalysisSession::Property;

// What the workspace file keeps of a session (OpenedRecord::snapshot). The analysis window, the
// pointer over the spectrum and the report are display state: they are never written.
bool isInWorkspaceFile(Property property) {
    switch (property) {
    case Property::filterLevel:
    case Property::profile:
    case Property::confoundingFactors:
    case Property::markers:
    case Property::bandCutoffs:
    case Property::respirationMetrics:
    case Property::respirationCoherence:
        return true;
    case Property::analysisRange:
    case Property::spectralInteraction:
    case Property::report:
        return false;
    }
    return false;
}

// What a recorded file's header keeps of a session (rewriteRecordedFile).
bool isInRecordedFile(Property property) {
    switch (property) {
    case Property::profile:
    case Property::confoundingFactors:
    case Property::markers:
    case Property::respirationMetrics:
    case Property::respirationCoherence:
        return true;
    case Property::filterLevel:
    case Property::bandCutoffs:
    case Property::analysisRange:
    case Property::spectralInteraction:
    case Property::report:
        return false;
    }
    return false;
}

} // namespace

void HeartRateViewModel::sessionDidChange(ClinicalAnalysisSession::Property property) {
    // Whoever draws from the view model redraws with the session.
    emit changed(Property::analysisSessionContent);
    // The session holds its new value now. Only a change of what the files keep is written, so a
    // pointer moving over the spectrum or a window or cutoff being dragged writes nothing until
    // the gesture commits; what is written goes once, at the end of the turn, with the last state.
    if (!isInWorkspaceFile(property)) return;
    saveWorkspace();
    if (!isInRecordedFile(property)) return;
    const std::shared_ptr<OpenedRecord> record = selectedRecord();
    if (!record || !analysisSession_ || record->origin() != RecordOrigin::recorded || !record->fileURL())
        return;
    saving_->rewriteRecordedFile(record->id());
}

// ---- writing ----

void HeartRateViewModel::saveWorkspace() { saving_->saveWorkspace(); }

void HeartRateViewModel::flushPendingWrites() { saving_->flush(); }

void HeartRateViewModel::writeRecordedFile(const std::shared_ptr<OpenedRecord> &record) {
    if (!record || record->origin() != RecordOrigin::recorded || !record->fileURL()) return;
    RRFileWriteContext context = rrFileWriteContext();
    if (!record->provenance()) {
        // A record stored by an earlier version: its file still says where it came from, and that
        // is kept with the record from now on. A file that cannot be read now has nothing to keep:
        // this write gives it no date or device line, and nothing is concluded for later.
        const QUrl url = *record->fileURL();
        const bool accessStarted = bookmarks_->startAccess(url);
        const RecordFileText read = readRecordFile(url.isLocalFile() ? url.toLocalFile() : QString());
        if (accessStarted) bookmarks_->stopAccess(url);
        context.provenance = RecordingProvenance{};
        if (!read.problem) {
            record->setProvenance(parseRRText(read.text).provenance);
            saving_->noteWorkspaceChanged();
        }
    }
    rythmora::rewriteRecordedFile(record.get(), context);
}

PersistedWorkspaceState HeartRateViewModel::persistedState() const {
    PersistedWorkspaceState state;
    for (const std::shared_ptr<OpenedRecord> &record : openedRecords_)
        state.records.append(record->snapshot());
    state.selectedRecordID = selectedRecordID_;
    state.sortOption = sortOption_;
    state.sortAscending = sortAscending_;
    return state;
}

RRFileWriteContext HeartRateViewModel::rrFileWriteContext() const {
    RRFileWriteContext context;
    const StrapAcquisitionState &strap = coordinator_->state();
    if (strap.connectedStrap) context.connectedStrapName = strap.connectedStrap->name;
    context.bookmarks = bookmarks_.get();
    return context;
}

void HeartRateViewModel::rewriteRecordedFile() {
    const std::shared_ptr<OpenedRecord> record = selectedRecord();
    if (!record || !analysisSession_) return;
    writeRecordedFile(record);
    // A provenance read just now is stored with the record.
    saving_->scheduleIfDue();
}

} // namespace rythmora
