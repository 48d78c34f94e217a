// A whole analysis of each day-long recording at every correction level, a new series each time
// (the last interval moved by a nanosecond per iteration, so nothing kept from an earlier call
// applies): the manual levels on a record with many ectopic beats replace thousands of beats.
#include "hrv_core.h"
#include "synthetic_rr.h"
#include "tests/support/recordings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct DayRecording {
    std::vector<double> rr;
    std::string label;
};

DayRecording loadDay(const char *file) {
    DayRecording r;
    r.rr = rythmora::testsupport::readRecordingIntervals(file);
    r.label = file;
    if (r.rr.size() < 2) {
        r.rr = synthetic_rr_series(84600, 5);
        r.label = "synthetic stand-in";
    }
    return r;
}

// 0 the 24-hour recording, 1 the long-term one with many ectopic beats.
const DayRecording &dayRecording(int64_t which) {
    static const DayRecording recordings[] = {loadDay("nsr2db_nsr001_24h.txt"),
                                              loadDay("ltdb_14046_allbeats.txt")};
    return recordings[which];
}

void BM_DayAnalysisAtLevel(benchmark::State &state) {
    const DayRecording &rec = dayRecording(state.range(0));
    std::vector<double> rr = rec.rr;
    const double last = rr.back();
    hrv_core_analysis_input in{};
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    in.correction_level = static_cast<int32_t>(state.range(1));
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    in.hf_unavailable_reason = "HF power is only judged with the standard bands";
    in.mean_hr_name = "Mean heart rate";
    in.rmssd_name = "RMSSD";
    in.sdnn_name = "SDNN";
    in.hf_power_name = "HF power";
    uint64_t fresh = 0;
    int64_t artifacts = 0;
    uint64_t segments = 0;
    for (auto _ : state) {
        rr.back() = last + 1e-6 * static_cast<double>(++fresh);
        hrv_core_analysis_result r{};
        if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) {
            state.SkipWithError("analysis failed");
            break;
        }
        artifacts = r.artifact_count;
        segments = r.segment_count;
        hrv_core_free(&r);
    }
    state.SetLabel(rec.label);
    state.counters["beats"] = static_cast<double>(rec.rr.size());
    state.counters["artifacts"] = static_cast<double>(artifacts);
    state.counters["artifactSegments"] = static_cast<double>(segments);
}
BENCHMARK(BM_DayAnalysisAtLevel)
    ->ArgNames({"recording", "level"})
    ->ArgsProduct({{0, 1},
                   {HRV_CORE_LEVEL_NONE, HRV_CORE_LEVEL_AUTOMATIC, HRV_CORE_LEVEL_LOW, HRV_CORE_LEVEL_MEDIUM,
                    HRV_CORE_LEVEL_STRONG, HRV_CORE_LEVEL_VERY_STRONG}})
    ->Unit(benchmark::kMillisecond);

} // namespace
