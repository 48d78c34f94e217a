// Placeholder until the breathing tools land: nothing is extracted.
#include "breathing.h"

namespace hrv {

// Only the three rates are stored; sections stays empty, so the returned filter holds no biquad
// coefficients.
BandpassFilter design_bandpass(double fs, double fl, double fh) {
    BandpassFilter f;
    f.fs = fs;
    f.fl = fl;
    f.fh = fh;
    return f;
}

// Returns an n-element copy of x; the filter argument is not read.
Vec<double> filtfilt(const BandpassFilter &, const double *x, std::size_t n) { return Vec<double>(x, x + n); }

// Every field of the result keeps its default, so band_found is false and samples_used is 0.
SpectralPeakResult spectral_peak(const double *, std::size_t, double, double, double) { return {}; }

// Resets out to its defaults, leaving times and values empty and selected_axis at -1, and reports
// no waveform.
bool accelerometer_respiration(const hrv_core_acc_sample *, std::size_t, double, double, AccRespiration &out) {
    out = AccRespiration{};
    return false;
}

// Resets out to its defaults and reports no waveform.
bool ecg_derived_respiration(const hrv_core_ecg_sample *, std::size_t, double, double, EcgRespiration &out) {
    out = EcgRespiration{};
    return false;
}

} // namespace hrv
