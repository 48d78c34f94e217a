// A whole analysis of each day-long recording at every correction level, a new series each time
// (the last interval moved by a nanosecond per iteration, so nothing kept from an earlier call
// applies): the manual levels on a record with many ectopic beats replace thousands of beats.
#include "engine_recordings.h"
#include "hrv_core.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 0 the 24-hour recording, 1 the long-term one with many ectopic beats.
const engine_bench::Recording &dayRecording(int64_t which) {
    static const engine_bench::Recording recordings[] = {
        engine_bench::load("nsr2db_nsr001_24h.txt", 84600),
        engine_bench::load("ltdb_14046_allbeats.txt", 84600)};
    return recordings[which];
}

void BM_DayAnalysisAtLevel(benchmark::State &state) {
    const engine_bench::Recording &rec = dayRecording(state.range(0));
    std::vector<double> rr = rec.rr;
    const double last = rr.back();
    const hrv_core_analysis_input in = engine_bench::input_for(rr, static_cast<int32_t>(state.range(1)));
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
