#include "detrend.h"

#include "spline.h"
#include "spline_core.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
constexpr double kPivotFloor = 1e-15;
constexpr double kMaxGridPoints = 1e8;
} // namespace

namespace {

// Solves (I + λ²·D2ᵀD2)·x = z' by a banded Cholesky sweep. Returns the working storage of the
// forward substitution, overwritten by the trend (keep_trend) or by z minus the trend;
// detrended_out, when given, also receives z minus the trend and may be z itself.
// Only the factor's diagonal and first sub-diagonal are stored: its second sub-diagonal is
// q / d[j], recomputed with the same operation where it is needed, which keeps the working
// storage at three series (what matters for day-long recordings).
Vec<double> solve_smoothness_priors(const double *z, std::size_t n, double lambda, bool keep_trend,
                                    double *detrended_out) {
    const double q = lambda * lambda;
    auto main_diag = [&](std::size_t j) {
        if (j == 0 || j == n - 1) return 1 + q;
        if (j == 1 || j == n - 2) return 1 + 5 * q;
        return 1 + 6 * q;
    };
    auto first_off = [&](std::size_t j) { return (j == 0 || j == n - 2) ? -2 * q : -4 * q; };

    Vec<double> d(n), e(n), y(n);
    double e1 = 0, f1 = 0, f2 = 0; // e[j-1], f[j-1], f[j-2]
    double y1 = 0, y2 = 0;         // y[j-1], y[j-2]
    double clean = 0;
    for (std::size_t j = 0; j < n; ++j) {
        // Non-finite values must not spread through the solve: hold the previous clean value.
        clean = std::isfinite(z[j]) ? z[j] : (j == 0 ? 1000.0 : clean);
        double s = main_diag(j);
        if (j >= 1) s -= e1 * e1;
        if (j >= 2) s -= f2 * f2;
        const double dj = std::sqrt(std::max(s, kPivotFloor));
        d[j] = dj;
        double ej = 0;
        if (j + 1 < n) {
            double v = first_off(j);
            if (j >= 1) v -= f1 * e1;
            ej = v / dj;
        }
        e[j] = ej;
        const double fj = j + 2 < n ? q / dj : 0;
        double r = clean;
        if (j >= 1) r -= e1 * y1;
        if (j >= 2) r -= f2 * y2;
        const double yj = r / dj;
        y[j] = yj;
        f2 = f1;
        f1 = fj;
        e1 = ej;
        y2 = y1;
        y1 = yj;
    }
    double x1 = 0, x2 = 0; // x[k+1], x[k+2]
    for (std::size_t k = n; k-- > 0;) {
        double r = y[k];
        if (k + 1 < n) r -= e[k] * x1;
        if (k + 2 < n) r -= (q / d[k]) * x2;
        const double xk = r / d[k];
        const double zk = z[k];
        if (detrended_out) detrended_out[k] = zk - xk;
        y[k] = keep_trend ? xk : zk - xk;
        x2 = x1;
        x1 = xk;
    }
    return y;
}

bool trivial_detrend(std::size_t n, double lambda) { return n <= 3 || !(lambda > 0); }

} // namespace

DetrendResult smoothness_priors_detrend(const double *z, std::size_t n, double lambda) {
    DetrendResult out;
    if (n == 0) return out;
    if (trivial_detrend(n, lambda)) {
        out.detrended.assign(n, 0.0);
        out.trend.assign(z, z + n);
        return out;
    }
    out.detrended.resize(n);
    out.trend = solve_smoothness_priors(z, n, lambda, true, out.detrended.data());
    return out;
}

DetrendResult smoothness_priors_detrend_nonuniform(const double *rr, std::size_t n, double fs,
                                                   double lambda) {
    if (n <= 3) return smoothness_priors_detrend(rr, n, lambda);
    if (!(lambda > 0)) {
        DetrendResult out;
        out.detrended.assign(n, 0.0);
        out.trend.assign(rr, rr + n);
        return out;
    }
    Vec<double> t(n);
    double clock = 0;
    for (std::size_t i = 0; i < n; ++i) {
        clock += (rr[i] > 0 && std::isfinite(rr[i])) ? rr[i] / 1000.0 : 1.0;
        t[i] = clock;
    }
    const double total = t[n - 1];
    if (!(total > 0) || !(fs > 0) || !std::isfinite(total * fs) || total * fs > kMaxGridPoints)
        return smoothness_priors_detrend(rr, n, lambda);
    const std::size_t m = static_cast<std::size_t>(std::floor(total * fs)) + 1;
    if (m <= 3) return smoothness_priors_detrend(rr, n, lambda);

    // Both splines keep only their second-order coefficients (spline_core.h): the grid of a
    // day-long recording has 345,600 points, and the values equal the general spline's.
    auto beat_time = [&t](std::size_t i) { return t[i]; };
    auto grid_time = [fs](std::size_t k) { return static_cast<double>(k) / fs; };
    if (!spline_core::increasing(beat_time, n)) return smoothness_priors_detrend(rr, n, lambda);
    Vec<double> grid(m);
    {
        Vec<double> c(n), scratch(n);
        if (!spline_core::second_order(beat_time, rr, n, c.data(), scratch.data()))
            return smoothness_priors_detrend(rr, n, lambda);
        spline_core::ClampedWalker walk(beat_time, rr, c.data(), n);
        for (std::size_t k = 0; k < m; ++k) grid[k] = walk(grid_time(k));
    }
    Vec<double> grid_trend = solve_smoothness_priors(grid.data(), m, lambda, true, nullptr);
    Vec<double>().swap(grid);

    DetrendResult out;
    {
        Vec<double> c(m), scratch(m);
        if (!spline_core::increasing(grid_time, m) ||
            !spline_core::second_order(grid_time, grid_trend.data(), m, c.data(), scratch.data()))
            return smoothness_priors_detrend(rr, n, lambda);
        out.trend.resize(n);
        out.detrended.resize(n);
        spline_core::ClampedWalker walk(grid_time, grid_trend.data(), c.data(), m);
        for (std::size_t i = 0; i < n; ++i) {
            out.trend[i] = walk(t[i]);
            out.detrended[i] = rr[i] - out.trend[i];
        }
    }
    return out;
}

Vec<double> detrend_series(const double *z, std::size_t n, double lambda) {
    if (trivial_detrend(n, lambda)) return Vec<double>(n, 0.0);
    return solve_smoothness_priors(z, n, lambda, false, nullptr);
}

void detrend_series_in_place(Vec<double> &z, double lambda) {
    if (trivial_detrend(z.size(), lambda)) {
        std::fill(z.begin(), z.end(), 0.0);
        return;
    }
    solve_smoothness_priors(z.data(), z.size(), lambda, true, z.data());
}

Vec<double> detrend_nonuniform_series(const double *rr, std::size_t n, double fs, double lambda) {
    return smoothness_priors_detrend_nonuniform(rr, n, fs, lambda).detrended;
}

} // namespace hrv
