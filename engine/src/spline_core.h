// The arithmetic of the engine's cubic spline, shared by the general spline and by the
// long-series paths (resampling, per-beat detrending) that keep only the second-order
// coefficients and derive the others per segment with the very same operations, so their
// values are identical to build_cubic_spline followed by evaluate_cubic_spline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace hrv::spline_core {

constexpr double kPivotFloor = 1e-14;

// Knot positions strictly increasing (a NaN step fails too).
template <class X> bool increasing(X x, std::size_t n) {
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (!(x(k + 1) - x(k) > 0)) return false;
    return true;
}

// Second-order coefficients c (n values) through (x(k), y[k]); v is scratch of n values.
// Expects n >= 2 and increasing knots. False when the system is near-singular.
template <class X> bool second_order(X x, const double *y, std::size_t n, double *c, double *v) {
    auto h = [&](std::size_t k) { return x(k + 1) - x(k); };
    auto s = [&](std::size_t k) { return (y[k + 1] - y[k]) / h(k); };
    for (std::size_t k = 0; k < n; ++k)
        c[k] = 0;
    if (n == 3) {
        // Natural end conditions.
        const double l1 = 2 * (x(2) - x(0)) - h(0) * 0.0;
        if (std::fabs(l1) < kPivotFloor) return false;
        const double mu1 = h(1) / l1;
        const double z1 = (3 * (s(1) - s(0)) - h(0) * 0.0) / l1;
        c[2] = 0;
        c[1] = z1 - mu1 * c[2];
        c[0] = 0.0 - 0.0 * c[1];
        return true;
    }
    if (n < 4) return true;
    // Not-a-knot: c_1 … c_{n-2} from a tridiagonal system solved row by row. w_r is kept in
    // c[r + 1] so that the back substitution runs in place.
    const std::size_t m = n - 2;
    double v_prev = 0, w_prev = 0;
    for (std::size_t r = 0; r < m; ++r) {
        double sub, diag, sup, rhs;
        if (r + 1 == m) {
            sub = h(n - 3) - h(n - 2);
            diag = 2 * h(n - 3) + h(n - 2);
            sup = 0;
            rhs = 3 * (s(n - 2) - s(n - 3)) * h(n - 3) / (h(n - 2) + h(n - 3));
        } else if (r == 0) {
            sub = 0;
            diag = h(0) + 2 * h(1);
            sup = h(1) - h(0);
            rhs = 3 * (s(1) - s(0)) * h(1) / (h(0) + h(1));
        } else {
            sub = h(r);
            diag = 2 * (h(r) + h(r + 1));
            sup = h(r + 1);
            rhs = 3 * (s(r + 1) - s(r));
        }
        const double pivot = r == 0 ? diag : diag - sub * v_prev;
        if (std::fabs(pivot) < kPivotFloor || std::isnan(pivot)) return false;
        v[r] = sup / pivot;
        c[r + 1] = r == 0 ? rhs / pivot : (rhs - sub * w_prev) / pivot;
        v_prev = v[r];
        w_prev = c[r + 1];
    }
    for (std::size_t r = m - 1; r-- > 0;)
        c[r + 1] = c[r + 1] - v[r] * c[r + 2];
    c[0] = c[1] - (c[2] - c[1]) * h(0) / h(1);
    c[n - 1] = c[n - 2] + (c[n - 2] - c[n - 3]) * h(n - 2) / h(n - 3);
    return true;
}

// Interleaved stretches of second_order_uniform's settled rows (below): their number, the rows each
// but the first starts early, and the fewest rows worth splitting.
constexpr std::size_t kChains = 4;
constexpr std::size_t kLeadRows = 64;
constexpr std::size_t kInterleavedRows = 8192;

inline std::size_t k_longest(const std::size_t *first, std::size_t chains) {
    std::size_t longest = 0;
    for (std::size_t k = 0; k < chains; ++k)
        longest = std::max(longest, first[k + 1] - first[k]);
    return longest;
}

// second_order for knots whose every step x(k+1) − x(k) comes out as exactly h (k·h or k / rate
// for a power-of-two rate), with the same operations on the same numbers. The middle rows of the
// elimination all have the same coefficients, so their pivots settle on a fixed point within a
// few dozen rows; from there the pivot is reused instead of recomputed, leaving one division per
// row. `scratch` (n values) is touched only when the pivots fail to settle.
template <class X>
bool second_order_uniform(X x, double h, const double *y, std::size_t n, double *c, double *scratch) {
    constexpr std::size_t kSettleRows = 64;
    if (n < 4) return second_order(x, y, n, c, scratch);
    auto s = [&](std::size_t k) { return (y[k + 1] - y[k]) / h; };
    const std::size_t m = n - 2;
    double v[kSettleRows];   // v_r of the rows before the pivots settle
    std::size_t settled = m; // first middle row from which v_r stays v_settled
    double v_settled = 0, pivot_settled = 0;
    double v_prev = 0, w_prev = 0;
    auto unusable = [](double pivot) { return std::fabs(pivot) < kPivotFloor || std::isnan(pivot); };

    // First row.
    double s_r = s(0), s_next = s(1);
    {
        const double diag = h + 2 * h, sup = h - h, rhs = 3 * (s_next - s_r) * h / (h + h);
        const double pivot = diag;
        if (unusable(pivot)) return false;
        v[0] = sup / pivot;
        c[1] = rhs / pivot;
        v_prev = v[0];
        w_prev = c[1];
    }
    // Middle rows, until the pivots settle.
    const double sub = h, diag = 2 * (h + h), sup = h;
    std::size_t r = 1;
    for (; r + 1 < m && settled == m; ++r) {
        s_r = s_next;
        s_next = s(r + 1);
        const double rhs = 3 * (s_next - s_r);
        const double pivot = diag - sub * v_prev;
        if (unusable(pivot)) return false;
        const double v_r = sup / pivot;
        if (r < kSettleRows) {
            v[r] = v_r;
            if (v_r == v_prev) {
                // The next pivot is diag − sub·v_r again: the same pivot and v from here on.
                settled = r;
                v_settled = v_r;
                pivot_settled = pivot;
            }
        } else {
            return second_order(x, y, n, c, scratch);
        }
        c[r + 1] = (rhs - sub * w_prev) / pivot;
        v_prev = v_r;
        w_prev = c[r + 1];
    }
    // The settled rows: w_r = (3·(s_{r+1} − s_r) − h·w_{r−1}) / pivot, one dependent division per
    // row. A long run is split into stretches whose chains run interleaved; each stretch but the
    // first starts kLeadRows early from w = 0, which each row scales down by h / pivot ≈ 0.27,
    // and its carried w is checked bit for bit against the one the stretch before ended with (a
    // stretch that differs is done again from it), so the values are those of one chain.
    if (r + 1 < m) {
        const std::size_t end = m - 1; // rows r … end − 1
        std::size_t first[kChains + 1];
        const bool interleaved = end - r >= kInterleavedRows;
        const std::size_t chains = interleaved ? kChains : 1;
        for (std::size_t k = 0; k < chains; ++k)
            first[k] = r + (end - r) / chains * k;
        first[chains] = end;
        struct Chain {
            std::size_t r, keep_from;
            double s_r, w;
        };
        auto row = [&](Chain &ch) {
            const double s_next_row = s(ch.r + 1);
            const double rhs = 3 * (s_next_row - ch.s_r);
            const double w = (rhs - sub * ch.w) / pivot_settled;
            if (ch.r >= ch.keep_from) c[ch.r + 1] = w;
            ch.s_r = s_next_row;
            ch.w = w;
            ++ch.r;
        };
        Chain chain[kChains];
        double lead_w[kChains] = {};
        for (std::size_t k = 0; k < chains; ++k) {
            const std::size_t start = k == 0 ? first[0] : first[k] - kLeadRows;
            chain[k] = Chain{start, first[k], k == 0 ? s_next : s(start), k == 0 ? w_prev : 0.0};
        }
        const std::size_t steps = (k_longest(first, chains)) + (chains > 1 ? kLeadRows : 0);
        for (std::size_t t = 0; t < steps; ++t) {
            for (std::size_t k = 0; k < chains; ++k) {
                Chain &ch = chain[k];
                if (ch.r >= first[k + 1]) continue;
                if (k > 0 && ch.r == first[k]) lead_w[k] = ch.w;
                row(ch);
            }
        }
        for (std::size_t k = 1; k < chains; ++k) {
            const double exact = c[first[k]];
            if (std::memcmp(&exact, &lead_w[k], sizeof exact) == 0) continue;
            Chain ch{first[k], first[k], s(first[k]), exact};
            while (ch.r < first[k + 1])
                row(ch);
        }
        v_prev = v_settled;
        w_prev = c[end];
    }
    // Last row.
    {
        const double sub_last = h - h, diag_last = 2 * h + h;
        const double rhs = 3 * (s(n - 2) - s(n - 3)) * h / (h + h);
        const double pivot = diag_last - sub_last * v_prev;
        if (unusable(pivot)) return false;
        c[m] = (rhs - sub_last * w_prev) / pivot;
    }
    for (std::size_t r = m - 1; r-- > 0;)
        c[r + 1] = c[r + 1] - (r < settled ? v[r] : v_settled) * c[r + 2];
    c[0] = c[1] - (c[2] - c[1]) * h / h;
    c[n - 1] = c[n - 2] + (c[n - 2] - c[n - 3]) * h / h;
    return true;
}

// Whether second_order_uniform over n knots of step h would fall back to the general elimination,
// the only case in which it writes its scratch: the same pivot steps, without the right sides.
inline bool uniform_needs_scratch(double h, std::size_t n) {
    constexpr std::size_t kSettleRows = 64;
    if (n < 4) return false;
    const std::size_t m = n - 2;
    const double sub = h, diag = 2 * (h + h), sup = h;
    double v_prev = (h - h) / (h + 2 * h);
    for (std::size_t r = 1; r + 1 < m; ++r) {
        const double pivot = diag - sub * v_prev;
        if (std::fabs(pivot) < kPivotFloor || std::isnan(pivot)) return false;
        const double v_r = sup / pivot;
        if (r >= kSettleRows) return true;
        if (v_r == v_prev) return false;
        v_prev = v_r;
    }
    return false;
}

// First- and third-order coefficients of segment k.
template <class X>
void segment_coefficients(X x, const double *y, const double *c, std::size_t k, double &b, double &d) {
    const double h = x(k + 1) - x(k);
    const double s = (y[k + 1] - y[k]) / h;
    b = s - (2 * c[k] + c[k + 1]) * h / 3;
    d = (c[k + 1] - c[k]) / (3 * h);
}

inline double segment_value(double a, double b, double c, double d, double t) {
    return (a + b * t) + c * t * t + d * t * t * t;
}

// Knot positions held in an array.
struct ArrayKnots {
    const double *t;
    double operator()(std::size_t k) const { return t[k]; }
};

// Evaluates the spline without extrapolation at non-decreasing positions.
template <class X> class ClampedWalker {
  public:
    ClampedWalker(X x, const double *y, const double *c, std::size_t n) : x_(x), y_(y), c_(c), n_(n) {
        segment_coefficients(x_, y_, c_, 0, b_, d_);
    }
    double operator()(double at) {
        if (at <= x_(0)) return y_[0];
        if (at >= x_(n_ - 1)) return y_[n_ - 1];
        const std::size_t before = seg_;
        while (seg_ + 2 < n_ && at >= x_(seg_ + 1))
            ++seg_;
        if (seg_ != before) segment_coefficients(x_, y_, c_, seg_, b_, d_);
        const double origin = x_(seg_);
        return segment_value(y_[seg_], b_, c_[seg_], d_, at - origin);
    }

  private:
    X x_;
    const double *y_;
    const double *c_;
    std::size_t n_;
    std::size_t seg_ = 0;
    double b_ = 0, d_ = 0;
};

} // namespace hrv::spline_core
