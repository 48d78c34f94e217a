/*
 * Tests for hrv::smoothness_priors_detrend, which returns a trend and the input minus that trend,
 * checked against a dense Gaussian-elimination solve of (I + λ² D2ᵀD2) x = z. The uniform cases
 * cover agreement over several lengths and λ values, short series, λ that is zero, negative or
 * NaN, and constants or lines, which are returned as their own trend. Non-finite inputs are
 * expected to be replaced before solving: by the previous value, or by 1000 when the first value
 * is bad. The per-beat form is rebuilt step by step from a cubic spline, a 4 Hz grid, a dense
 * solve and a spline back to the beat times.
 */
#include "detrend.h"
#include "spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Dense reference: solve (I + λ² D2ᵀD2) x = z by Gaussian elimination with partial pivoting.
std::vector<double> dense_trend(const std::vector<double> &z, double lambda) {
    const std::size_t n = z.size();
    // Augmented matrix: n rows by n + 1 columns, with column n holding the right-hand side z.
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        a[i][i] = 1;
        a[i][n] = z[i];
    }
    const double q = lambda * lambda;
    // Each row of D2 contributes q times the outer product of (1, -2, 1), so an interior diagonal
    // entry adds up to 1 + 6q from the three rows that touch it.
    for (std::size_t r = 0; r + 2 < n; ++r) { // row r of D2 touches r, r+1, r+2
        const double w[3] = {1, -2, 1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[r + i][r + j] += q * w[i] * w[j];
    }
    // Forward elimination with partial pivoting. Swapping whole rows also moves the
    // right-hand-side column, so the system stays consistent.
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            // Starts at column c because the entries to its left are already zero in both rows.
            for (std::size_t k = c; k <= n; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    std::vector<double> x(n);
    // Counts down with an unsigned index: the test i-- > 0 stops after i reaches 0.
    for (std::size_t i = n; i-- > 0;) {
        double s = a[i][n];
        for (std::size_t k = i + 1; k < n; ++k)
            s -= a[i][k] * x[k];
        x[i] = s / a[i][i];
    }
    return x;
}

TEST(SmoothnessPriors, MatchesDenseSolve) {
    // n = 4 is the smallest length here with two D2 rows, and 40 goes well beyond the stencil
    // width.
    for (std::size_t n : {4u, 5u, 9u, 40u}) {
        for (double lambda : {0.5, 10.0, 500.0}) {
            std::vector<double> z(n);
            for (std::size_t i = 0; i < n; ++i)
                z[i] = 800 + 40 * std::sin(0.7 * i) + 3.0 * i;
            const auto result = hrv::smoothness_priors_detrend(z.data(), n, lambda);
            const auto reference = dense_trend(z, lambda);
            ASSERT_EQ(result.trend.size(), n);
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_NEAR(result.trend[i], reference[i], 1e-7) << "n=" << n << " lambda=" << lambda;
                EXPECT_NEAR(result.detrended[i], z[i] - reference[i], 1e-7);
            }
        }
    }
}

TEST(SmoothnessPriors, ShortSeriesAndNonPositiveLambda) {
    // A null pointer with zero length must give an empty result and not be read.
    EXPECT_TRUE(hrv::smoothness_priors_detrend(nullptr, 0, 500).trend.empty());
    const std::vector<double> three = {1, 2, 3};
    // Three values are returned as their own trend, with a residual of zero.
    auto short_result = hrv::smoothness_priors_detrend(three.data(), 3, 500);
    EXPECT_EQ(std::vector<double>(short_result.trend.begin(), short_result.trend.end()), three);
    EXPECT_EQ(std::vector<double>(short_result.detrended.begin(), short_result.detrended.end()),
              std::vector<double>(3, 0.0));
    const std::vector<double> five = {5, 1, 4, 2, 3};
    // A NaN λ fails every ordered comparison, so it must take the same pass-through path as 0 and
    // -3.
    for (double lambda : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto r = hrv::smoothness_priors_detrend(five.data(), 5, lambda);
        EXPECT_EQ(std::vector<double>(r.trend.begin(), r.trend.end()), five);
    }
}

// D2 maps a constant or a straight line to zero, so x = z solves the system exactly and the
// residual is only rounding.
TEST(SmoothnessPriors, ConstantsAndLinesAreTheirOwnTrend) {
    std::vector<double> constant(50, 812.5), line(50);
    for (std::size_t i = 0; i < line.size(); ++i)
        line[i] = 700 + 2.5 * i;
    for (const auto *series : {&constant, &line}) {
        auto r = hrv::smoothness_priors_detrend(series->data(), series->size(), 500);
        for (std::size_t i = 0; i < series->size(); ++i)
            EXPECT_NEAR(r.detrended[i], 0, 1e-6);
    }
}

TEST(SmoothnessPriors, NonFiniteValuesDoNotSpreadIntoTheTrend) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> z = {800, 810, nan, 820, 805, 815};
    // The expected cleaning: the NaN at index 2 takes the previous value, 810.
    std::vector<double> cleaned = {800, 810, 810, 820, 805, 815};
    auto r = hrv::smoothness_priors_detrend(z.data(), z.size(), 3);
    auto reference = dense_trend(cleaned, 3);
    for (std::size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(r.trend[i], reference[i], 1e-9);
    // The residual at the bad sample is z minus trend, so it stays NaN.
    EXPECT_TRUE(std::isnan(r.detrended[2]));

    std::vector<double> first_bad = {std::numeric_limits<double>::infinity(), 900, 905, 910};
    auto r2 = hrv::smoothness_priors_detrend(first_bad.data(), 4, 2);
    // An infinite first value has no predecessor and is expected to become 1000.
    auto reference2 = dense_trend({1000, 900, 905, 910}, 2);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(r2.trend[i], reference2[i], 1e-9);
}

TEST(SmoothnessPriorsPerBeat, FollowsGridPipelineOfTheSpline) {
    // Rebuild the per-beat result from its definition: spline → 4 Hz grid → dense trend → spline back.
    std::vector<double> rr;
    for (int i = 0; i < 60; ++i)
        rr.push_back(900 + 60 * std::sin(i * 0.45) + 2 * i);
    std::vector<double> t(rr.size());
    double clock = 0;
    for (std::size_t i = 0; i < rr.size(); ++i)
        t[i] = (clock += rr[i] / 1000);
    auto beat_spline = hrv::build_cubic_spline(t.data(), rr.data(), rr.size());
    ASSERT_TRUE(beat_spline);
    // Grid from 0 s in 0.25 s steps up to the last beat. For example, a last beat at 54.3 s gives
    // floor(217.2) + 1 = 218 points.
    const std::size_t m = static_cast<std::size_t>(std::floor(t.back() * 4)) + 1;
    std::vector<double> grid(m), grid_t(m);
    for (std::size_t k = 0; k < m; ++k)
        grid[k] = hrv::evaluate_cubic_spline(*beat_spline, false, grid_t[k] = k / 4.0);
    auto grid_trend = dense_trend(grid, 50);
    auto back = hrv::build_cubic_spline(grid_t.data(), grid_trend.data(), m);
    ASSERT_TRUE(back);

    auto r = hrv::smoothness_priors_detrend_nonuniform(rr.data(), rr.size(), 4.0, 50);
    ASSERT_EQ(r.trend.size(), rr.size());
    for (std::size_t i = 0; i < rr.size(); ++i) {
        const double expected = hrv::evaluate_cubic_spline(*back, false, t[i]);
        EXPECT_NEAR(r.trend[i], expected, 1e-6);
        EXPECT_NEAR(r.detrended[i], rr[i] - expected, 1e-6);
    }
}

TEST(SmoothnessPriorsPerBeat, FallbacksAndOddIntervals) {
    // T = 0.4 s, M = 2 grid points: falls back to the uniform form on the intervals themselves.
    const std::vector<double> short_beats = {100, 100, 100, 100};
    // Four 100 ms beats end at 0.4 s, so floor(1.6) + 1 = 2 grid points, too few to detrend on a
    // grid.
    auto r = hrv::smoothness_priors_detrend_nonuniform(short_beats.data(), 4, 4.0, 500);
    auto uniform = hrv::smoothness_priors_detrend(short_beats.data(), 4, 500);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(r.trend[i], uniform.trend[i]);

    // Zero, negative and non-finite intervals advance the beat clock by 1 s and never crash.
    const std::vector<double> odd = {800, 0,   -50, std::numeric_limits<double>::infinity(),
                                     820, 790, 805, 800};
    // Only the length is checked: the result must have one entry per input interval.
    auto r2 = hrv::smoothness_priors_detrend_nonuniform(odd.data(), odd.size(), 4.0, 500);
    EXPECT_EQ(r2.trend.size(), odd.size());
}

} // namespace
