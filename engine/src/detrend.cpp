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
    // Non-finite values must not spread through the solve: hold the previous clean value.
    Vec<double> clean(n);
    for (std::size_t i = 0; i < n; ++i)
        clean[i] = std::isfinite(z[i]) ? z[i] : (i == 0 ? 1000.0 : clean[i - 1]);

    const double q = lambda * lambda;
    auto main_diag = [&](std::size_t j) {
        if (j == 0 || j == n - 1) return 1 + q;
        if (j == 1 || j == n - 2) return 1 + 5 * q;
        return 1 + 6 * q;
    };
    auto first_off = [&](std::size_t j) { return (j == 0 || j == n - 2) ? -2 * q : -4 * q; };

    // Cholesky factor bands; the forward substitution runs in the same sweep.
    Vec<double> d(n), e(n, 0.0), f(n, 0.0), y(n);
    for (std::size_t j = 0; j < n; ++j) {
        double s = main_diag(j);
        if (j >= 1) s -= e[j - 1] * e[j - 1];
        if (j >= 2) s -= f[j - 2] * f[j - 2];
        d[j] = std::sqrt(std::max(s, kPivotFloor));
        if (j + 1 < n) {
            double v = first_off(j);
            if (j >= 1) v -= f[j - 1] * e[j - 1];
            e[j] = v / d[j];
        }
        if (j + 2 < n) f[j] = q / d[j];
        double r = clean[j];
        if (j >= 1) r -= e[j - 1] * y[j - 1];
        if (j >= 2) r -= f[j - 2] * y[j - 2];
        y[j] = r / d[j];
    }
    out.trend.resize(n);
    Vec<double> &x = out.trend;
    for (std::size_t k = n; k-- > 0;) {
        double r = y[k];
        if (k + 1 < n) r -= e[k] * x[k + 1];
        if (k + 2 < n) r -= f[k] * x[k + 2];
        x[k] = r / d[k];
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
