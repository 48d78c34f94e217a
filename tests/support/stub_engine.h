// A stand-in for the analysis engine, linked instead of it: each entry records its input and
// answers the status the test chose. An analysis that succeeds gives what the test's fill writes
// (into storage the test owns) or, without a fill, a small result that echoes the input. The
// reference bounds are simple numbers a test can derive by hand, refused for chosen brackets.
#pragma once

#include "engine/hrv_core.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace stub_engine {

struct Control {
    hrv_core_status analyzeStatus = HRV_CORE_OK;
    hrv_core_status boundsStatus = HRV_CORE_OK;
    hrv_core_status respirationStatus = HRV_CORE_OK;
    hrv_core_status coherenceStatus = HRV_CORE_OK;
    // Bracket codes whose reference bounds are refused with HRV_CORE_INVALID_ARGUMENT.
    std::set<int32_t> refusedBrackets;

    std::function<void(hrv_core_analysis_result &)> fillAnalysis;
    std::function<void(hrv_core_respiration_result &)> fillRespiration;
    std::function<void(hrv_core_coherence_result &)> fillCoherence;

    // For the echoing result. fillSpectrum adds 33 bins at k/64 Hz with PSD k, band powers VLF 1,
    // LF 2, HF 3, VHF 4 and peaks at 0.09375 Hz (LF) and 0.25 Hz (HF).
    bool fillSpectrum = false;
    // The result's duration; NaN: the sum of the intervals.
    double totalDurationSeconds = NAN;

    int analyzeCalls = 0, freeCalls = 0;
    int respirationCalls = 0, respirationFreeCalls = 0;
    int coherenceCalls = 0, coherenceFreeCalls = 0;

    hrv_core_analysis_input lastInput{};
    std::vector<double> lastIntervals;
    std::string lastTexts[5]; // reason, mean HR, RMSSD, SDNN, HF power
    hrv_core_respiration_input lastRespirationInput{};
    hrv_core_coherence_input lastCoherenceInput{};
    std::vector<hrv_core_acc_sample> lastAcc;
    std::vector<hrv_core_ecg_sample> lastEcg;
};

Control &control();
void reset();

// The lower bound of the metric at `metricIndex` (mean HR, RMSSD, SDNN, HF power) for a profile:
// 10 × (bracket code + 1) × (index + 1), doubled for a woman; the upper bound is twice the lower.
// Profiles differ by the same factor for every metric.
double referenceLower(int32_t bracketCode, bool female, int metricIndex = 0);

} // namespace stub_engine
