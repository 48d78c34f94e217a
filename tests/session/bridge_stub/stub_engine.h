// A stand-in for the analysis engine: each entry records its input, returns the chosen status
// and, on success, lets the test fill the result; releases are counted.
#pragma once

#include "engine/hrv_core.h"

#include <functional>
#include <string>
#include <vector>

namespace stub_engine {

struct Control {
    hrv_core_status status = HRV_CORE_OK;
    std::function<void(hrv_core_analysis_result &)> fillAnalysis;
    std::function<void(hrv_core_respiration_result &)> fillRespiration;
    std::function<void(hrv_core_coherence_result &)> fillCoherence;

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

} // namespace stub_engine
