// What a user feels on a recording: a first analysis, a cutoff-drag step, a level change, on the
// real recordings beside the checkout (5 min, 1 h, 24 h). Without them the synthetic rhythm
// of the same length stands in, and the benchmark's label says so.
#include "engine_recordings.h"
#include "hrv_core.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using engine_bench::input_for;
using engine_bench::load;
using engine_bench::Recording;

// Indexed by the benchmark argument: 0 five minutes, 1 one hour, 2 a day, 3 a day with ectopy.
const Recording &recording(int64_t which) {
    static const Recording recordings[] = {
        load("nsrdb_pyhrv_5min.txt", 300),
        load("nsrdb_pyhrv_1h.txt", 3600),
        load("nsr2db_nsr001_24h.txt", 81000),
        load("ltdb_14046_allbeats.txt", 84600),
    };
    return recordings[which];
}

bool analyze_once(const hrv_core_analysis_input &in, benchmark::State &state) {
    hrv_core_analysis_result r{};
    if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) {
        state.SkipWithError("analysis failed");
        return false;
    }
    benchmark::DoNotOptimize(r.beats);
    hrv_core_free(&r);
    return true;
}

void describe(benchmark::State &state, const Recording &rec) {
    state.SetLabel(rec.label);
    state.counters["beats"] = static_cast<double>(rec.rr.size());
}

// A new recording every time: the last interval moves by a nanosecond per iteration, so nothing
// an earlier call left behind applies. Arguments: recording, level.
void BM_FirstAnalysis(benchmark::State &state) {
    const Recording &rec = recording(state.range(0));
    std::vector<double> rr = rec.rr;
    const double last = rr.back();
    const hrv_core_analysis_input in = input_for(rr, static_cast<int32_t>(state.range(1)));
    uint64_t fresh = 0;
    for (auto _ : state) {
        rr.back() = last + 1e-6 * static_cast<double>(++fresh);
        if (!analyze_once(in, state)) break;
    }
    describe(state, rec);
}
BENCHMARK(BM_FirstAnalysis)
    ->ArgNames({"recording", "level"})
    ->ArgsProduct({{0, 1, 2, 3}, {HRV_CORE_LEVEL_NONE, HRV_CORE_LEVEL_AUTOMATIC}})
    ->Unit(benchmark::kMillisecond);

// One pointer update of a cutoff drag: the same intervals and settings, the LF/HF boundary moved.
void BM_CutoffDragStep(benchmark::State &state) {
    const Recording &rec = recording(state.range(0));
    hrv_core_analysis_input in = input_for(rec.rr, static_cast<int32_t>(state.range(1)));
    const double positions[2] = {0.17, 0.21};
    int step = 0;
    for (auto _ : state) {
        in.cutoffs.lf_hf_hz = positions[step];
        step ^= 1;
        if (!analyze_once(in, state)) break;
    }
    describe(state, rec);
}
BENCHMARK(BM_CutoffDragStep)
    ->ArgNames({"recording", "level"})
    ->ArgsProduct({{0, 2, 3}, {HRV_CORE_LEVEL_NONE, HRV_CORE_LEVEL_AUTOMATIC}})
    ->Unit(benchmark::kMillisecond);

// The user picks another correction level for a recording analysed a moment ago at medium.
// Every iteration is a recording of its own (as above), analysed first at medium, untimed.
void BM_LevelChange(benchmark::State &state) {
    const Recording &rec = recording(state.range(0));
    std::vector<double> rr = rec.rr;
    const double last = rr.back();
    const hrv_core_analysis_input before = input_for(rr, HRV_CORE_LEVEL_MEDIUM);
    const hrv_core_analysis_input after = input_for(rr, static_cast<int32_t>(state.range(1)));
    uint64_t fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rr.back() = last + 1e-6 * static_cast<double>(++fresh);
        const bool ready = analyze_once(before, state);
        state.ResumeTiming();
        if (!ready || !analyze_once(after, state)) break;
    }
    describe(state, rec);
}
BENCHMARK(BM_LevelChange)
    ->ArgNames({"recording", "level"})
    ->ArgsProduct({{2, 3}, {HRV_CORE_LEVEL_NONE, HRV_CORE_LEVEL_AUTOMATIC}})
    ->Unit(benchmark::kMillisecond);

} // namespace
