// Smoothness-priors detrending (banded solve, linear in the series length).
#pragma once

#include "memory.h"
#include "scratch.h"

#include <cstddef>

namespace hrv {

struct DetrendResult {
    Vec<double> detrended; // input minus trend
    Vec<double> trend;
};

// Uniform form on an evenly sampled series; lambda in samples.
DetrendResult smoothness_priors_detrend(const double *z, std::size_t n, double lambda);
// Per-beat form: intervals at their beat times, detrended on an even grid of fs Hz.
DetrendResult smoothness_priors_detrend_nonuniform(const double *rr_ms, std::size_t n, double fs,
                                                   double lambda);

Vec<double> detrend_series(const double *z, std::size_t n, double lambda);
// detrend_series without a second copy: z becomes z minus its trend.
void detrend_series_in_place(Vec<double> &z, double lambda);
// The solve behind both forms for n >= 4 and lambda > 0, z → trend and/or z − trend (either output
// may be null or z itself), with the forward sweep and the factor rows kept in `scratch`: the values
// of the block-wise solve without its second sweep.
void solve_smoothness_priors_kept(const double *z, std::size_t n, double lambda, double *trend_out,
                                  double *detrended_out, SolveScratch &scratch);
// The same for z[j] = the clamped spline through (t, y) with second-order coefficients c (knots
// values each) at j · step, for j < n, computed on the way and stored in z.
void resample_and_solve_kept(const double *t, const double *y, const double *c, std::size_t knots,
                             double step, double *z, std::size_t n, double lambda, double *trend_out,
                             double *detrended_out, SolveScratch &scratch);

Vec<double> detrend_nonuniform_series(const double *rr_ms, std::size_t n, double fs, double lambda);

} // namespace hrv
