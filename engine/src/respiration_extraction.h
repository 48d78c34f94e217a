// Breathing waveforms for the respiration and coherence analyses:
// Butterworth band-pass, zero-phase filtering, spectral peak, and waveform extraction
// from the accelerometer and from the ECG (R-wave amplitude).
// All may throw std::bad_alloc; the entry points turn that into HRV_CORE_ALLOCATION_FAILED.
#pragma once

#include "../hrv_core.h"
#include "memory.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>

namespace hrv {

struct BiquadSection {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0; // a0 = 1
};

struct BandpassFilter {
    double fs = 0, fl = 0, fh = 0;
    Vec<BiquadSection> sections;
};

struct SpectralPeakResult {
    double peak_frequency = 0;
    double peak_power = 0;
    double band_power = 0;
    double noise_floor = 0;
    double prominence = 0;
    double snr_db = 0;
    uint64_t samples_used = 0;
    bool truncated = false;
    bool band_found = false;
};

BandpassFilter design_bandpass(double fs, double fl, double fh);
// Forward and backward application with reflected ends.
Vec<double> filtfilt(const BandpassFilter &filter, const double *x, std::size_t n);
SpectralPeakResult spectral_peak(const double *x, std::size_t n, double fs, double low_hz, double high_hz);
// spectral_peak with its transform buffers and twiddles in `buffers` (scratch.h), reused by the
// spectra that follow.
SpectralPeakResult spectral_peak(const double *x, std::size_t n, double fs, double low_hz, double high_hz,
                                 PeakBuffers &buffers);

struct AccRespiration {
    Vec<double> times;  // s since the first sample
    Vec<double> values; // raw accelerometer units
    double amplitude = 0;
    bool apnea = false;
    bool sigh = false;
    int32_t selected_axis = -1;
    SpectralPeakResult peak;
};

struct EcgRespiration {
    Vec<double> times;  // s since the first ECG sample, 10 Hz grid
    Vec<double> values; // µV
    double amplitude = 0;
};

// True when a waveform was produced; on failure the outputs stay cleared.
bool accelerometer_respiration(const hrv_core_acc_sample *samples, std::size_t n, double low_hz,
                               double high_hz, AccRespiration &out);
bool ecg_derived_respiration(const hrv_core_ecg_sample *samples, std::size_t n, double low_hz, double high_hz,
                             EcgRespiration &out);

// The pieces below are kept apart so that each rule can be exercised on its own.

// One pass through every section in turn, each from zero state.
Vec<double> filter_forward(const BandpassFilter &filter, const double *x, std::size_t n);

// Seconds since the first timestamp. Time never runs backwards here: a timestamp earlier than
// the one before it (or repeated) adds no time, instead of wrapping into an enormous gap.
class SampleClock {
  public:
    explicit SampleClock(uint64_t first_ns) : first_(first_ns) {}
    // Timestamps in sample order.
    double seconds(uint64_t timestamp_ns) {
        if (timestamp_ns > first_ && timestamp_ns - first_ > latest_) latest_ = timestamp_ns - first_;
        return static_cast<double>(latest_) * 1e-9;
    }

  private:
    uint64_t first_;
    uint64_t latest_ = 0;
};
template <class Sample> Vec<double> seconds_since_first(const Sample *samples, std::size_t n) {
    Vec<double> t;
    if (n == 0) return t;
    t.reserve(n);
    SampleClock clock(samples[0].timestamp_ns);
    for (std::size_t i = 0; i < n; ++i)
        t.push_back(clock.seconds(samples[i].timestamp_ns));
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
