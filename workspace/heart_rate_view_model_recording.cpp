// The recording coordinator's states as the window follows them, and the completion of a
// recording into an annotated file and a displayed record.
#include "workspace/heart_rate_view_model.h"

#include "platform/bookmark_service.h"
#include "preferences/preferences_store.h"
#include "workspace/recording_completion.h"

namespace rythmora {

void HeartRateViewModel::handleRecordingState(const RecordingSessionState &state) {
    setIsRecording(state.isRecording());
    live_.setRemainingSeconds(state.remainingSeconds());
    live_.setElapsedSeconds(state.elapsedSeconds());
    // The live view stays in front while a recording runs.
    if (state.isRecording() && selectedRecordID()) select(std::nullopt);
    if (const auto *completed = state.as<RecordingSessionState::Completed>()) completeRecording(*completed);
}

void HeartRateViewModel::takeInRecordingStateNow() {
    recordingStatesTakenIn_ = recordingStatesAnnounced_;
    handleRecordingState(recordingCoordinator_->state());
}

void HeartRateViewModel::stopAndSaveRecordingNow() {
    if (!isRecordingUnderWay()) return;
    // Writes the bare file and announces its completion, which is taken in here rather than on
    // the next turn: the application may end before that turn comes.
    recordingCoordinator_->stopEarly();
    takeInRecordingStateNow();
}

void HeartRateViewModel::discardRecordingNow() {
    if (!isRecordingUnderWay()) return;
    if (recordingCoordinator_->state().isRecording()) recordingCoordinator_->cancel();
    takeInRecordingStateNow();
}

QList<ChronogramMarker> HeartRateViewModel::savedMarkers() const {
    if (live_.recordingMarkers().isEmpty()) return {};
    // Timed by the intervals as written, so that the markers sit on the record's own beats.
    return markersOnRecording(live_.recordingMarkers(),
                              writtenIntervals(recordingCoordinator_->recordedIntervalsMs()));
}

void HeartRateViewModel::completeRecording(const RecordingSessionState::Completed &completed) {
    const QUrl &fileURL = completed.fileURL;
    // The record holds exactly what its file holds, so that reading the file back finds nothing
    // to change.
    const QList<double> intervals = writtenIntervals(completed.intervals);

    const std::optional<QByteArray> bookmark = bookmarks_->createBookmark(fileURL);
    const BreathingResults breathing = analyseBreathing(live_.accSamples(), live_.ecgSamples(), intervals);
    live_.clearSamples();

    const DemographicProfile profile(QUuid::createUuid(), preferences_.defaultAgeBracket(),
                                     preferences_.defaultBiologicalSex());
    const ConfoundingFactors factors = ClinicalAnalysisSession::defaultConfoundingFactors();
    QList<ChronogramMarker> markers = savedMarkers();
    // In the order the record's session keeps them, so that the file lists them the same way.
    std::stable_sort(
        markers.begin(), markers.end(),
        [](const ChronogramMarker &a, const ChronogramMarker &b) { return a.timeSeconds < b.timeSeconds; });

    // The file's provenance, written now and kept by every later rewrite: the moment of completion
    // and the strap that recorded.
    const QDateTime now = currentTime();
    std::optional<QString> strapName = live_.recordingStrapName();
    if (!strapName && coordinator_->state().connectedStrap)
        strapName = coordinator_->state().connectedStrap->name;
    const RecordingProvenance provenance = provenanceOfRecording(now, strapName);
    RRFileWriteContext context = rrFileWriteContext();
    context.provenance = provenance;
    // A failed write leaves the bare file; the record is made all the same, and a later rewrite
    // still writes these lines.
    writeRRFile(fileURL, breathing.metrics, breathing.coherence, profile, factors, markers, intervals,
                context);

    const QString displayName = fileURL.fileName();

    std::shared_ptr<OpenedRecord> existing;
    for (const std::shared_ptr<OpenedRecord> &record : openedRecords()) {
        if (recordMatchesFile(*record, fileURL, displayName, intervals)) {
            existing = record;
            break;
        }
    }
    if (existing) {
        // Its file now holds these lines (a record of the same name elsewhere keeps its own).
        if (existing->fileURL() == fileURL) {
            existing->setProvenance(provenance);
            saveWorkspace();
        }
        select(existing->id());
    } else {
        OpenedRecord::Contents contents;
        contents.id = QUuid::createUuid();
        contents.displayName = displayName;
        contents.origin = RecordOrigin::recorded;
        contents.intervals = intervals;
        contents.initialFilterLevel = preferences_.defaultFilterLevel();
        contents.initialProfile = profile;
        contents.initialConfoundingFactors = factors;
        contents.initialCutoffs = FrequencyBandCutoffs::taskForceStandard();
        contents.initialMarkers = markers;
        contents.respirationMetrics = breathing.metrics;
        contents.respirationCoherence = breathing.coherence;
        contents.fileURL = fileURL;
        contents.bookmarkData = bookmark;
        contents.dateAdded = now;
        contents.fileCreationDate = now;
        contents.provenance = provenance;
        records_->addAndDisplay(std::make_shared<OpenedRecord>(std::move(contents), preferences_));
    }

    live_.clearRecordingMarkers();
    live_.setLiveMarkers({});
}

} // namespace rythmora
