// The breathing analysis behind hrv_core_respiration_analyze, in steps that can be tried alone.
// All may throw std::bad_alloc; the entry point turns that into status 2.
#pragma once

#include "../hrv_core.h"
#include "breathing.h"
#include "memory.h"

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

// Breathing rate from upward zero crossings with hysteresis, cycles per minute; 0 when not measurable.
double zero_crossing_rate_cpm(const double *times, const double *values, std::size_t n);

// Picks the source and fills the rates and quality figures; takes the chosen waveform from its extraction.
RespirationOutcome combine_extractions(bool acc_ok, AccRespiration &acc, bool ecg_ok, EcgRespiration &ecg);

RespirationOutcome analyze_respiration(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                       const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                       double duration_seconds);

} // namespace hrv
