#include "detrend.h"

#include "spline.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
constexpr double kPivotFloor = 1e-15;
constexpr double kMaxGridPoints = 1e8;
} // namespace

DetrendResult smoothness_priors_detrend(const double *z, std::size_t n, double lambda) {
    DetrendResult out;
    if (n == 0) return out;
    if (n <= 3 || !(lambda > 0)) {
        out.detrended.assign(n, 0.0);
        out.trend.assign(z, z + n);
        return out;
    }
    const double q = lambda * lambda;
    auto main_diag = [&](std::size_t j) {
        if (j == 0 || j == n - 1) return 1 + q;
        if (j == 1 || j == n - 2) return 1 + 5 * q;
        return 1 + 6 * q;
    };
    auto first_off = [&](std::size_t j) { return (j == 0 || j == n - 2) ? -2 * q : -4 * q; };

    // Cholesky factor bands; the forward substitution runs in the same sweep and leaves y in the
    // trend buffer, which the back substitution overwrites.
    // Few, large arrays: on long recordings touching fresh memory costs more than the arithmetic.
    Vec<double> diag(n), e(n), f(n);
    out.trend.resize(n);
    Vec<double> &y = out.trend;
    double previous_clean = 1000.0; // a non-finite first value is taken as 1000
    double e1 = 0, f1 = 0, f2 = 0, y1 = 0, y2 = 0; // values at j-1 and j-2
    for (std::size_t j = 0; j < n; ++j) {
        // Non-finite values must not spread through the solve: hold the previous clean value.
        const double clean = std::isfinite(z[j]) ? z[j] : previous_clean;
        previous_clean = clean;
        const double s = main_diag(j) - e1 * e1 - f2 * f2;
        const double d = std::sqrt(std::max(s, kPivotFloor));
        diag[j] = d;
        const double ej = j + 1 < n ? (first_off(j) - f1 * e1) / d : 0.0;
        const double fj = j + 2 < n ? q / d : 0.0;
        e[j] = ej;
        f[j] = fj;
        const double yj = (clean - e1 * y1 - f2 * y2) / d;
        y[j] = yj;
        e1 = ej;
        f2 = f1;
        f1 = fj;
        y2 = y1;
        y1 = yj;
    }
    Vec<double> &x = out.trend;
    double x1 = 0, x2 = 0; // x[k+1], x[k+2]
    for (std::size_t k = n; k-- > 0;) {
        const double xk = (y[k] - e[k] * x1 - f[k] * x2) / diag[k];
        x[k] = xk;
        x2 = x1;
        x1 = xk;
    }
    out.detrended.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.detrended[i] = z[i] - x[i];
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

    auto beats = build_cubic_spline(t.data(), rr, n);
    if (!beats) return smoothness_priors_detrend(rr, n, lambda);

    Vec<double> grid_time(m), grid(m);
    {
        std::size_t seg = 0;
        const CubicSpline &sp = *beats;
        for (std::size_t k = 0; k < m; ++k) {
            const double x = static_cast<double>(k) / fs;
            grid_time[k] = x;
            if (x <= sp.x[0] || x >= sp.x[n - 1]) {
                grid[k] = evaluate_cubic_spline(sp, false, x);
            } else {
                while (seg + 2 < n && x >= sp.x[seg + 1]) ++seg;
                const double u = x - sp.x[seg];
                grid[k] = (sp.a[seg] + sp.b[seg] * u) + sp.c[seg] * u * u + sp.d[seg] * u * u * u;
            }
        }
    }
    beats.reset();
    DetrendResult grid_fit = smoothness_priors_detrend(grid.data(), m, lambda);
    auto trend_spline = build_cubic_spline(grid_time.data(), grid_fit.trend.data(), m);
    if (!trend_spline) return smoothness_priors_detrend(rr, n, lambda);

    DetrendResult out;
    out.trend.resize(n);
    out.detrended.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.trend[i] = evaluate_cubic_spline(*trend_spline, false, t[i]);
        out.detrended[i] = rr[i] - out.trend[i];
    }
    return out;
}

Vec<double> detrend_series(const double *z, std::size_t n, double lambda) {
    return smoothness_priors_detrend(z, n, lambda).detrended;
}

Vec<double> detrend_nonuniform_series(const double *rr, std::size_t n, double fs, double lambda) {
    return smoothness_priors_detrend_nonuniform(rr, n, fs, lambda).detrended;
}

} // namespace hrv
