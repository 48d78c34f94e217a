// The displayed record and its session, the import panel, and the (coalesced) writing of the
// workspace and of the displayed recorded file.
#include "workspace/heart_rate_view_model.h"

#include "acquisition/strap_acquisition_coordinator.h"
#include "model/text_format.h"
#include "platform/bookmark_service.h"
#include "platform/file_chooser.h"
#include "workspace/record_file_reading.h"
#include "workspace/workspace_storage.h"

#include <QPointer>

#include <utility>

namespace rythmora {

// ---- the displayed record ----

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

// ---- import ----

void HeartRateViewModel::presentImportPanel() {
    if (!fileChooser_) return;
    OpenFileRequest request;
    request.message = localizedText("Select a text file containing R-R intervals (in ms)");
    request.prompt = localizedText("Analyze this file");
    request.filters = {{localizedText("Text files"),
                        {QStringLiteral("*.txt"), QStringLiteral("*.text"), QStringLiteral("*.csv"),
                         QStringLiteral("*.tsv"), QStringLiteral("*.log")}}};
    fileChooser_->chooseFileToOpen(
        request, [self = QPointer<HeartRateViewModel>(this)](const std::optional<QString> &path) {
            if (self && path && !path->isEmpty()) self->importFile(QUrl::fromLocalFile(*path));
        });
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
    for (const std::shared_ptr<OpenedRecord> &record : records_->openedRecords())
        state.records.append(record->snapshot());
    state.selectedRecordID = records_->selectedRecordID();
    state.sortOption = records_->sortOption();
    state.sortAscending = records_->sortAscending();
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
