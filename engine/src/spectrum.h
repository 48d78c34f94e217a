// Pieces of the Welch spectrum that are worth checking on their own.
#pragma once

#include "scratch.h"
#include "steps.h"

#include <cstddef>

namespace hrv {

// Welch estimate of a series already sampled at fs Hz and already detrended.
SpectrumResult welch_of_samples(const double *x, std::size_t m, double fs, hrv_core_band_cutoffs cutoffs);

// Trapezoid of the PSD, taken as linear inside each bin, between lo and hi Hz.
double band_power(const Vec<double> &frequencies_hz, const Vec<double> &psd, double bin_width_hz, double lo,
                  double hi);

double band_power(const double *frequencies_hz, const double *psd, std::size_t bins, double bin_width_hz,
                  double lo, double hi);

// Band powers, ratio, normalised units and peaks of a spectrum whose bins and PSD are filled.
void fill_band_values(SpectrumResult &spectrum, double bin_width_hz);
// The same read from bins held elsewhere; the spectrum's own arrays are not read.
void fill_band_values(SpectrumResult &spectrum, const double *frequencies_hz, const double *psd,
                      std::size_t bins, double bin_width_hz);

constexpr std::size_t kSpectrumBins = 513;

// The PSD of welch_of_samples alone, into `psd` (kSpectrumBins values), with its transforms run on
// two or four segments at a time (welch_lanes.h): each lane does exactly the operations of
// fft_radix2 on its own segment, and the first two stages leave out the products with the all-zero
// imaginary input, so the values are those of welch_of_samples. Returns whether a spectrum was
// computed (false where welch_of_samples answers with the empty one); `degraded` receives its flag.
enum class WelchLanes { widest, two };
bool welch_psd_values(const double *x, std::size_t m, double fs, AnalysisScratch &scratch, double *psd,
                      bool &degraded, WelchLanes lanes = WelchLanes::widest);

} // namespace hrv
