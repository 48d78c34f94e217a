/*
 * Implements the engine's C entry points over a process-wide Control that a test sets before a
 * call and inspects after it. Each analysing entry counts the call and copies its input before it
 * looks at the chosen status, so a refused call is recorded too. On success the result is zeroed
 * and then written by the test's fill or, for the full analysis only, by echo. Arrays that echo
 * mallocs are tracked in a set, and hrv_core_free releases only those, so arrays a fill points at
 * stay the test's.
 */
#include "tests/support/stub_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace stub_engine {

Control &control() {
    static Control c;
    return c;
}

// Replaces every field with its default, dropping fills, counters, refused brackets and recorded
// inputs.
void reset() { control() = Control{}; }

double referenceLower(int32_t bracketCode, bool female, int metricIndex) {
    // For bracket 2, a woman and RMSSD (index 1): 10 × 3 × 2 × 2 = 120, so the bounds are 120 and
    // 240.
    return 10.0 * (bracketCode + 1) * (metricIndex + 1) * (female ? 2 : 1);
}

namespace {

// Arrays of the echoing result, which the release frees; a fill's arrays are the test's own.
std::set<void *> &allocated() {
    static std::set<void *> blocks;
    return blocks;
}

template <typename T> T *allocate(std::size_t count) {
    T *block = static_cast<T *>(std::malloc(count * sizeof(T)));
    allocated().insert(block);
    return block;
}

void release(void *block) {
    // A pointer that allocate did not hand out is left alone, because erase returns 0 for it.
    if (allocated().erase(block)) std::free(block);
}

void echo(const hrv_core_analysis_input &input, hrv_core_analysis_result &result) {
    const Control &c = control();
    result.raw_rr_count = input.rr_count;
    if (input.rr_count > 0) {
        result.raw_rr_ms = allocate<double>(input.rr_count);
        std::memcpy(result.raw_rr_ms, input.rr_ms, input.rr_count * sizeof(double));
    }
    result.correction_level = input.correction_level;
    result.demographics = input.demographics;
    result.band_cutoffs = input.cutoffs;
    result.frequency_domain.cutoffs = input.cutoffs;
    result.y_axis_lower_ms = 500;
    result.y_axis_upper_ms = 1000;
    // Reads lastIntervals, so hrv_core_analyze must record them before echoing. For example,
    // intervals of 800 and 1000 ms give 1.8 s.
    result.total_duration_seconds =
        std::isnan(c.totalDurationSeconds)
            ? std::accumulate(c.lastIntervals.begin(), c.lastIntervals.end(), 0.0) / 1000
            : c.totalDurationSeconds;
    if (c.fillSpectrum) {
        hrv_core_frequency_domain &fd = result.frequency_domain;
        fd.bin_count = 33;
        fd.frequencies_hz = allocate<double>(33);
        fd.psd = allocate<double>(33);
        for (int k = 0; k < 33; ++k) {
            fd.frequencies_hz[k] = k / 64.0;
            fd.psd[k] = k;
        }
        fd.vlf_power = 1;
        fd.lf_power = 2;
        fd.hf_power = 3;
        fd.vhf_power = 4;
        fd.lf_peak_hz = 6 / 64.0;
        fd.hf_peak_hz = 16 / 64.0;
    }
    // A diagnostic that tells runs over different intervals apart.
    result.diagnostics.total_beats = static_cast<int64_t>(input.rr_count);
    // Zero when no intervals were given.
    result.diagnostics.max_interval_ms =
        c.lastIntervals.empty() ? 0 : *std::max_element(c.lastIntervals.begin(), c.lastIntervals.end());
}

} // namespace

} // namespace stub_engine

using stub_engine::control;

extern "C" {

hrv_core_status hrv_core_analyze(const hrv_core_analysis_input *input, hrv_core_analysis_result *result) {
    auto &c = control();
    ++c.analyzeCalls;
    c.lastInput = *input;
    c.lastIntervals.assign(input->rr_ms, input->rr_ms + input->rr_count);
    const char *texts[5] = {input->hf_unavailable_reason, input->mean_hr_name, input->rmssd_name,
                            input->sdnn_name, input->hf_power_name};
    for (int i = 0; i < 5; ++i)
        c.lastTexts[i] = texts[i] ? texts[i] : "<null>";
    // On a refused status the result is returned untouched, not zeroed.
    if (c.analyzeStatus != HRV_CORE_OK) return c.analyzeStatus;
    std::memset(result, 0, sizeof *result);
    if (c.fillAnalysis)
        c.fillAnalysis(*result);
    else
        stub_engine::echo(*input, *result);
    return HRV_CORE_OK;
}

void hrv_core_free(hrv_core_analysis_result *result) {
    // Counted even for a null result.
    ++control().freeCalls;
    if (!result) return;
    stub_engine::release(result->raw_rr_ms);
    stub_engine::release(result->frequency_domain.frequencies_hz);
    stub_engine::release(result->frequency_domain.psd);
}

hrv_core_status hrv_core_normative_bounds_for(hrv_core_demographics d, double *mean_hr, double *rmssd,
                                              double *sdnn, double *hf_power) {
    const auto &c = control();
    if (c.boundsStatus != HRV_CORE_OK) return c.boundsStatus;
    if (c.refusedBrackets.count(d.age_bracket)) return HRV_CORE_INVALID_ARGUMENT;
    // Each output points at two doubles: index 0 gets the lower bound and index 1 the upper.
    double *out[4] = {mean_hr, rmssd, sdnn, hf_power};
    for (int i = 0; i < 4; ++i) {
        // Only is_female equal to 1 counts as a woman.
        out[i][0] = stub_engine::referenceLower(d.age_bracket, d.is_female == 1, i);
        out[i][1] = 2 * out[i][0];
    }
    return HRV_CORE_OK;
}

hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *input,
                                             hrv_core_respiration_result *result) {
    auto &c = control();
    ++c.respirationCalls;
    c.lastRespirationInput = *input;
    // Copies acc_count and ecg_count samples; a count of 0 leaves the vector empty.
    c.lastAcc.assign(input->acc_samples, input->acc_samples + input->acc_count);
    c.lastEcg.assign(input->ecg_samples, input->ecg_samples + input->ecg_count);
    if (c.respirationStatus != HRV_CORE_OK) return c.respirationStatus;
    std::memset(result, 0, sizeof *result);
    // Without a fill, the result stays all zero.
    if (c.fillRespiration) c.fillRespiration(*result);
    return HRV_CORE_OK;
}

// Frees nothing; it only counts the call.
void hrv_core_respiration_free(hrv_core_respiration_result *) { ++control().respirationFreeCalls; }

hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *input,
                                               hrv_core_coherence_result *result) {
    auto &c = control();
    ++c.coherenceCalls;
    c.lastCoherenceInput = *input;
    if (c.coherenceStatus != HRV_CORE_OK) return c.coherenceStatus;
    std::memset(result, 0, sizeof *result);
    if (c.fillCoherence) c.fillCoherence(*result);
    return HRV_CORE_OK;
}

void hrv_core_respiration_coherence_free(hrv_core_coherence_result *) { ++control().coherenceFreeCalls; }

} // extern "C"
