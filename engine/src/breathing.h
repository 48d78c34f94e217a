// Breathing signal tools shared by the respiration and coherence analyses:
// Butterworth band-pass, zero-phase filtering, spectral peak, and waveform extraction
// from the accelerometer and from the ECG (R-wave amplitude).
// All may throw std::bad_alloc; the entry points turn that into status 2.
#pragma once

#include "../hrv_core.h"
#include "memory.h"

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

} // namespace hrv
