// A stand-in engine for the session: analyses succeed with a small result that echoes the input,
// or fail with a chosen status; the reference bounds are simple numbers the tests can scale by
// hand, refused for chosen brackets.
#pragma once

#include "engine/hrv_core.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace session_stub {

struct Control {
    hrv_core_status analyzeStatus = HRV_CORE_OK;
    // Bracket codes for which hrv_core_normative_bounds_for answers status 1.
    std::set<int32_t> refusedBrackets;

    // Adds a spectrum of 33 bins at k/64 Hz with PSD k, band powers VLF 1, LF 2, HF 3, VHF 4 and
    // peaks at 0.09375 Hz (LF) and 0.25 Hz (HF).
    bool fillSpectrum = false;
    // The result's duration; NaN: the sum of the intervals.
    double totalDurationSeconds = NAN;

    int analyzeCalls = 0;
    hrv_core_analysis_input lastInput{};
    std::vector<double> lastIntervals;
    std::string lastTexts[5]; // reason, mean HR, RMSSD, SDNN, HF power
};

Control &control();
void reset();

// Every bound of a profile: lower = 10 × (bracket code + 1), doubled for a woman; upper = 2 × lower.
double referenceLower(int32_t bracketCode, bool female);

} // namespace session_stub
