// Pieces of the Welch spectrum that are worth checking on their own.
#pragma once

#include "steps.h"

#include <cstddef>

namespace hrv {

// Welch estimate of a series already sampled at fs Hz and already detrended.
SpectrumResult welch_of_samples(const double *x, std::size_t m, double fs, hrv_core_band_cutoffs cutoffs);

// Trapezoid of the PSD, taken as linear inside each bin, between lo and hi Hz.
double band_power(const Vec<double> &frequencies_hz, const Vec<double> &psd, double bin_width_hz, double lo,
                  double hi);

// Band powers, ratio, normalised units and peaks of a spectrum whose bins and PSD are filled.
void fill_band_values(SpectrumResult &spectrum, double bin_width_hz);

} // namespace hrv
