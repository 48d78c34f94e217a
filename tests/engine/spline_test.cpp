#include "spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using hrv::build_cubic_spline;
using hrv::evaluate_cubic_spline;
using hrv::resample_rr;

namespace {

struct SplineCase {
    const char *name;
    std::vector<double> x, y;
    double at;
    bool extrapolate;
    double expected;
};

TEST(CubicSpline, ValuesFromKnownCurves) {
    const std::vector<SplineCase> cases = {
        {"line midpoint", {0, 1}, {0, 2}, 0.5, false, 1.0},
        {"line extrapolated", {0, 1}, {0, 2}, 2.0, true, 4.0},
        {"line clamped", {0, 1}, {0, 2}, 2.0, false, 2.0},
        {"line clamped before", {0, 1}, {0, 2}, -1.0, false, 0.0},
        // Natural spline through a hat: c1 = -1.5, b0 = 1.5 - (-1.5)/3 = 1.25... value at 0.5 = 0.6875.
        {"natural three points", {0, 1, 2}, {0, 1, 0}, 0.5, false, 0.6875},
        // Not-a-knot reproduces any cubic exactly.
        {"cubic reproduced", {0, 1, 2, 3}, {0, 1, 8, 27}, 1.5, false, 3.375},
        {"cubic extrapolated", {0, 1, 2, 3}, {0, 1, 8, 27}, 4.0, true, 64.0},
        {"cubic extrapolated left", {0, 1, 2, 3}, {0, 1, 8, 27}, -1.0, true, -1.0},
        {"cubic uneven knots", {0, 0.5, 2, 3, 3.2}, {0, 0.125, 8, 27, 32.768}, 2.5, false, 15.625},
    };
    for (const auto &c : cases) {
        auto sp = build_cubic_spline(c.x.data(), c.y.data(), c.x.size());
        ASSERT_TRUE(sp) << c.name;
        EXPECT_NEAR(evaluate_cubic_spline(*sp, c.extrapolate, c.at), c.expected, 1e-9) << c.name;
    }
}

TEST(CubicSpline, PassesThroughEveryKnotOfLongSeries) {
    std::vector<double> x, y;
    for (int i = 0; i < 200; ++i) {
        x.push_back(i * 0.8 + 0.1 * std::sin(i));
        y.push_back(std::cos(i * 0.37) * 100 + 800);
    }
    auto sp = build_cubic_spline(x.data(), y.data(), x.size());
    ASSERT_TRUE(sp);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(evaluate_cubic_spline(*sp, false, x[i]), y[i], 1e-9);
}

TEST(CubicSpline, RefusesUnusableKnots) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> bad_knots = {
        {0, 1, 1, 2},  // repeated position
        {0, 2, 1, 3},  // decreasing
        {0, nan, 2, 3} // NaN is not greater
    };
    const std::vector<double> y = {1, 2, 3, 4};
    for (const auto &x : bad_knots)
        EXPECT_FALSE(build_cubic_spline(x.data(), y.data(), 4));
    const double one = 1;
    EXPECT_FALSE(build_cubic_spline(&one, &one, 1));
}

TEST(ResampleRR, GridAndEdgeCases) {
    const std::vector<double> even = {1000, 1000};
    auto samples = resample_rr(even.data(), even.size(), 4.0);
    ASSERT_EQ(samples.size(), 9u); // beats at 1 s and 2 s, grid 0 … 2 s
    for (double v : samples)
        EXPECT_DOUBLE_EQ(v, 1000);

    const std::vector<double> too_short = {100, 100};
    EXPECT_TRUE(resample_rr(too_short.data(), too_short.size(), 4.0).empty());
    EXPECT_TRUE(resample_rr(even.data(), even.size(), 0.0).empty());
    EXPECT_TRUE(resample_rr(even.data(), 1, 4.0).empty());
}

TEST(ResampleRR, SamplesBeforeFirstBeatTakeItsValueAndLineIsFollowed) {
    // Beats at 0.5, 1.1, 1.8, 2.6 s with values rising linearly in time: the spline is that line.
    const std::vector<double> rr = {500, 600, 700, 800};
    auto samples = resample_rr(rr.data(), rr.size(), 4.0);
    ASSERT_EQ(samples.size(), 11u); // floor(4 * 2.6) + 1
    EXPECT_DOUBLE_EQ(samples[0], 500);
    EXPECT_DOUBLE_EQ(samples[1], 500);
    EXPECT_DOUBLE_EQ(samples[2], 500); // 0.5 s is the first knot
    // Rising knots give a rising series between the first and the last beat.
    for (std::size_t k = 3; k < samples.size(); ++k)
        EXPECT_GT(samples[k], samples[k - 1]);
}

TEST(ResampleRR, ZeroIntervalAdvancesOneMillisecondAndStaysAKnot) {
    const std::vector<double> rr = {1000, 0, 1000, 1000};
    auto samples = resample_rr(rr.data(), rr.size(), 4.0);
    // Beats at 1.000, 1.001, 2.001, 3.001 s: T = 3.001 → 13 samples.
    ASSERT_EQ(samples.size(), 13u);
    EXPECT_DOUBLE_EQ(samples[4], 1000); // 1.0 s is exactly the first knot
}

TEST(ResampleRR, NonFiniteIntervalsGiveNoSeries) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {inf, nan}) {
        const std::vector<double> rr = {800, bad, 800, 800};
        EXPECT_TRUE(resample_rr(rr.data(), rr.size(), 4.0).empty());
    }
    const std::vector<double> huge = {800, 1e300, 800};
    EXPECT_TRUE(resample_rr(huge.data(), huge.size(), 4.0).empty());
    // A 35-day "interval" would need 12 million samples: refused rather than ground through.
    const std::vector<double> month = {800, 35 * 86400e3, 800};
    EXPECT_TRUE(resample_rr(month.data(), month.size(), 4.0).empty());
}

} // namespace
