// Pieces of the breathing extraction, kept apart so that each rule can be exercised on its own.
#pragma once

#include "breathing.h"
#include "memory.h"

#include <cstddef>
#include <cstdint>

namespace hrv {

// One pass through every section in turn, each from zero state.
Vec<double> filter_forward(const BandpassFilter &filter, const double *x, std::size_t n);

// Seconds since the first timestamp. Time never runs backwards here: a timestamp earlier than
// the one before it (or repeated) adds no time, instead of wrapping into an enormous gap.
template <class Sample> Vec<double> seconds_since_first(const Sample *samples, std::size_t n) {
    Vec<double> t(n);
    if (n == 0) return t;
    const uint64_t t0 = samples[0].timestamp_ns;
    uint64_t latest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t ts = samples[i].timestamp_ns;
        if (ts > t0 && ts - t0 > latest) latest = ts - t0;
        t[i] = static_cast<double>(latest) * 1e-9;
    }
    return t;
}

// Ten consecutive one-second blocks (25 values each) with a range under 4; needs 250 values.
bool detect_apnea(const double *waveform, std::size_t n);
// A value further than 2.5 sample standard deviations from the mean (ignored when the deviation is tiny).
bool detect_sigh(const double *waveform, std::size_t n);

struct RWaves {
    Vec<std::size_t> indices;
    Vec<double> amplitudes; // peak minus the following trough, µV
};
// R waves from steep slopes, at least 32 samples after the last accepted one and taller than 50 µV.
RWaves detect_r_waves(const double *microvolts, std::size_t n);

} // namespace hrv
