// The engine's one cubic spline: straight line for 2 knots, natural for 3, not-a-knot from 4.
#pragma once

#include "memory.h"

#include <cstddef>
#include <optional>

namespace hrv {

struct CubicSpline {
    Vec<double> x; // knots, strictly increasing
    Vec<double> a; // knot values
    Vec<double> b; // per segment
    Vec<double> c; // per knot
    Vec<double> d; // per segment
    std::size_t segment_count() const { return x.empty() ? 0 : x.size() - 1; }
};

// None when n < 2, knots not strictly increasing (NaN included) or the system is near-singular.
std::optional<CubicSpline> build_cubic_spline(const double *x, const double *y, std::size_t n);

// Outside the knots: the end polynomials when extrapolating, else the end values.
double evaluate_cubic_spline(const CubicSpline &spline, bool extrapolate, double x);

// The intervals as an evenly sampled signal of time at fs Hz; empty when it cannot be made.
Vec<double> resample_rr(const double *rr_ms, std::size_t n, double fs);

} // namespace hrv
