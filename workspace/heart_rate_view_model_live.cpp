// Live data from the strap, the recording controls and the markers of the live view.
#include "workspace/heart_rate_view_model.h"

#include "model/numeric.h"

#include <algorithm>

namespace rythmora {

// ---- measurements and samples ----

void HeartRateViewModel::handleMeasurement(const QList<double> &rrIntervals) {
    if (!rrIntervals.isEmpty() && rrIntervals.last() > 0)
        setInstantaneousBPM(clampedInt(60000 / rrIntervals.last()));

    // A displayed record freezes the live view; the recording still gets every beat.
    if (!analysisSession_) {
        for (double interval : rrIntervals) {
            if (!(interval > 0)) continue;
            cumulativeTimeSeconds_ += interval / 1000;
            QList<RRPoint> history = rrHistory_;
            history.append(RRPoint{QUuid::createUuid(), cumulativeTimeSeconds_, interval});
            setRRHistory(history);
        }
        const double cutoff = cumulativeTimeSeconds_ - chartWindowSeconds;
        QList<RRPoint> history = rrHistory_;
        history.removeIf([cutoff](const RRPoint &point) { return point.time < cutoff; });
        setRRHistory(history);
        QList<ChronogramMarker> markers = liveMarkers_;
        markers.removeIf([cutoff](const ChronogramMarker &marker) { return marker.timeSeconds < cutoff; });
        setLiveMarkers(markers);
    }

    // The strap that recorded names the file, also when the recording ends by its disconnection.
    if (recordingCoordinator_->state().isRecording()) {
        if (const auto &strap = coordinator_->state().connectedStrap) recordingStrapName_ = strap->name;
    }
    recordingCoordinator_->record(rrIntervals);
}

template <typename Sample>
void HeartRateViewModel::appendSamples(const QList<Sample> &samples, QList<Sample> &buffer) {
    if (isRecording_) buffer.append(samples);
}

template void HeartRateViewModel::appendSamples(const QList<AccSample> &, QList<AccSample> &);
template void HeartRateViewModel::appendSamples(const QList<EcgSample> &, QList<EcgSample> &);

// ---- recording controls ----

void HeartRateViewModel::clearAlerts() {
    setRecordingAlert(std::nullopt);
    recordingCoordinator_->clearSaveAlert();
}

bool HeartRateViewModel::isRecordingUnderWay() const {
    // The coordinator knows at once; this view model learns of a start or an end one turn later,
    // and a completion still to be taken in needs the markers, samples and intervals it left.
    return isRecording_ || recordingCoordinator_->state().isRecording();
}

void HeartRateViewModel::startRecording(std::optional<int> durationMinutes) {
    startRecordingFor(durationMinutes.value_or(recordingDurationMinutes_));
}

void HeartRateViewModel::startOpenEndedRecording() { startRecordingFor(std::nullopt); }

void HeartRateViewModel::startRecordingFor(std::optional<int> durationMinutes) {
    if (isRecordingUnderWay()) return;
    clearAlerts();
    select(std::nullopt);
    recordingAccSamples_.clear();
    recordingEcgSamples_.clear();
    setLiveMarkers({});
    recordingMarkers_.clear();
    setIsMarkerPlacementArmed(false);
    recordingStrapName_.reset();
    if (const auto &strap = coordinator_->state().connectedStrap) recordingStrapName_ = strap->name;
    // The live history goes on scrolling across the start.
    recordingCoordinator_->start(durationMinutes, recordingFolderURL_);
}

void HeartRateViewModel::startNewAcquisition() {
    select(std::nullopt);
    setRRHistory({});
    cumulativeTimeSeconds_ = 0;
    setLiveMarkers({});
    setIsMarkerPlacementArmed(false);
    // What a running recording collected belongs to its file, not to the live view.
    if (isRecordingUnderWay()) return;
    recordingMarkers_.clear();
    recordingAccSamples_.clear();
    recordingEcgSamples_.clear();
}

// ---- markers ----

void HeartRateViewModel::appendLiveMarker(const ChronogramMarker &marker) {
    QList<ChronogramMarker> markers = liveMarkers_;
    markers.append(marker);
    setLiveMarkers(markers);
    if (isRecording_) recordingMarkers_.append(marker);
}

std::optional<ChronogramMarker> HeartRateViewModel::addMarkerAtCurrentTime(const QString &label) {
    if (analysisSession_) return std::nullopt;
    const qsizetype recorded = recordingCoordinator_->recordedIntervalsMs().size();
    const ChronogramMarker marker{
        QUuid::createUuid(), cumulativeTimeSeconds_,
        isRecording_ && recorded > 0 ? std::optional<int64_t>(recorded - 1) : std::nullopt, label};
    appendLiveMarker(marker);
    return marker;
}

std::optional<ChronogramMarker> HeartRateViewModel::addMarker(double atSeconds, const QString &label) {
    if (analysisSession_) return std::nullopt;
    const ChronogramMarker marker{QUuid::createUuid(), atSeconds, beatIndex(atSeconds), label};
    appendLiveMarker(marker);
    return marker;
}

std::optional<int64_t> HeartRateViewModel::beatIndex(double atLiveSeconds) const {
    const QList<double> &recorded = recordingCoordinator_->recordedIntervalsMs();
    const qsizetype n = recorded.size();
    if (!isRecording_ || n == 0) return std::nullopt;
    if (n == 1) return 0;
    if (!(atLiveSeconds < cumulativeTimeSeconds_)) return n - 1;
    // The recording and the live axis end together, at the newest beat: walk back from there.
    double end = cumulativeTimeSeconds_; // the end of interval n - 1
    for (qsizetype j = n - 2; j >= 1; --j) {
        end -= recorded[j + 1] / 1000;
        if (end <= atLiveSeconds) return j;
    }
    return 0;
}

void HeartRateViewModel::renameMarker(const QUuid &id, const QString &label) {
    const QString trimmed = label.trimmed();
    if (analysisSession_) {
        analysisSession_->updateMarkerLabel(id, trimmed);
        return;
    }
    const auto byID = [&id](const ChronogramMarker &marker) { return marker.id == id; };
    const auto live = std::find_if(liveMarkers_.cbegin(), liveMarkers_.cend(), byID);
    if (live != liveMarkers_.cend()) {
        QList<ChronogramMarker> markers = liveMarkers_;
        markers[live - liveMarkers_.cbegin()].label = trimmed;
        setLiveMarkers(markers);
    }
    const auto recording = std::find_if(recordingMarkers_.begin(), recordingMarkers_.end(), byID);
    if (recording != recordingMarkers_.end()) recording->label = trimmed;
}

void HeartRateViewModel::removeMarker(const QUuid &id) {
    if (analysisSession_) {
        analysisSession_->removeMarker(id);
        return;
    }
    const auto byID = [&id](const ChronogramMarker &marker) { return marker.id == id; };
    QList<ChronogramMarker> markers = liveMarkers_;
    markers.removeIf(byID);
    setLiveMarkers(markers);
    recordingMarkers_.removeIf(byID);
}

} // namespace rythmora
