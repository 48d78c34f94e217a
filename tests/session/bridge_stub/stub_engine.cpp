/*
 * Implements the engine's C entry points for tests over one process-wide Control object, which
 * tests set up and inspect through control() and clear with reset(). Each analysis entry records
 * what it was given before it checks the configured status, so a call made to fail still shows its
 * input. On success it zeroes the result and then hands it to the matching fill callback, if one
 * is set.
 */
#include "stub_engine.h"

#include <cstring>

namespace stub_engine {

// A function-local static, built on first use and shared by every entry point, so state set by a
// test persists across calls until reset().
Control &control() {
    static Control c;
    return c;
}

// Assigning a default Control clears counters, callbacks and captured inputs and sets the status
// back to HRV_CORE_OK.
void reset() { control() = Control{}; }

} // namespace stub_engine

using stub_engine::control;

extern "C" {

hrv_core_status hrv_core_analyze(const hrv_core_analysis_input *input, hrv_core_analysis_result *result) {
    auto &c = control();
    ++c.analyzeCalls;
    // The struct copy keeps the caller's pointers, which may dangle after the call, so the
    // intervals and texts are copied out below.
    c.lastInput = *input;
    c.lastIntervals.assign(input->rr_ms, input->rr_ms + input->rr_count);
    const char *texts[5] = {input->hf_unavailable_reason, input->mean_hr_name, input->rmssd_name,
                            input->sdnn_name, input->hf_power_name};
    for (int i = 0; i < 5; ++i)
        c.lastTexts[i] = texts[i] ? texts[i] : "<null>";
    if (c.status != HRV_CORE_OK) return c.status;
    std::memset(result, 0, sizeof *result);
    if (c.fillAnalysis) c.fillAnalysis(*result);
    return HRV_CORE_OK;
}

// Test fills point at static storage, so a release only counts.
void hrv_core_free(hrv_core_analysis_result *) { ++control().freeCalls; }

hrv_core_status hrv_core_normative_bounds_for(hrv_core_demographics d, double *mean_hr, double *rmssd,
                                              double *sdnn, double *hf_power) {
    // Counts and records nothing; only the configured status applies.
    if (control().status != HRV_CORE_OK) return control().status;
    // Bounds that show which demographics arrived.
    const double base = 10.0 * d.age_bracket + (d.is_female == 1 ? 1000 : 0);
    double *out[4] = {mean_hr, rmssd, sdnn, hf_power};
    for (int i = 0; i < 4; ++i) {
        // Each output must hold two doubles. For example, age_bracket 3 and is_female 1 give base
        // 1030, so mean_hr gets {1030, 1030.5} and rmssd gets {1031, 1031.5}.
        out[i][0] = base + i;
        out[i][1] = base + i + 0.5;
    }
    return HRV_CORE_OK;
}

hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *input,
                                             hrv_core_respiration_result *result) {
    auto &c = control();
    ++c.respirationCalls;
    c.lastRespirationInput = *input;
    c.lastAcc.assign(input->acc_samples, input->acc_samples + input->acc_count);
    c.lastEcg.assign(input->ecg_samples, input->ecg_samples + input->ecg_count);
    if (c.status != HRV_CORE_OK) return c.status;
    std::memset(result, 0, sizeof *result);
    if (c.fillRespiration) c.fillRespiration(*result);
    return HRV_CORE_OK;
}

void hrv_core_respiration_free(hrv_core_respiration_result *) { ++control().respirationFreeCalls; }

hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *input,
                                               hrv_core_coherence_result *result) {
    auto &c = control();
    ++c.coherenceCalls;
    c.lastCoherenceInput = *input;
    if (c.status != HRV_CORE_OK) return c.status;
    std::memset(result, 0, sizeof *result);
    if (c.fillCoherence) c.fillCoherence(*result);
    return HRV_CORE_OK;
}

void hrv_core_respiration_coherence_free(hrv_core_coherence_result *) { ++control().coherenceFreeCalls; }

} // extern "C"
