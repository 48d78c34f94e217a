/*
 * Times the respiration-coherence call on synthetic streams: a 25 Hz accelerometer whose z axis
 * swings at 0.25 Hz, R-R intervals from synthetic_rr_series, and optionally a 130 Hz ECG with one
 * R spike per interval. All streams count time from kOriginNs. run builds them once before the
 * timed loop, so only hrv_core_respiration_coherence and its free are measured. A run stops with
 * an error when the call fails or reports no coherence.
 */
#include "hrv_core.h"
#include "synthetic_rr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Nanosecond origin shared by every stream; the product, 7.5e17, fits in uint64_t.
constexpr uint64_t kOriginNs = 750000000ull * 1000000000ull;

// Chest movement at 0.25 Hz, the HF breathing of synthetic_rr_series, with a little noise per axis.
std::vector<hrv_core_acc_sample> accelerometer(double seconds) {
    std::vector<hrv_core_acc_sample> acc(static_cast<std::size_t>(seconds * 25));
    uint32_t state = 9;
    auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        // The top byte of the state modulo 5 gives noise of 0 to 4 counts.
        return static_cast<int16_t>((state >> 24) % 5);
    };
    for (std::size_t i = 0; i < acc.size(); ++i) {
        const double t = static_cast<double>(i) / 25;
        // 40,000,000 ns per sample matches the 25 Hz step used for t.
        acc[i].timestamp_ns = kOriginNs + i * 40000000ull;
        acc[i].x = noise();
        acc[i].y = static_cast<int16_t>(-200 + noise());
        // The 30-count sine is the breathing signal; at t = 1 s, sin(π/2) gives z = 1030 plus
        // noise.
        acc[i].z = static_cast<int16_t>(1000 + std::lround(30 * std::sin(2 * M_PI * 0.25 * t)) + noise());
    }
    return acc;
}

// A plain ECG at 130 Hz: one tall R wave per interval of the series.
std::vector<hrv_core_ecg_sample> ecg(const std::vector<double> &rr, double seconds) {
    std::vector<hrv_core_ecg_sample> out(static_cast<std::size_t>(seconds * 130));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].timestamp_ns =
            kOriginNs + static_cast<uint64_t>(std::llround(static_cast<double>(i) * 1e9 / 130));
    double t = 0.2;
    for (double v : rr) {
        t += v / 1000;
        const std::size_t p = static_cast<std::size_t>(std::lround(t * 130));
        // Stops before writing past the end, since the trough two samples after the peak must also
        // fit.
        if (p + 2 >= out.size()) break;
        // R height swings from 800 to 1200 with the 0.25 Hz breathing; a beat at t = 1.0 s lands
        // on sample 130.
        out[p].microvolts = static_cast<int32_t>(1000 + 200 * std::sin(2 * M_PI * 0.25 * t));
        out[p + 2].microvolts = -150;
    }
    return out;
}

void run(benchmark::State &state, bool with_ecg) {
    const double seconds = static_cast<double>(state.range(0));
    const std::vector<double> rr = synthetic_rr_series(seconds - 2);
    const std::vector<hrv_core_acc_sample> acc = accelerometer(seconds);
    const std::vector<hrv_core_ecg_sample> ecg_samples =
        with_ecg ? ecg(rr, seconds) : std::vector<hrv_core_ecg_sample>{};
    hrv_core_coherence_input in{};
    in.acc_samples = acc.data();
    in.acc_count = acc.size();
    // An empty ECG is passed as a null pointer with a count of zero.
    in.ecg_samples = ecg_samples.empty() ? nullptr : ecg_samples.data();
    in.ecg_count = ecg_samples.size();
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    // Uses the same 0.2 s offset as the first beat placed by ecg.
    in.start_seconds = static_cast<double>(kOriginNs) * 1e-9 + 0.2;
    in.sample_rate_hz = 4;
    for (auto _ : state) {
        hrv_core_coherence_result r{};
        // A result without coherence also counts as failure, and break ends the run at once.
        if (hrv_core_respiration_coherence(&in, &r) != HRV_CORE_OK || !r.has_coherence) {
            state.SkipWithError("no coherence");
            break;
        }
        benchmark::DoNotOptimize(r.coherence_lf);
        hrv_core_respiration_coherence_free(&r);
    }
    state.counters["acc_samples"] = static_cast<double>(acc.size());
    state.counters["ecg_samples"] = static_cast<double>(ecg_samples.size());
}

} // namespace

// The application's call: a recording's accelerometer and R-R at a 4 Hz grid (target: 10 min < 20 ms).
static void BM_CoherenceAccelerometer(benchmark::State &state) { run(state, false); }
BENCHMARK(BM_CoherenceAccelerometer)->Arg(300)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

// Both streams captured: the ECG-derived extraction runs as well.
static void BM_CoherenceAccelerometerAndEcg(benchmark::State &state) { run(state, true); }
BENCHMARK(BM_CoherenceAccelerometerAndEcg)->Arg(600)->Unit(benchmark::kMillisecond);
