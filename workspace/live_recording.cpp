/*
 * Keeps the live chart and the running recording for the window, every setter storing and emitting
 * through publish. takeIntervals advances a time axis by each positive interval and drops history
 * points and live markers older than the 45-second window. Markers placed while recording are
 * copied to a second list that renames and removals keep in step, and beatIndex maps a live time
 * onto the recorded intervals from the newest beat back. Samples are kept only while recording,
 * and preferences changed meanwhile are only flagged.
 */
#include "workspace/live_recording.h"

#include "model/numeric.h"

#include <algorithm>
#include <utility>

namespace rythmora {

// The starting folder and length are stored without publish, so construction emits no changed().
LiveRecording::LiveRecording(QUrl recordingFolderURL, int recordingDurationMinutes, QObject *parent)
    : QObject(parent), recordingFolderURL_(std::move(recordingFolderURL)),
      recordingDurationMinutes_(recordingDurationMinutes) {}

template <typename T> void LiveRecording::publish(T &field, T value, ViewModelProperty property) {
    field = std::move(value);
    emit changed(property);
}

void LiveRecording::setRRHistory(const QList<RRPoint> &history) {
    publish(rrHistory_, history, ViewModelProperty::rrHistory);
}
void LiveRecording::setInstantaneousBPM(int bpm) {
    publish(instantaneousBPM_, bpm, ViewModelProperty::instantaneousBPM);
}
void LiveRecording::setLiveMarkers(const QList<ChronogramMarker> &markers) {
    publish(liveMarkers_, markers, ViewModelProperty::liveMarkers);
}
void LiveRecording::setIsMarkerPlacementArmed(bool armed) {
    publish(isMarkerPlacementArmed_, armed, ViewModelProperty::isMarkerPlacementArmed);
}
void LiveRecording::setRecordingFolderURL(const QUrl &folder) {
    publish(recordingFolderURL_, folder, ViewModelProperty::recordingFolderURL);
}
void LiveRecording::setRecordingDurationMinutes(int minutes) {
    publish(recordingDurationMinutes_, minutes, ViewModelProperty::recordingDurationMinutes);
}
void LiveRecording::setIsRecording(bool recording) {
    publish(isRecording_, recording, ViewModelProperty::isRecording);
}
void LiveRecording::setRemainingSeconds(const std::optional<int64_t> &seconds) {
    publish(remainingSeconds_, seconds, ViewModelProperty::remainingSeconds);
}
void LiveRecording::setElapsedSeconds(int64_t seconds) {
    publish(elapsedSeconds_, seconds, ViewModelProperty::elapsedSeconds);
}

// ---- the live view ----

void LiveRecording::takeIntervals(const QList<double> &rrIntervals, bool frozen) {
    // The rate comes from the last interval only, e.g. 800 ms gives 60000 / 800 = 75 bpm; a last
    // value of zero or less leaves the rate as it was. A frozen view still updates the rate but
    // not the axis, history or markers.
    if (!rrIntervals.isEmpty() && rrIntervals.last() > 0)
        setInstantaneousBPM(clampedInt(60000 / rrIntervals.last()));
    if (frozen) return;
    for (double interval : rrIntervals) {
        // The negated test skips NaN too. Each kept interval republishes the whole history.
        if (!(interval > 0)) continue;
        cumulativeTimeSeconds_ += interval / 1000;
        QList<RRPoint> history = rrHistory_;
        history.append(RRPoint{QUuid::createUuid(), cumulativeTimeSeconds_, interval});
        setRRHistory(history);
    }
    // The trim runs even when no interval was kept; with the axis at 100 s, points and markers
    // before 55 s leave.
    const double cutoff = cumulativeTimeSeconds_ - chartWindowSeconds;
    QList<RRPoint> history = rrHistory_;
    history.removeIf([cutoff](const RRPoint &point) { return point.time < cutoff; });
    setRRHistory(history);
    QList<ChronogramMarker> markers = liveMarkers_;
    markers.removeIf([cutoff](const ChronogramMarker &marker) { return marker.timeSeconds < cutoff; });
    setLiveMarkers(markers);
}

void LiveRecording::clearLiveView() {
    setRRHistory({});
    cumulativeTimeSeconds_ = 0;
    setLiveMarkers({});
    setIsMarkerPlacementArmed(false);
}

// ---- markers ----

void LiveRecording::appendMarker(const ChronogramMarker &marker) {
    QList<ChronogramMarker> markers = liveMarkers_;
    markers.append(marker);
    setLiveMarkers(markers);
    if (isRecording_) recordingMarkers_.append(marker);
}

void LiveRecording::renameMarker(const QUuid &id, const QString &label) {
    const auto byID = [&id](const ChronogramMarker &marker) { return marker.id == id; };
    const auto live = std::find_if(liveMarkers_.cbegin(), liveMarkers_.cend(), byID);
    if (live != liveMarkers_.cend()) {
        QList<ChronogramMarker> markers = liveMarkers_;
        // The live list is copied so the rename is published; the recording list below is edited
        // in place and not published.
        markers[live - liveMarkers_.cbegin()].label = label;
        setLiveMarkers(markers);
    }
    const auto recording = std::find_if(recordingMarkers_.begin(), recordingMarkers_.end(), byID);
    if (recording != recordingMarkers_.end()) recording->label = label;
}

void LiveRecording::removeMarker(const QUuid &id) {
    const auto byID = [&id](const ChronogramMarker &marker) { return marker.id == id; };
    QList<ChronogramMarker> markers = liveMarkers_;
    markers.removeIf(byID);
    setLiveMarkers(markers);
    recordingMarkers_.removeIf(byID);
}

std::optional<int64_t> LiveRecording::beatIndex(double atLiveSeconds,
                                                const QList<double> &recordedIntervalsMs) const {
    const qsizetype n = recordedIntervalsMs.size();
    if (!isRecording_ || n == 0) return std::nullopt;
    if (n == 1) return 0;
    // A time at or past the axis end is the newest beat.
    if (!(atLiveSeconds < cumulativeTimeSeconds_)) return n - 1;
    // The recording and the live axis end together, at the newest beat: walk back from there.
    double end = cumulativeTimeSeconds_; // the end of interval n - 1
    // Each step moves from the end of interval j + 1 back to the end of j. Four 1000 ms intervals,
    // axis at 50 s, live time 48.5 s: j = 2 ends at 49, too late; j = 1 ends at 48, so 1 is
    // returned. Earlier than the end of interval 1 falls through to 0.
    for (qsizetype j = n - 2; j >= 1; --j) {
        end -= recordedIntervalsMs[j + 1] / 1000;
        if (end <= atLiveSeconds) return j;
    }
    return 0;
}

// ---- what a recording collects ----

void LiveRecording::appendSamples(const QList<AccSample> &samples) {
    if (isRecording_) accSamples_.append(samples);
}

void LiveRecording::appendSamples(const QList<EcgSample> &samples) {
    if (isRecording_) ecgSamples_.append(samples);
}

void LiveRecording::clearSamples() {
    accSamples_.clear();
    ecgSamples_.clear();
}

// ---- the recording preferences ----

bool LiveRecording::takeRecordingFolderPreference(const QUrl &folder) {
    // The assignment sets the flag and returns true; the folder is not taken, and the caller
    // learns of it later through takeRecordingPreferencesChanged.
    if (isRecording_) return recordingPreferencesChangedWhileRecording_ = true;
    setRecordingFolderURL(folder);
    return false;
}

bool LiveRecording::takeRecordingDurationPreference(int minutes) {
    if (isRecording_) return recordingPreferencesChangedWhileRecording_ = true;
    setRecordingDurationMinutes(minutes);
    return false;
}

bool LiveRecording::takeRecordingPreferencesChanged() {
    // Reads and resets the flag in one step, so a change is reported once.
    return std::exchange(recordingPreferencesChangedWhileRecording_, false);
}

} // namespace rythmora
