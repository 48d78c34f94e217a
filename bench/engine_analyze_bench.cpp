#include "hrv_core.h"
#include "steps.h"
#include "synthetic_rr.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// The synthetic rhythm with the faults of a real strap recording: ectopic pairs (premature beat
// and compensatory pause), missed beats (two intervals fused), extra beats (one interval cut in
// two) and now and then a long dropout.
std::vector<double> recording_with_artifacts(double seconds) {
    const std::vector<double> clean = synthetic_rr_series(seconds, 3);
    std::vector<double> rr;
    rr.reserve(clean.size() + clean.size() / 50);
    uint32_t state = 11;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t roll = (state >> 8) % 1000;
        if (roll < 15 && i + 1 < clean.size()) { // ectopic pair
            rr.push_back(clean[i] * 0.7);
            rr.push_back(clean[i + 1] + clean[i] * 0.3);
            ++i;
        } else if (roll < 20 && i + 1 < clean.size()) { // missed beat
            rr.push_back(clean[i] + clean[i + 1]);
            ++i;
        } else if (roll < 25) { // extra beat
            rr.push_back(clean[i] * 0.45);
            rr.push_back(clean[i] * 0.55);
        } else if (roll < 26 && i + 4 < clean.size()) { // dropout of several beats
            rr.push_back(clean[i] + clean[i + 1] + clean[i + 2] + clean[i + 3]);
            i += 3;
        } else {
            rr.push_back(clean[i]);
        }
    }
    return rr;
}

hrv_core_analysis_input input_for(const std::vector<double> &rr, int32_t level) {
    hrv_core_analysis_input in{};
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    in.correction_level = level;
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    return in;
}

// The whole analysis at the automatic level (argument: seconds of recording).
void BM_AnalyzeAutomatic(benchmark::State &state) {
    const std::vector<double> rr = recording_with_artifacts(static_cast<double>(state.range(0)));
    const hrv_core_analysis_input in = input_for(rr, HRV_CORE_LEVEL_AUTOMATIC);
    for (auto _ : state) {
        hrv_core_analysis_result r{};
        if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(r.beats);
        hrv_core_free(&r);
    }
    state.counters["beats"] = static_cast<double>(rr.size());
}
BENCHMARK(BM_AnalyzeAutomatic)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

void BM_AnalyzeMedium(benchmark::State &state) {
    const std::vector<double> rr = recording_with_artifacts(static_cast<double>(state.range(0)));
    const hrv_core_analysis_input in = input_for(rr, HRV_CORE_LEVEL_MEDIUM);
    for (auto _ : state) {
        hrv_core_analysis_result r{};
        if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(r.beats);
        hrv_core_free(&r);
    }
}
BENCHMARK(BM_AnalyzeMedium)->Arg(300)->Arg(86400)->Unit(benchmark::kMillisecond);

// The steps of this file's concern on their own: correction at the automatic level and the
// diagnostics (which classify at the medium level).
void BM_CorrectAutomatic(benchmark::State &state) {
    const std::vector<double> rr = recording_with_artifacts(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        hrv::CorrectionResult c = hrv::correct_artifacts(rr.data(), rr.size(), HRV_CORE_LEVEL_AUTOMATIC);
        benchmark::DoNotOptimize(c.beats.data());
    }
}
BENCHMARK(BM_CorrectAutomatic)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

void BM_SignalDiagnostics(benchmark::State &state) {
    const std::vector<double> rr = recording_with_artifacts(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        hrv_core_signal_diagnostics d = hrv::signal_diagnostics(rr.data(), rr.size());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_SignalDiagnostics)->Arg(300)->Arg(86400)->Unit(benchmark::kMillisecond);

} // namespace
