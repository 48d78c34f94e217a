// The live view and the recording as the window follows them: the live R-R history on its own time
// axis, the heart rate, the live markers, the recording's folder, length and clock, and what a
// running recording collects for its file (its markers, the motion and ECG samples, the strap).
//
// Each published assignment, an equal value included, is stored and then announced through
// changed() naming the property. GUI thread only.
#pragma once

#include "model/chronogram_marker.h"
#include "model/respiration_metrics.h"
#include "workspace/view_model_property.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace rythmora {

// One point of the live history.
struct RRPoint {
    QUuid id;
    double time = 0;    // s on the live axis, at the end of this interval
    double valueMs = 0; // the R-R interval

    bool operator==(const RRPoint &) const = default;
};

class LiveRecording : public QObject {
    Q_OBJECT

  public:
    static constexpr double chartWindowSeconds = 45; // the live window

    LiveRecording(QUrl recordingFolderURL, int recordingDurationMinutes, QObject *parent = nullptr);

    // ---- Published ----
    const QList<RRPoint> &rrHistory() const { return rrHistory_; }
    int instantaneousBPM() const { return instantaneousBPM_; }
    const QList<ChronogramMarker> &liveMarkers() const { return liveMarkers_; }
    bool isMarkerPlacementArmed() const { return isMarkerPlacementArmed_; }
    const QUrl &recordingFolderURL() const { return recordingFolderURL_; }
    int recordingDurationMinutes() const { return recordingDurationMinutes_; }
    bool isRecording() const { return isRecording_; }
    const std::optional<int64_t> &remainingSeconds() const { return remainingSeconds_; }
    int64_t elapsedSeconds() const { return elapsedSeconds_; }

    void setRRHistory(const QList<RRPoint> &history);
    void setInstantaneousBPM(int bpm);
    void setLiveMarkers(const QList<ChronogramMarker> &markers);
    void setIsMarkerPlacementArmed(bool armed);
    void setRecordingFolderURL(const QUrl &folder);
    void setRecordingDurationMinutes(int minutes);
    void setIsRecording(bool recording);
    void setRemainingSeconds(const std::optional<int64_t> &seconds);
    void setElapsedSeconds(int64_t seconds);

    // ---- The live view ----
    // The seconds of every interval taken into the history since it was last emptied.
    double cumulativeTimeSeconds() const { return cumulativeTimeSeconds_; }
    // The intervals of one strap notification (ms): the last positive one gives the heart rate;
    // unless the view is frozen, each positive one moves the axis and joins the history, and what
    // falls out of the live window leaves it, markers included.
    void takeIntervals(const QList<double> &rrIntervals, bool frozen);
    // Empties the history, its axis and its markers, and disarms marker placement.
    void clearLiveView();

    // ---- Markers ----
    // A live marker, also kept for the recording while one runs.
    void appendMarker(const ChronogramMarker &marker);
    // On the live and the recording markers alike; a label as given (the caller trims it).
    void renameMarker(const QUuid &id, const QString &label);
    void removeMarker(const QUuid &id);
    // The recorded beat nearest before a live time, the recording ending at the newest beat of
    // the live axis; none outside a recording.
    std::optional<int64_t> beatIndex(double atLiveSeconds, const QList<double> &recordedIntervalsMs) const;

    // ---- What a recording collects ----
    const QList<ChronogramMarker> &recordingMarkers() const { return recordingMarkers_; }
    void clearRecordingMarkers() { recordingMarkers_.clear(); }
    const QList<AccSample> &accSamples() const { return accSamples_; }
    const QList<EcgSample> &ecgSamples() const { return ecgSamples_; }
    // Kept while recording only.
    void appendSamples(const QList<AccSample> &samples);
    void appendSamples(const QList<EcgSample> &samples);
    void clearSamples();
    // The strap the running (or last) recording was made with, for its file's device line.
    const std::optional<QString> &recordingStrapName() const { return recordingStrapName_; }
    void setRecordingStrapName(const std::optional<QString> &name) { recordingStrapName_ = name; }

    // ---- The recording preferences ----
    // The folder and the length given to a running recording stay as they were started: a
    // preference changed meanwhile is only noted, and true returned; otherwise it is taken now.
    bool takeRecordingFolderPreference(const QUrl &folder);
    bool takeRecordingDurationPreference(int minutes);
    // Whether a preference changed while recording; asking clears it.
    bool takeRecordingPreferencesChanged();

  signals:
    void changed(rythmora::ViewModelProperty property);

  private:
    template <typename T> void publish(T &field, T value, ViewModelProperty property);

    QList<RRPoint> rrHistory_;
    int instantaneousBPM_ = 0;
    QList<ChronogramMarker> liveMarkers_;
    bool isMarkerPlacementArmed_ = false;
    QUrl recordingFolderURL_;
    int recordingDurationMinutes_ = 0;
    bool isRecording_ = false;
    std::optional<int64_t> remainingSeconds_ = 0;
    int64_t elapsedSeconds_ = 0;

    double cumulativeTimeSeconds_ = 0;
    QList<ChronogramMarker> recordingMarkers_;
    QList<AccSample> accSamples_;
    QList<EcgSample> ecgSamples_;
    std::optional<QString> recordingStrapName_;
    bool recordingPreferencesChangedWhileRecording_ = false;
};

} // namespace rythmora
