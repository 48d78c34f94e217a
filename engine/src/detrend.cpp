#include "detrend.h"

#include "smoothness_solve.h"
#include "spline.h"
#include "spline_core.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace hrv {

namespace {
// About 24 days at 4 Hz: far beyond any recording, small enough to stay quick.
constexpr double kMaxGridPoints = 8388608.0;
} // namespace

namespace {

using namespace smoothness;

// Solves for the trend x and writes it to trend_out and/or z − x to detrended_out (either may be
// null, either may be z itself). Keeping the factor and the forward values of a whole day
// would take three more series of memory, whose page faults cost more than the arithmetic;
// instead the sweep saves its state at the start of each block and the back substitution
// recomputes one block at a time from there: the same operations on the same numbers, so the
// same values, for the price of a second forward sweep. A Sweep gives row j's d, e and y from its
// carried State, starting from initial().
template <class Sweep>
void solve_in_blocks(const Sweep &sweep, const double *z, std::size_t n, double q, double *trend_out,
                     double *detrended_out) {
    using State = typename Sweep::State;
    const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
    Vec<State> saved(blocks, sweep.initial());
    if (blocks > 1) {
        State st = sweep.initial();
        double dj, ej, yj;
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
        State st = saved[b];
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

void solve_smoothness_priors(const double *z, std::size_t n, double lambda, double *trend_out,
                             double *detrended_out) {
    // A single block needs one sweep only, whose factor rows cost no more than looking them up.
    const double q = lambda * lambda;
    CycledFactor factor;
    if (n > kBlockRows && factor.build(n, q))
        solve_in_blocks(LookedUpSweep(factor, z, n), z, n, q, trend_out, detrended_out);
    else
        solve_in_blocks(ForwardSweep(z, n, q), z, n, q, trend_out, detrended_out);
}

bool trivial_detrend(std::size_t n, double lambda) { return n <= 3 || !(lambda > 0); }

} // namespace

void solve_smoothness_priors_kept(const double *z, std::size_t n, double lambda, double *trend_out,
                                  double *detrended_out, SolveScratch &scratch) {
    // Read before anything is written: z may be one of the outputs.
    smoothness::solve_kept([z](std::size_t j) { return z[j]; }, nullptr, z, n, lambda, trend_out,
                           detrended_out, scratch);
}

void resample_and_solve_kept(const double *t, const double *y, const double *c, std::size_t knots,
                             double step, double *z, std::size_t n, double lambda, double *trend_out,
                             double *detrended_out, SolveScratch &scratch) {
    spline_core::ClampedWalker walk(spline_core::ArrayKnots{t}, y, c, knots);
    smoothness::solve_kept([&walk, step](std::size_t j) { return walk(static_cast<double>(j) * step); }, z, z,
                           n, lambda, trend_out, detrended_out, scratch);
}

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
