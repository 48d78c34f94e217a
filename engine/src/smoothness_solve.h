// The banded Cholesky solve of the smoothness-priors system (I + λ²·D2ᵀD2)·x = z', row by row,
// shared by the plain detrending and the analysis pipeline.
#pragma once

#include "memory.h"
#include "scratch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace hrv::smoothness {

constexpr double kPivotFloor = 1e-15;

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
        row_of(j, z_[j], st, dj, ej, yj);
    }
    // The same with the input value handed in.
    void row_of(std::size_t j, double zj, State &st, double &dj, double &ej, double &yj) const {
        // Non-finite values must not spread through the solve: hold the previous clean value.
        st.clean = std::isfinite(zj) ? zj : (j == 0 ? 1000.0 : st.clean);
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
    using Row = FactorRow;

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
            own_.push_back(r);
            if (j < 2 || j + 3 >= n) continue; // only interior rows before the last one recur
            const Key key = key_of(st);
            const auto [it, inserted] = seen.try_emplace(key, j);
            if (inserted) continue;
            // The state after row j is the one after row j0: rows j0+1 … j repeat from here on.
            cycle_first_ = it->second + 1;
            period_ = j - it->second;
            direct_end_ = j + 1;
            // The last two rows have their own coefficients; they continue from row n-3's state.
            own_.resize(direct_end_ + 2);
            rows_ = own_.data();
            add_last_rows(factor_rows);
            return true;
        }
        direct_end_ = n;
        rows_ = own_.data();
        return true;
    }

    // The same rows with those before the last two taken from `kept`, which is filled for q when
    // it holds another λ's; the last two are written into it.
    bool build(std::size_t n, double q, KeptFactorCycle &kept) {
        if (!kept.built || std::memcmp(&kept.q, &q, sizeof q) != 0) find_cycle(q, kept);
        // A series that ends before the cycle is found has all its rows computed in turn.
        if (!kept.cyclic || n < kept.direct_end + 3) return build(n, q);
        n_ = n;
        cycle_first_ = kept.cycle_first;
        period_ = kept.period;
        direct_end_ = kept.direct_end;
        rows_ = kept.rows.data();
        add_last_rows(ForwardSweep(nullptr, n, q));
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
    // Table position of row j - 1, given that of row j (j >= 1).
    std::size_t previous_index(std::size_t j, std::size_t index_of_j) const {
        const std::size_t k = j - 1;
        if (k < direct_end_) return k;
        if (k + 2 >= n_) return tail_first_ + (k - (n_ - 2));
        if (j + 2 >= n_) return index(k); // leaving the last two rows
        return index_of_j == cycle_first_ ? direct_end_ - 1 : index_of_j - 1;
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

    // Rows n-2 and n-1 have their own coefficients; they continue from row n-3's state and go
    // right after the cycle, where rows_ has room for them.
    void add_last_rows(const ForwardSweep &factor_rows) {
        ForwardSweep::State st;
        st.e1 = at(n_ - 3).e;
        st.f1 = at(n_ - 3).f;
        st.f2 = at(n_ - 4).f;
        tail_first_ = direct_end_;
        for (std::size_t t = n_ - 2; t < n_; ++t) {
            Row &r = rows_[tail_first_ + (t - (n_ - 2))];
            factor_rows.factor_row(t, st, r.d, r.e, r.f);
            ForwardSweep::shift_factor(st, r.e, r.f);
        }
    }

    // The rows of a series too long to end before its cycle: interior rows only, so the same
    // for every such length. Kept only when the cycle shows up within kMaxRows.
    static void find_cycle(double q, KeptFactorCycle &kept) {
        kept.built = false;
        CycledFactor unbounded;
        // Longer than kMaxRows + 3, a series' rows before kMaxRows are all interior rows.
        kept.cyclic = unbounded.build(kMaxRows + 4, q);
        if (kept.cyclic) {
            kept.direct_end = unbounded.direct_end_;
            kept.cycle_first = unbounded.cycle_first_;
            kept.period = unbounded.period_;
            FactorRow *rows = kept.rows.get(kept.direct_end + 2);
            std::memcpy(rows, unbounded.own_.data(), kept.direct_end * sizeof(FactorRow));
        }
        kept.q = q;
        kept.built = true;
    }

    static constexpr std::size_t kMaxRows = 1 << 16;
    std::size_t n_ = 0;
    std::size_t direct_end_ = 0;  // rows 0 … direct_end_-1 are stored in order
    std::size_t cycle_first_ = 0; // first row of the repeating run
    std::size_t period_ = 0;
    std::size_t tail_first_ = 0; // table position of row n-2
    Vec<Row> own_;               // the rows when none are kept
    Row *rows_ = nullptr;
};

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
        row_of(j, z_[j], c, dj, ej, yj);
    }
    void row_of(std::size_t j, double zj, State &c, double &dj, double &ej, double &yj) const {
        const CycledFactor::Row &row = factor_.at_index(c.index);
        c.clean = std::isfinite(zj) ? zj : (j == 0 ? 1000.0 : c.clean);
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

// Rows per block of the plain back substitution, and the length from which factor rows are looked up.
constexpr std::size_t kBlockRows = 4096;

// The solve of solve_smoothness_priors_kept with z[j] = source(j), stored in z_store when that is
// not null, and read back from z: a series computed on the way enters the forward sweep as soon as
// it is known, so the computing and the sweep's chain of dependent divisions overlap.
template <class Source>
void solve_kept(Source source, double *z_store, const double *z, std::size_t n, double lambda,
                double *trend_out, double *detrended_out, SolveScratch &scratch) {
    const double q = lambda * lambda;
    double *y = scratch.forward.get(n);
    double x1 = 0, x2 = 0; // x[k+1], x[k+2]
    auto put = [&](std::size_t k, double xk) {
        const double zk = z[k];
        if (detrended_out) detrended_out[k] = zk - xk;
        if (trend_out) trend_out[k] = xk;
        x2 = x1;
        x1 = xk;
    };
    auto input = [&](std::size_t j) {
        const double zj = source(j);
        if (z_store) z_store[j] = zj;
        return zj;
    };
    CycledFactor factor;
    if (n > kBlockRows && factor.build(n, q, scratch.cycle)) {
        const LookedUpSweep sweep(factor, nullptr, n);
        LookedUpSweep::State st = sweep.initial();
        double dj, ej;
        for (std::size_t j = 0; j < n; ++j)
            sweep.row_of(j, input(j), st, dj, ej, y[j]);
        std::size_t index = factor.index(n - 1);
        for (std::size_t k = n; k-- > 0;) {
            const CycledFactor::Row &row = factor.at_index(index);
            double r = y[k];
            if (k + 1 < n) r -= row.e * x1;
            if (k + 2 < n) r -= row.f * x2; // f is q / d, the division the block-wise solve repeats
            put(k, r / row.d);
            if (k > 0) index = factor.previous_index(k, index);
        }
        return;
    }
    double *d = scratch.rows.get(2 * n);
    double *e = d + n;
    const ForwardSweep sweep(nullptr, n, q);
    ForwardSweep::State st = sweep.initial();
    for (std::size_t j = 0; j < n; ++j)
        sweep.row_of(j, input(j), st, d[j], e[j], y[j]);
    for (std::size_t k = n; k-- > 0;) {
        double r = y[k];
        if (k + 1 < n) r -= e[k] * x1;
        if (k + 2 < n) r -= (q / d[k]) * x2;
        put(k, r / d[k]);
    }
}

} // namespace hrv::smoothness
