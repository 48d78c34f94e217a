// The breathing analysis behind hrv_core_respiration_analyze, in steps that can be tried alone.
// All may throw std::bad_alloc; the entry point turns that into HRV_CORE_ALLOCATION_FAILED.
#pragma once

#include "../hrv_core.h"
#include "memory.h"
#include "respiration_extraction.h"

#include <cstddef>
#include <cstdint>

namespace hrv {

struct RespirationOutcome {
    int32_t method = HRV_CORE_RESPIRATION_NONE;
    double rate_hz = 0;
    double rate_cpm = 0;
    double amplitude = 0;
    bool slow_breathing_bias = false;
    bool apnea = false;
    bool sigh = false;
    Vec<double> times;
    Vec<double> values;
    double temporal_rate_cpm = 0;
    double spectral_temporal_delta_cpm = -1;
    int32_t selected_axis = -1;
    double peak_power = 0;
    double peak_prominence = 0;
    double band_power = 0;
    double snr_db = 0;
    double analyzed_seconds = 0;
    bool truncated = false;
};

// Timestamps (ns) a sample must lie within to be analysed, both ends included.
struct SampleWindow {
    uint64_t start = 0;
    uint64_t end = UINT64_MAX;
};
SampleWindow respiration_window(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                double duration_seconds);

// A counted run of samples that the analysis only reads.
template <class T> struct SampleSpan {
    const T *data = nullptr;
    std::size_t size = 0;
    bool empty() const { return size == 0; }
    const T &front() const { return data[0]; }
    const T &back() const { return data[size - 1]; }
};

// The samples within the window: the caller's own array when every sample is, else a copy of
// those that are, held in `kept`.
template <class Sample>
SampleSpan<Sample> samples_within(const Sample *samples, std::size_t n, const SampleWindow &w,
                                  Vec<Sample> &kept) {
    auto inside = [&w](const Sample &s) { return s.timestamp_ns >= w.start && s.timestamp_ns <= w.end; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += inside(samples[i]);
    if (count == n) return {samples, n};
    kept.clear();
    kept.reserve(count);
    for (std::size_t i = 0; i < n; ++i)
        if (inside(samples[i])) kept.push_back(samples[i]);
    return {kept.data(), kept.size()};
}

// Breathing rate from upward zero crossings with hysteresis, cycles per minute; 0 when not measurable.
double zero_crossing_rate_cpm(const double *times, const double *values, std::size_t n);

// Picks the source and fills the rates and quality figures; takes the chosen waveform from its extraction.
RespirationOutcome combine_extractions(bool acc_ok, AccRespiration &acc, bool ecg_ok, EcgRespiration &ecg);

RespirationOutcome analyze_respiration(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                       const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                       double duration_seconds);

} // namespace hrv
