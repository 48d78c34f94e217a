// The long-series paths (resampling, detrending in blocks, the per-beat form) keep less storage
// than the general spline and solve; their values must be exactly those of the general forms.
#include "detrend.h"
#include "spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hrv::Vec;

std::vector<double> irregular_rr(std::size_t n) {
    std::vector<double> rr(n);
    uint32_t state = 99;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        rr[i] = 850 + 80 * std::sin(0.05 * static_cast<double>(i)) +
                (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 60;
    }
    return rr;
}

std::vector<double> beat_times(const std::vector<double> &rr) {
    std::vector<double> t(rr.size());
    double clock = 0;
    for (std::size_t i = 0; i < rr.size(); ++i)
        t[i] = clock += std::max(rr[i], 1.0) / 1000;
    return t;
}

TEST(LongSeries, ResamplingEqualsTheGeneralSpline) {
    const std::vector<double> rr = irregular_rr(3000);
    const std::vector<double> t = beat_times(rr);
    const auto spline = hrv::build_cubic_spline(t.data(), rr.data(), rr.size());
    ASSERT_TRUE(spline.has_value());
    const Vec<double> samples = hrv::resample_rr(rr.data(), rr.size(), 4);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(std::floor(4 * t.back())) + 1);
    for (std::size_t k = 0; k < samples.size(); ++k)
        ASSERT_EQ(samples[k], hrv::evaluate_cubic_spline(*spline, false, static_cast<double>(k) * 0.25)) << k;
}

// The sum of squared residuals of (I + λ²·D2ᵀD2)·x = z, relative to |z|², for a trend x.
double relative_residual(const std::vector<double> &z, const Vec<double> &x, double lambda) {
    const std::size_t n = z.size();
    std::vector<double> second(n - 2), lhs(x.begin(), x.end());
    for (std::size_t r = 0; r + 2 < n; ++r)
        second[r] = x[r] - 2 * x[r + 1] + x[r + 2];
    const double q = lambda * lambda;
    for (std::size_t r = 0; r + 2 < n; ++r) {
        lhs[r] += q * second[r];
        lhs[r + 1] -= 2 * q * second[r];
        lhs[r + 2] += q * second[r];
    }
    double res = 0, norm = 0;
    for (std::size_t i = 0; i < n; ++i) {
        res += (lhs[i] - z[i]) * (lhs[i] - z[i]);
        norm += z[i] * z[i];
    }
    return res / norm;
}

// 10,000 points span several blocks of the back substitution.
TEST(LongSeries, BlockwiseDetrendingSolvesTheSystem) {
    const std::vector<double> z = irregular_rr(10000);
    const hrv::DetrendResult r = hrv::smoothness_priors_detrend(z.data(), z.size(), 500);
    ASSERT_EQ(r.trend.size(), z.size());
    EXPECT_LT(relative_residual(z, r.trend, 500), 1e-16); // q = 250,000 amplifies rounding
    const Vec<double> detrended = hrv::detrend_series(z.data(), z.size(), 500);
    Vec<double> in_place(z.begin(), z.end());
    hrv::detrend_series_in_place(in_place, 500);
    for (std::size_t i = 0; i < z.size(); ++i) {
        ASSERT_EQ(r.detrended[i], z[i] - r.trend[i]);
        ASSERT_EQ(detrended[i], r.detrended[i]);
        ASSERT_EQ(in_place[i], r.detrended[i]);
    }
}

// The per-beat form built from the general spline, uniform solve and spline again.
TEST(LongSeries, PerBeatFormEqualsItsGeneralComposition) {
    const std::vector<double> rr = irregular_rr(2500); // about 8,500 grid points at 4 Hz
    std::vector<double> t(rr.size());
    double clock = 0;
    for (std::size_t i = 0; i < rr.size(); ++i)
        t[i] = clock += rr[i] / 1000;
    const std::size_t m = static_cast<std::size_t>(std::floor(t.back() * 4)) + 1;
    const auto beats = hrv::build_cubic_spline(t.data(), rr.data(), rr.size());
    ASSERT_TRUE(beats.has_value());
    std::vector<double> grid_time(m), grid(m);
    for (std::size_t k = 0; k < m; ++k) {
        grid_time[k] = static_cast<double>(k) / 4;
        grid[k] = hrv::evaluate_cubic_spline(*beats, false, grid_time[k]);
    }
    const hrv::DetrendResult fit = hrv::smoothness_priors_detrend(grid.data(), m, 500);
    const auto trend = hrv::build_cubic_spline(grid_time.data(), fit.trend.data(), m);
    ASSERT_TRUE(trend.has_value());

    const hrv::DetrendResult r = hrv::smoothness_priors_detrend_nonuniform(rr.data(), rr.size(), 4, 500);
    ASSERT_EQ(r.trend.size(), rr.size());
    for (std::size_t i = 0; i < rr.size(); ++i) {
        ASSERT_EQ(r.trend[i], hrv::evaluate_cubic_spline(*trend, false, t[i])) << i;
        ASSERT_EQ(r.detrended[i], rr[i] - r.trend[i]);
    }
}

} // namespace

namespace {

// The smoothness-priors solve exactly as written down: full factor bands, forward and back
// substitution over whole arrays, in the same order of operations.
std::vector<double> plain_trend(const std::vector<double> &z, double lambda) {
    const std::size_t n = z.size();
    const double q = lambda * lambda;
    auto main_diag = [&](std::size_t j) {
        if (j == 0 || j == n - 1) return 1 + q;
        if (j == 1 || j == n - 2) return 1 + 5 * q;
        return 1 + 6 * q;
    };
    auto first_off = [&](std::size_t j) { return (j == 0 || j == n - 2) ? -2 * q : -4 * q; };
    std::vector<double> clean(n), d(n), e(n, 0.0), f(n, 0.0), y(n), x(n);
    for (std::size_t i = 0; i < n; ++i)
        clean[i] = std::isfinite(z[i]) ? z[i] : (i == 0 ? 1000.0 : clean[i - 1]);
    for (std::size_t j = 0; j < n; ++j) {
        double s = main_diag(j);
        if (j >= 1) s -= e[j - 1] * e[j - 1];
        if (j >= 2) s -= f[j - 2] * f[j - 2];
        d[j] = std::sqrt(std::max(s, 1e-15));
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
    for (std::size_t k = n; k-- > 0;) {
        double r = y[k];
        if (k + 1 < n) r -= e[k] * x[k + 1];
        if (k + 2 < n) r -= f[k] * x[k + 2];
        x[k] = r / d[k];
    }
    return x;
}

// The engine looks up factor rows once they start repeating and solves in blocks of 4,096 rows;
// neither may change a single bit. Lengths sit around block edges and make the series end just
// before, at and after the start of the repetition (about row 600 for λ 200, 1,300 for λ 500),
// counted from the end of the first block too.
TEST(LongSeries, SolveEqualsThePlainFactorisationBitForBit) {
    const double lambdas[] = {0.5, 10, 200, 500, 5000};
    const std::size_t lengths[] = {4,    5,    6,    7,    40,   600,  1300, 4096,
                                   4097, 4098, 4099, 4100, 4101, 9000, 20000};
    for (double lambda : lambdas) {
        for (std::size_t n : lengths) {
            std::vector<double> z = irregular_rr(n);
            if (n > 10) {
                z[3] = std::numeric_limits<double>::quiet_NaN();
                z[n - 2] = std::numeric_limits<double>::infinity();
            }
            const std::vector<double> reference = plain_trend(z, lambda);
            const hrv::DetrendResult r = hrv::smoothness_priors_detrend(z.data(), n, lambda);
            Vec<double> in_place(z.begin(), z.end());
            hrv::detrend_series_in_place(in_place, lambda);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(r.trend[i], reference[i]) << "lambda " << lambda << " n " << n << " i " << i;
                const double expected = z[i] - reference[i];
                if (std::isnan(expected)) {
                    ASSERT_TRUE(std::isnan(in_place[i]));
                } else {
                    ASSERT_EQ(in_place[i], expected) << "lambda " << lambda << " n " << n << " i " << i;
                }
            }
        }
    }
}

} // namespace
