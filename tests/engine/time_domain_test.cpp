#include "steps.h"
#include "time_domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using hrv::Vec;

const hrv::DetrendOptions kPipeline{hrv::kDetrendSmoothnessPriors, 500};

hrv_core_time_domain metrics(const std::vector<double> &rr, hrv::DetrendOptions options = kPipeline) {
    return hrv::compute_time_domain(rr.data(), rr.size(), options, nullptr);
}

TEST(TimeDomain, HandWorkedCases) {
    struct Case {
        const char *name;
        std::vector<double> rr;
        double mean_rr, mean_hr, sdnn, rmssd, pnn50;
        int64_t nn50, beats;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0, 0, 0, 0},
        {"single", {1000}, 1000, 60, 0, 0, 0, 0, 1},
        {"flat", {800, 800, 800, 800}, 800, 75, 0, 0, 0, 0, 4},
        // Three values: plain SD about the mean, √(2400 / 2).
        {"three", {800, 860, 800}, 820, 60000.0 / 820, std::sqrt(1200.0), 60, 100, 2, 3},
        // Two values: plain SD; one difference of 100.
        {"two", {700, 800}, 750, 80, std::sqrt(5000.0), 100, 100, 1, 2},
        // A difference of exactly 50 is not counted; 50.5 is.
        {"threshold",
         {800, 850, 800, 850.5},
         825.125,
         60000 / 825.125,
         -1,
         std::sqrt((2500 + 2500 + 2550.25) / 3),
         100.0 / 3,
         1,
         4},
        // Deviations −600, 200, 400 about −200; differences 800 and 200.
        {"non-positive mean", {-800, 0, 200}, -200, 0, std::sqrt(280000.0), std::sqrt(340000.0), 100, 2, 3},
    };
    for (const Case &c : cases) {
        const hrv_core_time_domain t = metrics(c.rr);
        EXPECT_NEAR(t.mean_rr_ms, c.mean_rr, 1e-9) << c.name;
        EXPECT_NEAR(t.mean_hr_bpm, c.mean_hr, 1e-9) << c.name;
        if (c.sdnn >= 0) { // negative: the detrended SDNN is checked elsewhere
            EXPECT_NEAR(t.sdnn_ms, c.sdnn, 1e-6) << c.name; // the banded solve leaves rounding
        }
        EXPECT_NEAR(t.rmssd_ms, c.rmssd, 1e-9) << c.name;
        EXPECT_NEAR(t.pnn50_percent, c.pnn50, 1e-9) << c.name;
        EXPECT_EQ(t.nn50, c.nn50) << c.name;
        EXPECT_EQ(t.total_beats, c.beats) << c.name;
    }
}

TEST(TimeDomain, StandardDeviationAbout) {
    const double v[] = {1, 2, 3, 4};
    EXPECT_NEAR(hrv::standard_deviation_about(v, 4, 2.5), std::sqrt(5.0 / 3), 1e-15);
    EXPECT_NEAR(hrv::standard_deviation_about(v, 4, 0), std::sqrt(30.0 / 3), 1e-15); // about another centre
    EXPECT_EQ(hrv::standard_deviation_about(v, 1, 0), 0);
}

// R-R values that follow y(t) at their own beat times (the fixed point t_i = t_{i-1} + y(t_i)/1000).
template <class F> std::vector<double> sampled_at_beats(F y, double seconds) {
    std::vector<double> rr;
    double t = 0;
    while (t < seconds) {
        double next = t + 1;
        for (int k = 0; k < 20; ++k)
            next = t + y(next) / 1000;
        rr.push_back(y(next));
        t = next;
    }
    return rr;
}

// SDNN is taken after the slow drift is removed: a 0.25 Hz sine of amplitude 40 ms over a 150 ms
// linear drift keeps SDNN near 40/√2 (the smoothness-priors filter passes 0.25 Hz untouched),
// while the plain SD of the list includes the drift.
TEST(TimeDomain, SdnnIgnoresSlowDrift) {
    const double amplitude = 40;
    auto signal = [&](double t) { return 900 + 150 * t / 600 + amplitude * std::sin(2 * M_PI * 0.25 * t); };
    const std::vector<double> rr = sampled_at_beats(signal, 600);
    const hrv_core_time_domain t = metrics(rr);
    EXPECT_NEAR(t.sdnn_ms, amplitude / std::sqrt(2.0), 0.03 * amplitude / std::sqrt(2.0));
    const hrv_core_time_domain plain = metrics(rr, {hrv::kDetrendMean, 500});
    EXPECT_GT(plain.sdnn_ms, t.sdnn_ms + 10);

    // The pipeline's ready-made series (mean added back) gives the same SDNN.
    const Vec<double> detrended = hrv::detrended_rr_with_mean(rr.data(), rr.size());
    const hrv_core_time_domain given = hrv::compute_time_domain(rr.data(), rr.size(), kPipeline, &detrended);
    EXPECT_NEAR(given.sdnn_ms, t.sdnn_ms, 1e-9);
    // A ready series of the wrong length is ignored rather than read out of bounds.
    const Vec<double> wrong(5, 1.0);
    EXPECT_NEAR(hrv::compute_time_domain(rr.data(), rr.size(), kPipeline, &wrong).sdnn_ms, t.sdnn_ms, 1e-9);
}

TEST(TimeDomain, RisingSeriesLosesItsTrend) {
    std::vector<double> rr;
    for (int i = 0; i < 20; ++i)
        rr.push_back(700 + 10 * i);
    const hrv_core_time_domain t = metrics(rr);
    EXPECT_NEAR(t.rmssd_ms, 10, 1e-9);
    EXPECT_EQ(t.nn50, 0);
    // Plain SD of the list is 59.16 ms; nearly all of it is the trend.
    EXPECT_NEAR(hrv::standard_deviation_about(rr.data(), rr.size(), 795), 59.16, 0.01);
    EXPECT_LT(t.sdnn_ms, 5);
}

TEST(DetrendedRrWithMean, KeepsTheLevelAndShortListsAsTheyAre) {
    const std::vector<double> short_list = {800, 900, 1000};
    const Vec<double> same = hrv::detrended_rr_with_mean(short_list.data(), short_list.size());
    EXPECT_EQ(std::vector<double>(same.begin(), same.end()), short_list);

    // A constant list detrends to itself: the trend is the constant and the mean comes back.
    const std::vector<double> flat(50, 950.0);
    const Vec<double> d = hrv::detrended_rr_with_mean(flat.data(), flat.size());
    ASSERT_EQ(d.size(), flat.size());
    for (double v : d)
        EXPECT_NEAR(v, 950, 1e-6);
}

} // namespace
