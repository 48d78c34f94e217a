// Live data from the strap, the recording controls and the markers of the live view.
#include "workspace/heart_rate_view_model.h"

namespace rythmora {

// ---- measurements ----

void HeartRateViewModel::handleMeasurement(const QList<double> &rrIntervals) {
    // A displayed record freezes the live view; the recording still gets every beat.
    live_.takeIntervals(rrIntervals, analysisSession_ != nullptr);

    // The strap that recorded names the file, also when the recording ends by its disconnection.
    if (recordingCoordinator_->state().isRecording()) {
        if (const auto &strap = coordinator_->state().connectedStrap)
            live_.setRecordingStrapName(strap->name);
    }
    recordingCoordinator_->record(rrIntervals);
}

// ---- recording controls ----

void HeartRateViewModel::clearAlerts() {
    setRecordingAlert(std::nullopt);
    recordingCoordinator_->clearSaveAlert();
}

bool HeartRateViewModel::isRecordingUnderWay() const {
    // The coordinator knows at once; this view model learns of a start or an end one turn later,
    // and a completion still to be taken in needs the markers, samples and intervals it left.
    return live_.isRecording() || recordingCoordinator_->state().isRecording();
}

void HeartRateViewModel::startRecording(std::optional<int> durationMinutes) {
    startRecordingFor(durationMinutes.value_or(live_.recordingDurationMinutes()));
}

void HeartRateViewModel::startOpenEndedRecording() { startRecordingFor(std::nullopt); }

void HeartRateViewModel::startRecordingFor(std::optional<int> durationMinutes) {
    if (isRecordingUnderWay()) return;
    clearAlerts();
    select(std::nullopt);
    live_.clearSamples();
    live_.setLiveMarkers({});
    live_.clearRecordingMarkers();
    live_.setIsMarkerPlacementArmed(false);
    const auto &strap = coordinator_->state().connectedStrap;
    live_.setRecordingStrapName(strap ? std::optional<QString>(strap->name) : std::nullopt);
    // The live history goes on scrolling across the start.
    recordingCoordinator_->start(durationMinutes, live_.recordingFolderURL());
}

void HeartRateViewModel::startNewAcquisition() {
    select(std::nullopt);
    live_.clearLiveView();
    // What a running recording collected belongs to its file, not to the live view.
    if (isRecordingUnderWay()) return;
    live_.clearRecordingMarkers();
    live_.clearSamples();
}

// ---- markers ----

std::optional<ChronogramMarker> HeartRateViewModel::addMarkerAtCurrentTime(const QString &label) {
    if (analysisSession_) return std::nullopt;
    const qsizetype recorded = recordingCoordinator_->recordedIntervalsMs().size();
    const ChronogramMarker marker{
        QUuid::createUuid(), live_.cumulativeTimeSeconds(),
        live_.isRecording() && recorded > 0 ? std::optional<int64_t>(recorded - 1) : std::nullopt, label};
    live_.appendMarker(marker);
    return marker;
}

std::optional<ChronogramMarker> HeartRateViewModel::addMarker(double atSeconds, const QString &label) {
    if (analysisSession_) return std::nullopt;
    const ChronogramMarker marker{QUuid::createUuid(), atSeconds, beatIndex(atSeconds), label};
    live_.appendMarker(marker);
    return marker;
}

std::optional<int64_t> HeartRateViewModel::beatIndex(double atLiveSeconds) const {
    return live_.beatIndex(atLiveSeconds, recordingCoordinator_->recordedIntervalsMs());
}

void HeartRateViewModel::renameMarker(const QUuid &id, const QString &label) {
    const QString trimmed = label.trimmed();
    if (analysisSession_) {
        analysisSession_->updateMarkerLabel(id, trimmed);
        return;
    }
    live_.renameMarker(id, trimmed);
}

void HeartRateViewModel::removeMarker(const QUuid &id) {
    if (analysisSession_) {
        analysisSession_->removeMarker(id);
        return;
    }
    live_.removeMarker(id);
}

} // namespace rythmora
