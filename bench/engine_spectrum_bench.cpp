/*
 * Measures the spectral stage alone and a whole analysis through the C interface, on synthetic
 * rhythms of 300, 3600 and 86400 seconds. Each benchmark builds its series and input once, before
 * the timed loop. In the full analysis every iteration makes a fresh result and frees it. Its
 * timings therefore include allocating and releasing the result but not generating the series.
 */
#include "hrv_core.h"
#include "steps.h"
#include "synthetic_rr.h"

#include <benchmark/benchmark.h>

// The whole spectrum as the pipeline runs it: resampling, detrending, Welch and the bands.
static void BM_WelchSpectrum(benchmark::State &state) {
    const auto rr = synthetic_rr_series(static_cast<double>(state.range(0)));
    const hrv::DetrendOptions options{hrv::kDetrendSmoothnessPriors, 500};
    for (auto _ : state) {
        auto spectrum = hrv::welch_psd(rr.data(), rr.size(), 4.0, options, {0.04, 0.15, 0.40});
        benchmark::DoNotOptimize(spectrum.hf_power);
    }
    state.counters["beats"] = static_cast<double>(rr.size());
}
BENCHMARK(BM_WelchSpectrum)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

// One full analysis through the C interface without artifact correction.
static void BM_AnalyzeLevelNone(benchmark::State &state) {
    const auto rr = synthetic_rr_series(static_cast<double>(state.range(0)));
    // Value-initialised, so every field not set below keeps its zero value, including
    // correction_level and the display texts.
    hrv_core_analysis_input in{};
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    for (auto _ : state) {
        hrv_core_analysis_result r{};
        if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(r.frequency_domain.hf_power);
        hrv_core_free(&r);
    }
    state.counters["beats"] = static_cast<double>(rr.size());
}
BENCHMARK(BM_AnalyzeLevelNone)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);
