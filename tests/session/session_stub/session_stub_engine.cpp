/*
 * Implements the engine's C entry points over one shared Control record. Each analysis first
 * records its input, a copy of the intervals and the five texts there. It then either returns the
 * configured failure status or fills a result that echoes the input, with fixed axis values, an
 * optional fixed spectrum and a duration taken from Control or from the sum of the intervals.
 * Normative bounds come from referenceLower and are refused for the brackets listed in Control,
 * and the breathing entry points always refuse. Results from analyze are released with
 * hrv_core_free, and reset() restores the defaults between tests.
 */
#include "session_stub_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace session_stub {

// A function-local static: one Control for the whole process, created on first use and shared by
// every entry point below.
Control &control() {
    static Control c;
    return c;
}

// Assigning a default-built Control zeroes analyzeCalls, empties the refused brackets and last
// texts, switches the failure status back to OK and sets the duration back to NaN.
void reset() { control() = Control{}; }

// Examples: bracket 1, man: 10 × 2 = 20; bracket 4, woman: 10 × 5 × 2 = 100.
double referenceLower(int32_t bracketCode, bool female) {
    return 10.0 * (bracketCode + 1) * (female ? 2 : 1);
}

} // namespace session_stub

using session_stub::control;

extern "C" {

hrv_core_status hrv_core_analyze(const hrv_core_analysis_input *input, hrv_core_analysis_result *result) {
    auto &c = control();
    ++c.analyzeCalls;
    // Recorded before the status check, so a failing run still shows what reached the engine. The
    // struct copy keeps the caller's pointers, so the interval values are copied into
    // lastIntervals, which outlives the caller's buffer.
    c.lastInput = *input;
    c.lastIntervals.assign(input->rr_ms, input->rr_ms + input->rr_count);
    // Same order as lastTexts: reason, mean HR, RMSSD, SDNN, HF power.
    const char *texts[5] = {input->hf_unavailable_reason, input->mean_hr_name, input->rmssd_name,
                            input->sdnn_name, input->hf_power_name};
    for (int i = 0; i < 5; ++i)
        c.lastTexts[i] = texts[i] ? texts[i] : "<null>";
    // On failure the result is left as the caller passed it.
    if (c.analyzeStatus != HRV_CORE_OK) return c.analyzeStatus;

    // Zeroing sets every pointer to null, so hrv_core_free can free all three buffers whether or
    // not they were allocated here.
    std::memset(result, 0, sizeof *result);
    result->raw_rr_count = input->rr_count;
    // An empty series leaves raw_rr_ms null instead of calling malloc with size 0.
    if (input->rr_count > 0) {
        result->raw_rr_ms = static_cast<double *>(std::malloc(input->rr_count * sizeof(double)));
        std::memcpy(result->raw_rr_ms, input->rr_ms, input->rr_count * sizeof(double));
    }
    result->correction_level = input->correction_level;
    result->demographics = input->demographics;
    result->band_cutoffs = input->cutoffs;
    result->frequency_domain.cutoffs = input->cutoffs;
    result->y_axis_lower_ms = 500;
    result->y_axis_upper_ms = 1000;
    // Example: ten intervals of 1000 ms give 10 s. A test sets a number here to play a series that
    // correction has shortened.
    result->total_duration_seconds =
        std::isnan(c.totalDurationSeconds)
            ? std::accumulate(c.lastIntervals.begin(), c.lastIntervals.end(), 0.0) / 1000
            : c.totalDurationSeconds;
    if (c.fillSpectrum) {
        hrv_core_frequency_domain &fd = result->frequency_domain;
        // 33 bins at k/64 Hz span 0 to 0.5 Hz.
        fd.bin_count = 33;
        fd.frequencies_hz = static_cast<double *>(std::malloc(33 * sizeof(double)));
        fd.psd = static_cast<double *>(std::malloc(33 * sizeof(double)));
        for (int k = 0; k < 33; ++k) {
            fd.frequencies_hz[k] = k / 64.0;
            fd.psd[k] = k;
        }
        fd.vlf_power = 1;
        fd.lf_power = 2;
        fd.hf_power = 3;
        fd.vhf_power = 4;
        // The peaks fall exactly on bins 6 and 16.
        fd.lf_peak_hz = 6 / 64.0;
        fd.hf_peak_hz = 16 / 64.0;
    }
    // A diagnostic that tells runs over different intervals apart.
    result->diagnostics.total_beats = static_cast<int64_t>(input->rr_count);
    // 0 for an empty series, because max_element on an empty range returns end, which must not be
    // dereferenced.
    result->diagnostics.max_interval_ms =
        c.lastIntervals.empty() ? 0 : *std::max_element(c.lastIntervals.begin(), c.lastIntervals.end());
    return HRV_CORE_OK;
}

// A null result is ignored. Zeroing after freeing makes a second call on the same result free only
// null pointers.
void hrv_core_free(hrv_core_analysis_result *result) {
    if (!result) return;
    std::free(result->raw_rr_ms);
    std::free(result->frequency_domain.frequencies_hz);
    std::free(result->frequency_domain.psd);
    std::memset(result, 0, sizeof *result);
}

hrv_core_status hrv_core_normative_bounds_for(hrv_core_demographics d, double *mean_hr, double *rmssd,
                                              double *sdnn, double *hf_power) {
    // The refusal comes before any write, so the four outputs keep their earlier values.
    if (control().refusedBrackets.count(d.age_bracket)) return HRV_CORE_INVALID_ARGUMENT;
    const double lower = session_stub::referenceLower(d.age_bracket, d.is_female == 1);
    // Each pointer must reach two doubles, lower then upper, and all four metrics get the same
    // pair. Example: bracket 4, woman: 100 and 200.
    for (double *out : {mean_hr, rmssd, sdnn, hf_power}) {
        out[0] = lower;
        out[1] = 2 * lower;
    }
    return HRV_CORE_OK;
}

// The session never computes breathing results itself.
hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *,
                                             hrv_core_respiration_result *) {
    // Always fails, so nothing is allocated and nothing needs freeing.
    return HRV_CORE_INVALID_ARGUMENT;
}
// Nothing to release, because the analysis above never fills a result.
void hrv_core_respiration_free(hrv_core_respiration_result *) {}
hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *,
                                               hrv_core_coherence_result *) {
    // Always fails, like the breathing analysis.
    return HRV_CORE_INVALID_ARGUMENT;
}
// No-op, because no coherence result is ever filled.
void hrv_core_respiration_coherence_free(hrv_core_coherence_result *) {}

} // extern "C"
