#include "spline.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
constexpr double kPivotFloor = 1e-14;
constexpr double kMaxResampledSamples = 1e8;
} // namespace

std::optional<CubicSpline> build_cubic_spline(const double *x, const double *y, std::size_t n) {
    if (n < 2 || !x || !y) return std::nullopt;
    Vec<double> h(n - 1), s(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        h[k] = x[k + 1] - x[k];
        if (!(h[k] > 0)) return std::nullopt;
        s[k] = (y[k + 1] - y[k]) / h[k];
    }
    CubicSpline sp;
    sp.x.assign(x, x + n);
    sp.a.assign(y, y + n);
    sp.c.assign(n, 0.0);
    Vec<double> &c = sp.c;

    if (n == 3) {
        // Natural end conditions.
        Vec<double> l(n), mu(n), z(n);
        l[0] = 1;
        mu[0] = 0;
        z[0] = 0;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            l[i] = 2 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
            if (std::fabs(l[i]) < kPivotFloor) return std::nullopt;
            mu[i] = h[i] / l[i];
            z[i] = (3 * (s[i] - s[i - 1]) - h[i - 1] * z[i - 1]) / l[i];
        }
        c[n - 1] = 0;
        for (std::size_t j = n - 1; j-- > 0;) c[j] = z[j] - mu[j] * c[j + 1];
    } else if (n >= 4) {
        // Not-a-knot: solve for c_1 … c_{n-2}. Rows are formed as the sweep reaches them, so a
        // long series needs only the two elimination lists besides the spline itself.
        const std::size_t m = n - 2;
        struct Row {
            double sub, diag, sup, rhs;
        };
        auto row = [&](std::size_t r) -> Row {
            if (r == m - 1)
                return {h[n - 3] - h[n - 2], 2 * h[n - 3] + h[n - 2], 0.0,
                        3 * (s[n - 2] - s[n - 3]) * h[n - 3] / (h[n - 2] + h[n - 3])};
            if (r == 0) return {0.0, h[0] + 2 * h[1], h[1] - h[0], 3 * (s[1] - s[0]) * h[1] / (h[0] + h[1])};
            return {h[r], 2 * (h[r] + h[r + 1]), h[r + 1], 3 * (s[r + 1] - s[r])};
        };
        Vec<double> v(m), w(m);
        for (std::size_t r = 0; r < m; ++r) {
            const Row rw = row(r);
            const double pivot = r == 0 ? rw.diag : rw.diag - rw.sub * v[r - 1];
            if (std::fabs(pivot) < kPivotFloor || std::isnan(pivot)) return std::nullopt;
            v[r] = rw.sup / pivot;
            w[r] = r == 0 ? rw.rhs / pivot : (rw.rhs - rw.sub * w[r - 1]) / pivot;
        }
        double u = w[m - 1];
        c[m] = u;
        for (std::size_t r = m - 1; r-- > 0;) {
            u = w[r] - v[r] * u;
            c[r + 1] = u;
        }
        c[0] = c[1] - (c[2] - c[1]) * h[0] / h[1];
        c[n - 1] = c[n - 2] + (c[n - 2] - c[n - 3]) * h[n - 2] / h[n - 3];
    }

    sp.b.resize(n - 1);
    sp.d.resize(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        sp.b[k] = s[k] - (2 * c[k] + c[k + 1]) * h[k] / 3;
        sp.d[k] = (c[k + 1] - c[k]) / (3 * h[k]);
    }
    return sp;
}

namespace {
inline double segment_value(const CubicSpline &sp, std::size_t k, double t) {
    return (sp.a[k] + sp.b[k] * t) + sp.c[k] * t * t + sp.d[k] * t * t * t;
}
} // namespace

double evaluate_cubic_spline(const CubicSpline &sp, bool extrapolate, double x) {
    const std::size_t n = sp.x.size();
    if (n == 0) return 0;
    if (x <= sp.x[0]) return extrapolate && n >= 2 ? segment_value(sp, 0, x - sp.x[0]) : sp.a[0];
    if (x >= sp.x[n - 1])
        return extrapolate && n >= 2 ? segment_value(sp, n - 2, x - sp.x[n - 2]) : sp.a[n - 1];
    std::size_t lo = 0, hi = n - 1;
    while (lo < hi - 1) {
        std::size_t mid = (lo + hi) / 2;
        if (x >= sp.x[mid])
            lo = mid;
        else
            hi = mid;
    }
    return segment_value(sp, lo, x - sp.x[lo]);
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
    auto spline = build_cubic_spline(t.data(), rr, n);
    if (!spline) return {};
    const double step = 1.0 / fs;
    const double count = std::floor(fs * total) + 1;
    Vec<double> out(static_cast<std::size_t>(count));
    // Samples come in increasing time, so walk the segments instead of bisecting each one.
    const CubicSpline &sp = *spline;
    std::size_t seg = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double x = static_cast<double>(k) * step;
        if (x <= sp.x[0]) {
            out[k] = sp.a[0];
        } else if (x >= sp.x[n - 1]) {
            out[k] = sp.a[n - 1];
        } else {
            while (seg + 2 < n && x >= sp.x[seg + 1]) ++seg;
            out[k] = segment_value(sp, seg, x - sp.x[seg]);
        }
    }
    return out;
}

} // namespace hrv
