// The recordings the engine benchmarks analyse and the input they analyse them with. A recording
// missing beside the checkout is replaced by a synthetic rhythm of about its length, and its label
// says so.
#pragma once

#include "hrv_core.h"
#include "synthetic_rr.h"
#include "tests/support/recordings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine_bench {

struct Recording {
    std::vector<double> rr;
    std::string label;
};

inline Recording load(const char *file, double synthetic_seconds) {
    Recording r;
    r.rr = rythmora::testsupport::readRecordingIntervals(file);
    r.label = file;
    if (r.rr.size() < 2) {
        r.rr = synthetic_rr_series(synthetic_seconds, 5);
        r.label = "synthetic stand-in";
    }
    return r;
}

// What the application asks for: standard bands, a man of the middle age bracket, its own texts.
inline hrv_core_analysis_input input_for(const std::vector<double> &rr, int32_t level) {
    hrv_core_analysis_input in{};
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    in.correction_level = level;
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    in.hf_unavailable_reason = "HF power is only judged with the standard bands";
    in.mean_hr_name = "Mean heart rate";
    in.rmssd_name = "RMSSD";
    in.sdnn_name = "SDNN";
    in.hf_power_name = "HF power";
    return in;
}

} // namespace engine_bench
