#include "detrend.h"

#include "spline.h"
#include "spline_core.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
constexpr double kPivotFloor = 1e-15;
// About 24 days at 4 Hz: far beyond any recording, small enough to stay quick.
constexpr double kMaxGridPoints = 8388608.0;
} // namespace

namespace {

// Rows of the banded Cholesky sweep of (I + λ²·D2ᵀD2)·x = z', factor and forward substitution
// together. A row depends only on its number, the input and six numbers carried from the rows
// before it, so the sweep can be restarted anywhere from a saved copy of those six.
class ForwardSweep {
  public:
    struct State {
        double e1 = 0, f1 = 0, f2 = 0; // e[j-1], f[j-1], f[j-2]
        double y1 = 0, y2 = 0;         // y[j-1], y[j-2]
        double clean = 0;              // the last finite input value
    };

    ForwardSweep(const double *z, std::size_t n, double q) : z_(z), n_(n), q_(q) {}

    // Row j: the factor's diagonal d and first sub-diagonal e, and the forward value y.
    // Its second sub-diagonal is q / d, recomputed with the same operation where needed.
    void row(std::size_t j, State &st, double &dj, double &ej, double &yj) const {
        // Non-finite values must not spread through the solve: hold the previous clean value.
        st.clean = std::isfinite(z_[j]) ? z_[j] : (j == 0 ? 1000.0 : st.clean);
        double s = main_diag(j);
        if (j >= 1) s -= st.e1 * st.e1;
        if (j >= 2) s -= st.f2 * st.f2;
        dj = std::sqrt(std::max(s, kPivotFloor));
        ej = 0;
        if (j + 1 < n_) {
            double v = first_off(j);
            if (j >= 1) v -= st.f1 * st.e1;
            ej = v / dj;
        }
        const double fj = j + 2 < n_ ? q_ / dj : 0;
        double r = st.clean;
        if (j >= 1) r -= st.e1 * st.y1;
        if (j >= 2) r -= st.f2 * st.y2;
        yj = r / dj;
        st.f2 = st.f1;
        st.f1 = fj;
        st.e1 = ej;
        st.y2 = st.y1;
        st.y1 = yj;
    }

  private:
    double main_diag(std::size_t j) const {
        if (j == 0 || j == n_ - 1) return 1 + q_;
        if (j == 1 || j == n_ - 2) return 1 + 5 * q_;
        return 1 + 6 * q_;
    }
    double first_off(std::size_t j) const { return (j == 0 || j == n_ - 2) ? -2 * q_ : -4 * q_; }

    const double *z_;
    std::size_t n_;
    double q_;
};

// Rows per block of the back substitution; the forward rows are kept for one block only.
constexpr std::size_t kBlockRows = 4096;

// Solves for the trend x and writes it to trend_out and/or z − x to detrended_out (either may be
// null, either may be z itself). Keeping the factor and the forward values of a whole day
// would take three more series of memory, whose page faults cost more than the arithmetic;
// instead the sweep saves its state at the start of each block and the back substitution
// recomputes one block at a time from there: the same operations on the same numbers, so the
// same values, for the price of a second forward sweep.
void solve_smoothness_priors(const double *z, std::size_t n, double lambda, double *trend_out,
                             double *detrended_out) {
    const double q = lambda * lambda;
    const ForwardSweep sweep(z, n, q);
    const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
    Vec<ForwardSweep::State> saved(blocks);
    ForwardSweep::State st;
    double dj, ej, yj;
    if (blocks > 1) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j % kBlockRows == 0) saved[j / kBlockRows] = st;
            sweep.row(j, st, dj, ej, yj);
        }
    }
    const std::size_t rows = std::min(n, kBlockRows);
    Vec<double> d(rows), e(rows), y(rows);
    double x1 = 0, x2 = 0; // x[k+1], x[k+2]
    for (std::size_t b = blocks; b-- > 0;) {
        const std::size_t first = b * kBlockRows, end = std::min(n, first + kBlockRows);
        st = saved[b];
        for (std::size_t j = first; j < end; ++j)
            sweep.row(j, st, d[j - first], e[j - first], y[j - first]);
        for (std::size_t k = end; k-- > first;) {
            const std::size_t i = k - first;
            double r = y[i];
            if (k + 1 < n) r -= e[i] * x1;
            if (k + 2 < n) r -= (q / d[i]) * x2;
            const double xk = r / d[i];
            const double zk = z[k];
            if (detrended_out) detrended_out[k] = zk - xk;
            if (trend_out) trend_out[k] = xk;
            x2 = x1;
            x1 = xk;
        }
    }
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
    out.trend.resize(n);
    solve_smoothness_priors(z, n, lambda, out.trend.data(), out.detrended.data());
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
        for (std::size_t k = 0; k < m; ++k)
            grid[k] = walk(grid_time(k));
    }
    solve_smoothness_priors(grid.data(), m, lambda, grid.data(), nullptr);
    const Vec<double> &grid_trend = grid;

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
    Vec<double> out(n);
    solve_smoothness_priors(z, n, lambda, nullptr, out.data());
    return out;
}

void detrend_series_in_place(Vec<double> &z, double lambda) {
    if (trivial_detrend(z.size(), lambda)) {
        std::fill(z.begin(), z.end(), 0.0);
        return;
    }
    solve_smoothness_priors(z.data(), z.size(), lambda, nullptr, z.data());
}

Vec<double> detrend_nonuniform_series(const double *rr, std::size_t n, double fs, double lambda) {
    return smoothness_priors_detrend_nonuniform(rr, n, fs, lambda).detrended;
}

} // namespace hrv
