// Deterministic synthetic R-R series: a slow drift, LF and HF modulation and a little noise.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

inline std::vector<double> synthetic_rr_series(double seconds, uint32_t seed = 1) {
    std::vector<double> rr;
    double t = 0;
    uint32_t state = seed;
    while (t < seconds) {
        state = state * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 20.0;
        const double value = 850 + 60 * std::sin(2 * M_PI * t / 3600) + 35 * std::sin(2 * M_PI * 0.1 * t) +
                             25 * std::sin(2 * M_PI * 0.25 * t) + noise;
        rr.push_back(value);
        t += value / 1000.0;
    }
    return rr;
}
