#include "detrend.h"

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

    State initial() const { return State{}; }

    // Row j of the factor alone: diagonal d, first and second sub-diagonal e and f. Reads the
    // carried e1, f1, f2 and leaves them for the caller to shift.
    void factor_row(std::size_t j, const State &st, double &dj, double &ej, double &fj) const {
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
        fj = j + 2 < n_ ? q_ / dj : 0;
    }

    static void shift_factor(State &st, double ej, double fj) {
        st.f2 = st.f1;
        st.f1 = fj;
        st.e1 = ej;
    }

    // Row j: the factor's diagonal d and first sub-diagonal e, and the forward value y.
    // Its second sub-diagonal is q / d, recomputed with the same operation where needed.
    void row(std::size_t j, State &st, double &dj, double &ej, double &yj) const {
        // Non-finite values must not spread through the solve: hold the previous clean value.
        st.clean = std::isfinite(z_[j]) ? z_[j] : (j == 0 ? 1000.0 : st.clean);
        double fj;
        factor_row(j, st, dj, ej, fj);
        double r = st.clean;
        if (j >= 1) r -= st.e1 * st.y1;
        if (j >= 2) r -= st.f2 * st.y2;
        yj = r / dj;
        shift_factor(st, ej, fj);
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

// The factor of (I + q·D2ᵀD2) depends only on n and q. Its interior rows follow a recurrence
// with constant coefficients on three carried numbers which, in floating point, settles into an
// exact cycle after some hundreds of rows (λ = 500: a cycle of 163 rows from about row 1,300).
// From there the rows repeat bit for bit, so they are computed once and looked up: the sweeps are
// left with the substitution alone, on the same numbers as before.
class CycledFactor {
  public:
    struct Row {
        double d = 0, e = 0, f = 0;
    };

    // False when no cycle shows up within the first rows; callers then compute rows as they go.
    bool build(std::size_t n, double q) {
        n_ = n;
        const ForwardSweep factor_rows(nullptr, n, q);
        ForwardSweep::State st;
        std::unordered_map<Key, std::size_t, KeyHash, std::equal_to<Key>,
                           EngineAllocator<std::pair<const Key, std::size_t>>>
            seen;
        for (std::size_t j = 0; j < n; ++j) {
            if (j >= kMaxRows) return false;
            Row r;
            factor_rows.factor_row(j, st, r.d, r.e, r.f);
            ForwardSweep::shift_factor(st, r.e, r.f);
            rows_.push_back(r);
            if (j < 2 || j + 3 >= n) continue; // only interior rows before the last one recur
            const Key key = key_of(st);
            const auto [it, inserted] = seen.try_emplace(key, j);
            if (inserted) continue;
            // The state after row j is the one after row j0: rows j0+1 … j repeat from here on.
            cycle_first_ = it->second + 1;
            period_ = j - it->second;
            direct_end_ = j + 1;
            // The last two rows have their own coefficients; they continue from row n-3's state.
            st.e1 = at(n - 3).e;
            st.f1 = at(n - 3).f;
            st.f2 = at(n - 4).f;
            tail_first_ = rows_.size();
            for (std::size_t t = n - 2; t < n; ++t) {
                factor_rows.factor_row(t, st, r.d, r.e, r.f);
                ForwardSweep::shift_factor(st, r.e, r.f);
                rows_.push_back(r);
            }
            return true;
        }
        direct_end_ = n;
        return true;
    }

    // Table position of row j.
    std::size_t index(std::size_t j) const {
        if (j < direct_end_) return j;
        if (j + 2 >= n_) return tail_first_ + (j - (n_ - 2));
        return cycle_first_ + (j - cycle_first_) % period_;
    }
    // Table position of row j + 1, given that of row j.
    std::size_t next_index(std::size_t j, std::size_t index_of_j) const {
        const std::size_t k = j + 1;
        if (k < direct_end_) return k;
        if (k + 2 >= n_) return tail_first_ + (k - (n_ - 2));
        const std::size_t i = index_of_j + 1;
        return i == direct_end_ ? cycle_first_ : i;
    }
    const Row &at_index(std::size_t i) const { return rows_[i]; }
    const Row &at(std::size_t j) const { return rows_[index(j)]; }

  private:
    using Key = std::array<uint64_t, 3>;
    struct KeyHash {
        std::size_t operator()(const Key &k) const noexcept {
            return std::hash<uint64_t>()(k[0] ^ (k[1] * 0x9E3779B97F4A7C15ull) ^
                                         (k[2] * 0xC2B2AE3D27D4EB4Full));
        }
    };
    static Key key_of(const ForwardSweep::State &st) {
        Key k;
        std::memcpy(&k[0], &st.e1, sizeof(double));
        std::memcpy(&k[1], &st.f1, sizeof(double));
        std::memcpy(&k[2], &st.f2, sizeof(double));
        return k;
    }

    static constexpr std::size_t kMaxRows = 1 << 16;
    std::size_t n_ = 0;
    std::size_t direct_end_ = 0;  // rows 0 … direct_end_-1 are stored in order
    std::size_t cycle_first_ = 0; // first row of the repeating run
    std::size_t period_ = 0;
    std::size_t tail_first_ = 0; // table position of row n-2
    Vec<Row> rows_;
};

// Rows per block of the back substitution; the forward rows are kept for one block only.
constexpr std::size_t kBlockRows = 4096;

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

// The forward substitution with the factor rows looked up; it carries only the substitution's own
// numbers and the table position of the next row.
class LookedUpSweep {
  public:
    struct State {
        double y1 = 0, y2 = 0, clean = 0;
        double e1 = 0, f2 = 0, f1 = 0; // e[j-1], f[j-2], f[j-1]
        std::size_t index = 0;         // table position of row j
    };

    LookedUpSweep(const CycledFactor &factor, const double *z, std::size_t n)
        : factor_(factor), z_(z), n_(n) {}

    State initial() const { return State{}; }

    void row(std::size_t j, State &c, double &dj, double &ej, double &yj) const {
        const CycledFactor::Row &row = factor_.at_index(c.index);
        c.clean = std::isfinite(z_[j]) ? z_[j] : (j == 0 ? 1000.0 : c.clean);
        double r = c.clean;
        if (j >= 1) r -= c.e1 * c.y1;
        if (j >= 2) r -= c.f2 * c.y2;
        dj = row.d;
        ej = row.e;
        yj = r / row.d;
        c.f2 = c.f1;
        c.f1 = row.f;
        c.e1 = row.e;
        c.y2 = c.y1;
        c.y1 = yj;
        if (j + 1 < n_) c.index = factor_.next_index(j, c.index);
    }

  private:
    const CycledFactor &factor_;
    const double *z_;
    std::size_t n_;
};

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
