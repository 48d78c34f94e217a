// What a completed recording becomes, as plain functions of what it captured: the intervals as
// its file holds them, the markers on the recording's own time axis, and the breathing analysis
// of the accelerometer and ECG samples.
#pragma once

#include "model/chronogram_marker.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"

#include <QList>

#include <optional>

namespace rythmora {

// Ten seconds of either stream: 25 Hz accelerometer, 130 Hz ECG.
inline constexpr qsizetype kMinimumBreathingAccSamples = 250;
inline constexpr qsizetype kMinimumBreathingEcgSamples = 1300;
// Shorter recordings are analysed over this much of the streams' end.
inline constexpr double kMinimumBreathingWindowSeconds = 30;
inline constexpr double kCoherenceResamplingHz = 4;

// What the two breathing computations are asked for.
struct BreathingAnalysisRequest {
    double durationSeconds = 0; // the window, ending where the streams end
    double startSeconds = 0;    // the first sample's time on the strap's clock: the first R-R's start

    bool operator==(const BreathingAnalysisRequest &) const = default;
};

struct BreathingResults {
    std::optional<RespirationMetrics> metrics;
    std::optional<RespirationCoherence> coherence;
};

// The intervals as the file's body holds them: rounded half away from zero to whole
// milliseconds, those without a whole-millisecond form left out, as the writer leaves them out.
QList<double> writtenIntervals(const QList<double> &intervalsMs);

// None below both sample thresholds. Otherwise the window is the intervals' total (never under
// 30 s) and the start is the first accelerometer sample's time, or the first ECG sample's
// without accelerometer samples.
std::optional<BreathingAnalysisRequest> breathingAnalysisRequest(const QList<AccSample> &acc,
                                                                 const QList<EcgSample> &ecg,
                                                                 const QList<double> &intervalsMs);

// Breathing metrics and breathing–R-R coherence through the engine; each is absent when the
// samples are too few or the engine refuses them.
BreathingResults analyseBreathing(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                  const QList<double> &intervalsMs);

// The markers placed during a recording, timed on the recording's own axis by the beat they are
// tied to (the end of interval k, by the analysis session's beat-time rule; the last beat for an
// index past the end), at 0 without one. Identifier, beat index and label are kept.
QList<ChronogramMarker> markersOnRecording(const QList<ChronogramMarker> &markers,
                                           const QList<double> &intervalsMs);

} // namespace rythmora
