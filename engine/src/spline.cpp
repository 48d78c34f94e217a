#include "spline.h"

#include "spline_core.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
// About 24 days at 4 Hz: far beyond any recording, small enough to stay quick.
constexpr double kMaxResampledSamples = 8388608.0;
} // namespace

std::optional<CubicSpline> build_cubic_spline(const double *x, const double *y, std::size_t n) {
    if (n < 2 || !x || !y) return std::nullopt;
    auto knot = [x](std::size_t k) { return x[k]; };
    if (!spline_core::increasing(knot, n)) return std::nullopt;
    CubicSpline sp;
    sp.c.resize(n);
    sp.b.resize(n - 1);
    // The elimination's scratch lives in d until the coefficients are written.
    sp.d.resize(std::max<std::size_t>(n - 1, 1));
    if (!spline_core::second_order(knot, y, n, sp.c.data(), sp.d.data())) return std::nullopt;
    sp.d.resize(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
        spline_core::segment_coefficients(knot, y, sp.c.data(), k, sp.b[k], sp.d[k]);
    sp.x.assign(x, x + n);
    sp.a.assign(y, y + n);
    return sp;
}

double evaluate_cubic_spline(const CubicSpline &sp, bool extrapolate, double x) {
    const std::size_t n = sp.x.size();
    if (n == 0) return 0;
    auto value = [&sp](std::size_t k, double t) {
        return spline_core::segment_value(sp.a[k], sp.b[k], sp.c[k], sp.d[k], t);
    };
    if (x <= sp.x[0]) return extrapolate && n >= 2 ? value(0, x - sp.x[0]) : sp.a[0];
    if (x >= sp.x[n - 1]) return extrapolate && n >= 2 ? value(n - 2, x - sp.x[n - 2]) : sp.a[n - 1];
    std::size_t lo = 0, hi = n - 1;
    while (lo < hi - 1) {
        std::size_t mid = (lo + hi) / 2;
        if (x >= sp.x[mid])
            lo = mid;
        else
            hi = mid;
    }
    return value(lo, x - sp.x[lo]);
}

Vec<double> resample_rr(const double *rr, std::size_t n, double fs) {
    if (!(fs > 0) || n < 2 || !rr) return {};
    Vec<double> t(n);
    double clock = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // An interval below 1 ms still advances time by 1 ms; a NaN makes the knots unusable.
        clock += std::max(rr[i], 1.0) / 1000.0;
        t[i] = clock;
    }
    const double total = t[n - 1];
    if (!(total >= 1.0 / fs) || !std::isfinite(total)) return {};
    // A grid this long can only come from absurd intervals; treat it as unresamplable
    // rather than allocating without bound.
    if (fs * total > kMaxResampledSamples) return {};
    auto knot = [&t](std::size_t k) { return t[k]; };
    if (!spline_core::increasing(knot, n)) return {};
    // Only the second-order coefficients are stored: a day-long recording has 100,000 beats.
    Vec<double> c(n);
    {
        Vec<double> scratch(n);
        if (!spline_core::second_order(knot, rr, n, c.data(), scratch.data())) return {};
    }
    const double step = 1.0 / fs;
    const double count = std::floor(fs * total) + 1;
    Vec<double> out(static_cast<std::size_t>(count));
    // Samples come in increasing time, so the segments are walked instead of bisected.
    spline_core::ClampedWalker walk(knot, rr, c.data(), n);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = walk(static_cast<double>(k) * step);
    return out;
}

} // namespace hrv
