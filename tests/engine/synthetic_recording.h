// Deterministic chest-strap recordings for the breathing tests: 25 Hz accelerometer, optional 130 Hz ECG
// and the R-R intervals of the same heartbeats, all on one clock (ns since the strap's epoch).
#pragma once

#include "hrv_core.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace synthetic {

struct Lcg {
    uint32_t state;
    // Uniform in [-0.5, 0.5).
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

struct RecordingOptions {
    double seconds = 600;
    double breathing_hz = 0.1;
    double chest_amplitude = 30; // accelerometer z swing of one breath, raw units (peak)
    double rr_swing_ms = 60;     // R-R swing driven by the same breathing (peak)
    double rr_noise_ms = 8;      // uniform, peak to peak
    double axis_noise = 3;       // accelerometer noise on every axis, peak to peak
    bool with_acc = true;
    bool with_ecg = false;
    bool independent = false; // breathing and R-R are unrelated noise
    uint32_t seed = 7;
};

// 750,000,000 s after the epoch: large timestamps, as a strap gives them.
constexpr uint64_t kOriginNs = 750000000ull * 1000000000ull;
constexpr double kOriginSeconds = 750000000.0;

struct Recording {
    std::vector<hrv_core_acc_sample> acc;
    std::vector<hrv_core_ecg_sample> ecg;
    std::vector<double> rr_ms;
    double start_seconds = 0;

    hrv_core_coherence_input input(double fs = 4, double duration_seconds = 0) const {
        hrv_core_coherence_input in{};
        in.acc_samples = acc.empty() ? nullptr : acc.data();
        in.acc_count = acc.size();
        in.ecg_samples = ecg.empty() ? nullptr : ecg.data();
        in.ecg_count = ecg.size();
        in.rr_ms = rr_ms.empty() ? nullptr : rr_ms.data();
        in.rr_count = rr_ms.size();
        in.start_seconds = start_seconds;
        in.sample_rate_hz = fs;
        in.duration_seconds = duration_seconds;
        return in;
    }
};

inline int16_t to_int16(double v) { return static_cast<int16_t>(std::lround(v)); }

inline Recording make_recording(const RecordingOptions &o) {
    Recording r;
    Lcg noise{o.seed};
    Lcg unrelated{o.seed * 7919u + 13u};
    const double w = 2 * M_PI * o.breathing_hz;

    if (o.with_acc) {
        const std::size_t n = static_cast<std::size_t>(o.seconds * 25);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) * 0.04;
            const double chest = o.independent ? 2 * o.chest_amplitude * unrelated.next()
                                               : o.chest_amplitude * std::sin(w * t);
            hrv_core_acc_sample s{};
            s.timestamp_ns = kOriginNs + static_cast<uint64_t>(i) * 40000000ull;
            s.x = to_int16(o.axis_noise * noise.next());
            s.y = to_int16(-200 + o.axis_noise * noise.next());
            s.z = to_int16(1000 + chest + o.axis_noise * noise.next());
            r.acc.push_back(s);
        }
    }

    // The first interval begins 0.2 s into the recording; each interval follows the breathing at
    // its own midpoint, a quarter breath later (the heart lags the chest).
    r.start_seconds = kOriginSeconds + 0.2;
    std::vector<double> beat_times; // end of each interval, s from the origin
    double clock = 0.2;
    while (clock < o.seconds - 1.5) {
        const double mid = clock + 0.45;
        const double drive = o.independent ? 0 : o.rr_swing_ms * std::sin(w * mid - M_PI / 2);
        const double rr = 900 + drive + o.rr_noise_ms * noise.next();
        r.rr_ms.push_back(rr);
        clock += rr / 1000;
        beat_times.push_back(clock);
    }

    if (o.with_ecg) {
        const std::size_t n = static_cast<std::size_t>(o.seconds * 130);
        std::vector<double> uv(n);
        for (double &v : uv)
            v = 10 * noise.next();
        // Each R wave's height follows the breathing: the chest moves the electrodes.
        for (double t : beat_times) {
            const std::size_t p = static_cast<std::size_t>(std::lround(t * 130));
            if (p < 1 || p + 2 >= n) continue;
            const double height = 1000 + 250 * std::sin(w * t);
            uv[p - 1] += 0.35 * height;
            uv[p] += height;
            uv[p + 1] += 0.25 * height;
            uv[p + 2] -= 150;
        }
        for (std::size_t i = 0; i < n; ++i) {
            hrv_core_ecg_sample s{};
            s.timestamp_ns =
                kOriginNs + static_cast<uint64_t>(std::llround(static_cast<double>(i) * 1e9 / 130));
            s.microvolts = static_cast<int32_t>(std::lround(uv[i]));
            r.ecg.push_back(s);
        }
    }
    return r;
}

} // namespace synthetic
