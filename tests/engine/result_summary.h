// A few figures that together touch every numeric field of an analysis result: the scalars as they
// are, the arrays through sums (weighted by position, so that a shifted value shows). Used to hold
// the analysis to figures recorded from an earlier build within a relative tolerance.
#pragma once

#include "hrv_core.h"

#include <cstddef>

namespace result_summary {

// Must equal the number of values listed in the initializer at the end of summarize(), which is
// 32. Fewer values would leave the remaining figures zero, and more would not compile.
constexpr std::size_t kFigures = 32;

struct Summary {
    double figure[kFigures];
};

inline Summary summarize(const hrv_core_analysis_result &r) {
    double beats_corrected = 0, beats_raw = 0, beats_time = 0, beats_class = 0;
    for (uint64_t i = 0; i < r.beat_count; ++i) {
        // The weights cycle through 1 to 97. For example, beat 0 has weight 1, beat 96 has weight
        // 97, and beat 97 has weight 1 again. A value that moves from beat 3 to beat 4 changes the
        // sum by that value, because the weights are 4 and 5.
        const double weight = 1 + static_cast<double>(i % 97);
        beats_corrected += weight * r.beats[i].corrected_rr_ms;
        beats_raw += weight * r.beats[i].raw_rr_ms;
        // Times are summed without weights.
        beats_time += r.beats[i].time_seconds;
        beats_class += weight * r.beats[i].classification;
    }
    double psd = 0, frequencies = 0;
    for (uint64_t b = 0; b < r.frequency_domain.bin_count; ++b) {
        // Bin b has weight b + 1. The frequencies are summed plainly and only enter the summary
        // added to this PSD sum.
        psd += (1 + static_cast<double>(b)) * r.frequency_domain.psd[b];
        frequencies += r.frequency_domain.frequencies_hz[b];
    }
    double segments = 0;
    // The last beat counts twice, so swapping the ends changes the figure. For example, first 3
    // and last 10 give 23, while 10 and 3 give 16.
    for (uint64_t s = 0; s < r.segment_count; ++s)
        segments += static_cast<double>(r.segments[s].first_beat) +
                    2.0 * static_cast<double>(r.segments[s].last_beat);
    double slices = 0;
    for (uint64_t s = 0; s < r.band_slice_count; ++s)
        for (uint64_t k = 0; k < r.band_slices[s].count; ++k)
            slices += (1 + static_cast<double>(k)) * r.band_slices[s].psd[k];
    const hrv_core_time_domain &t = r.time_domain;
    const hrv_core_frequency_domain &f = r.frequency_domain;
    const hrv_core_signal_diagnostics &d = r.diagnostics;
    // Each value's place in this list is its index in figure[]. Inserting or reordering values
    // shifts every later index.
    return Summary{{static_cast<double>(r.beat_count),
                    beats_corrected,
                    beats_raw,
                    beats_time,
                    beats_class,
                    static_cast<double>(r.artifact_count),
                    r.artifact_percentage,
                    segments,
                    t.mean_rr_ms,
                    t.mean_hr_bpm,
                    t.sdnn_ms,
                    t.rmssd_ms,
                    t.pnn50_percent,
                    static_cast<double>(t.nn50),
                    f.vlf_power,
                    f.lf_power,
                    f.hf_power,
                    f.vhf_power,
                    f.total_power,
                    f.lf_hf_ratio,
                    f.lf_nu,
                    f.hf_nu,
                    f.lf_peak_hz,
                    f.hf_peak_hz,
                    psd + frequencies,
                    slices,
                    r.y_axis_lower_ms,
                    r.y_axis_upper_ms,
                    r.total_duration_seconds,
                    static_cast<double>(d.artifact_beats),
                    d.max_interval_ms,
                    static_cast<double>(d.suggested_level)}};
}

} // namespace result_summary
