/*
 * Turns what a completed recording captured into the values it is kept with. Intervals are rounded
 * the way the file writer stores them. Breathing analysis first builds a request from the sample
 * counts and the intervals' total, then asks the engine for metrics and coherence over that
 * window. Markers get their times from the intervals' beat times.
 */
#include "workspace/recording_completion.h"

#include "model/numeric.h"
#include "session/clinical_analysis_session.h"
#include "session/hrv_core_bridge.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace rythmora {

QList<double> writtenIntervals(const QList<double> &intervalsMs) {
    QList<double> written;
    written.reserve(intervalsMs.size());
    for (double interval : intervalsMs)
        if (const auto whole = exactRoundedInt(interval)) written.append(static_cast<double>(*whole));
    return written;
}

std::optional<BreathingAnalysisRequest> breathingAnalysisRequest(const QList<AccSample> &acc,
                                                                 const QList<EcgSample> &ecg,
                                                                 const QList<double> &intervalsMs) {
    if (acc.size() < kMinimumBreathingAccSamples && ecg.size() < kMinimumBreathingEcgSamples)
        return std::nullopt;
    double totalMs = 0;
    for (double interval : intervalsMs)
        totalMs += interval;
    BreathingAnalysisRequest request;
    // The window is the intervals' sum in seconds, raised to the minimum: 12 intervals of 1000 ms
    // give 12 s, so 30 s is requested.
    request.durationSeconds = std::max(totalMs / 1000, kMinimumBreathingWindowSeconds);
    // Past the check, at least one stream reaches its threshold, so with no accelerometer samples
    // the ECG holds at least 1300 and first() exists.
    const uint64_t firstNs = acc.isEmpty() ? ecg.first().timestampNs : acc.first().timestampNs;
    request.startSeconds = static_cast<double>(firstNs) * 1e-9;
    return request;
}

BreathingResults analyseBreathing(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                  const QList<double> &intervalsMs) {
    BreathingResults results;
    const auto request = breathingAnalysisRequest(acc, ecg, intervalsMs);
    if (!request) return results;
    // A refusal leaves that result out; the recording is complete without it.
    try {
        results.metrics = HRVCoreBridge::respirationMetrics(acc, ecg, request->durationSeconds);
    } catch (const std::exception &) {
    }
    try {
        results.coherence = HRVCoreBridge::respirationCoherence(
            acc, ecg, intervalsMs, request->startSeconds, kCoherenceResamplingHz, request->durationSeconds);
    } catch (const std::exception &) {
    }
    return results;
}

QList<ChronogramMarker> markersOnRecording(const QList<ChronogramMarker> &markers,
                                           const QList<double> &intervalsMs) {
    const QList<double> beatTimes = ClinicalAnalysisSession::beatTimes(intervalsMs);
    QList<ChronogramMarker> timed = markers;
    for (ChronogramMarker &marker : timed) {
        // A marker with no beat, a negative index, or nothing to time against is placed at 0.
        if (!marker.beatIndex || *marker.beatIndex < 0 || beatTimes.isEmpty()) {
            marker.timeSeconds = 0;
            continue;
        }
        // An index past the end is clamped to the last beat: with 5 beat times, index 9 takes
        // beatTimes[4].
        const qsizetype beat = std::min<int64_t>(*marker.beatIndex, beatTimes.size() - 1);
        marker.timeSeconds = beatTimes[beat];
    }
    return timed;
}

} // namespace rythmora
