/*
 * Times resampling and detrending on their own, apart from the rest of the analysis, each on a
 * synthetic rhythm of 300, 3600 or 86400 seconds taken from the benchmark argument. Each benchmark
 * builds its series once, before the timed loop. Only the steps themselves are measured.
 */
#include "detrend.h"
#include "spline.h"
#include "synthetic_rr.h"

#include <benchmark/benchmark.h>

// Resampling at 4 Hz followed by the uniform detrending, as the spectrum does.
static void BM_ResampleAndDetrend(benchmark::State &state) {
    const auto rr = synthetic_rr_series(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        auto samples = hrv::resample_rr(rr.data(), rr.size(), 4.0);
        auto detrended = hrv::detrend_series(samples.data(), samples.size(), 500);
        benchmark::DoNotOptimize(detrended.data());
    }
    state.counters["beats"] = static_cast<double>(rr.size());
}
BENCHMARK(BM_ResampleAndDetrend)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);

// The per-beat detrending on which SDNN is measured.
static void BM_PerBeatDetrend(benchmark::State &state) {
    const auto rr = synthetic_rr_series(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        // The per-beat variant takes the beat series directly, with the same 4.0 and 500 arguments
        // the uniform path passes to its two separate calls.
        auto detrended = hrv::detrend_nonuniform_series(rr.data(), rr.size(), 4.0, 500);
        benchmark::DoNotOptimize(detrended.data());
    }
}
BENCHMARK(BM_PerBeatDetrend)->Arg(300)->Arg(3600)->Arg(86400)->Unit(benchmark::kMillisecond);
