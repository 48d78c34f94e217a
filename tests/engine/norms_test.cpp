/*
 * Tests for the normative table and its use. The stored entries are checked against the numbers
 * they derive from, and lookups turn heart rate from R-R milliseconds into bpm. Codes out of range
 * fall back to one row, and evaluations place a measured value against its range as status, z
 * score and gauge position. evaluate_norms applies per-metric overrides only when they are
 * switched on and valid. make_unavailable_evaluation and the C entry hrv_core_normative_bounds_for
 * are checked against the same table. The tests share no state: each one builds its demographics
 * through who and reads the table afresh.
 */
#include "hrv_core.h"
#include "norms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using hrv::NormEntry;

// Infinity and NaN feed the edge cases of evaluation and overrides.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A NaN in a Case field below marks that figure as not checked, so tests read it with std::isnan,
// never with ==.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Keeps the middle field at 40. UnknownCodesFallBack shows that 99 and -5 there give the same
// bounds as 40.
hrv_core_demographics who(int bracket, int female) { return hrv_core_demographics{bracket, 40, female}; }

// Every number of the table that follows from others is re-derived here, so that a mistyped
// entry fails: the SD column is the width of the normal range over 1.34898 (to the six
// decimals it is given with), the reference equals the mean, and the rows the table shares
// (heart rate over all brackets, HF power over both sexes, 65-74 and 75+) are equal.
TEST(NormTable, EntriesAgreeWithWhatTheyDeriveFrom) {
    // Compares all six fields exactly, because rows that the table shares must be identical
    // copies, not just close ones.
    auto same = [](const NormEntry &a, const NormEntry &b) {
        return a.mean == b.mean && a.sd == b.sd && a.is_explicit == b.is_explicit &&
               a.reference == b.reference && a.lower == b.lower && a.upper == b.upper;
    };
    // Walks every bracket, both sexes and every metric, so a mistyped cell anywhere fails with its
    // position in the message.
    for (int bracket = 0; bracket < hrv::kNormBracketCount; ++bracket) {
        for (int female = 0; female < 2; ++female) {
            for (int metric = 0; metric < hrv::kNormMetricCount; ++metric) {
                // female == 1 turns the loop counter into the bool that stored_norm_entry takes.
                const NormEntry &e = hrv::stored_norm_entry(bracket, female == 1, metric);
                const std::string where = "bracket " + std::to_string(bracket) + " female " +
                                          std::to_string(female) + " metric " + std::to_string(metric);
                EXPECT_TRUE(e.is_explicit) << where;
                EXPECT_EQ(e.reference, e.mean) << where;
                EXPECT_LT(e.lower, e.upper) << where;
                // 1.34898 is twice 0.67449, so the bounds sit 0.67449 SD either side of the
                // middle. The tolerance is half a unit in the sixth decimal, plus a little slack
                // for floating-point rounding.
                EXPECT_NEAR(e.sd, (e.upper - e.lower) / 1.34898, 5e-7 + 1e-12) << where;
                // The || makes the check bind only for heart rate: each bracket's row must equal
                // bracket 0's, and other metrics pass trivially.
                EXPECT_TRUE(same(e, hrv::stored_norm_entry(0, female == 1, metric)) ||
                            metric != hrv::kNormMeanHr)
                    << where;
                // The same pattern for HF power: the female row of each bracket must equal the
                // male one.
                EXPECT_TRUE(same(e, hrv::stored_norm_entry(bracket, false, metric)) ||
                            metric != hrv::kNormHfPower)
                    << where;
                // This holds for every metric, so brackets 5 and 6 must match in full. It carries
                // no position message.
                EXPECT_TRUE(same(hrv::stored_norm_entry(5, female == 1, metric),
                                 hrv::stored_norm_entry(6, female == 1, metric)));
            }
        }
    }
    // Heart rate is stored as R-R in ms.
    EXPECT_EQ(hrv::stored_norm_entry(3, false, hrv::kNormMeanHr).mean, 935);
    // The female heart-rate range ends at 965 ms, which is the 62.1762 bpm lower bound checked in
    // the next test.
    EXPECT_EQ(hrv::stored_norm_entry(3, true, hrv::kNormMeanHr).upper, 965);
}

// The heart-rate range comes from the R-R range with its ends swapped.
TEST(NormLookup, HeartRateBoundsComeFromSwappedRrBounds) {
    // Heart rate is the same in all seven brackets, so every bracket must give identical bpm
    // bounds.
    for (int bracket = 0; bracket < 7; ++bracket) {
        const NormEntry man = hrv::lookup_norm_entry(hrv::kNormMeanHr, who(bracket, 0));
        // bpm = 60000 / ms falls as the interval grows, so the lower bpm bound comes from the
        // upper R-R bound, 1030 ms.
        EXPECT_NEAR(man.lower, 60000.0 / 1030, 1e-12);
        EXPECT_NEAR(man.upper, 60000.0 / 860, 1e-12);
        EXPECT_NEAR(man.lower, 58.2524, 1e-4);
        EXPECT_NEAR(man.upper, 69.7674, 1e-4);
        // The mean converts directly: 60000 / 935 ≈ 64.1711 bpm.
        EXPECT_NEAR(man.mean, 60000.0 / 935, 1e-12);
        // The SD is recomputed from the width of the converted bounds, not converted from the R-R
        // SD.
        EXPECT_NEAR(man.sd, (60000.0 / 860 - 60000.0 / 1030) / 1.34898, 1e-12);
        const NormEntry woman = hrv::lookup_norm_entry(hrv::kNormMeanHr, who(bracket, 1));
        EXPECT_NEAR(woman.lower, 62.1762, 1e-4);
        EXPECT_NEAR(woman.upper, 74.0741, 1e-4);
    }
    // The expected mean is the mid-point of the bounds, not 60000 / 935.
    const hrv::MetricEvaluation e = hrv::make_metric_evaluation(
        "HR", "meanHR", "bpm", hrv::lookup_norm_entry(hrv::kNormMeanHr, who(4, 0)), 64);
    // The evaluation centres on (58.2524 + 69.7674) / 2 ≈ 64.0099. This differs from the entry
    // mean of 64.1711 because 60000 / x is not linear.
    EXPECT_NEAR(e.expected_mean, (60000.0 / 1030 + 60000.0 / 860) / 2, 1e-12);
    EXPECT_NEAR(e.expected_mean, 64.0099, 1e-4);
}

TEST(NormLookup, UnknownCodesFallBack) {
    // Bracket 2 male is the row that every unknown code below must reproduce.
    const auto reference = hrv::norm_bounds(hrv::kNormRmssd, who(2, 0));
    EXPECT_EQ(reference.first, 27.2);
    EXPECT_EQ(reference.second, 46.85);
    // Brackets 7 and -1, female codes 2 and -1, and middle fields 99 and -5 each give exactly the
    // bracket 2 male bounds.
    for (const hrv_core_demographics d : {who(7, 0), who(-1, 0), who(2, 2), who(2, -1),
                                          hrv_core_demographics{2, 99, 0}, hrv_core_demographics{2, -5, 0}})
        EXPECT_EQ(hrv::norm_bounds(hrv::kNormRmssd, d), reference);
    // Only the value 1 selects the female row, whose RMSSD range starts at 25.45 instead of 27.2.
    EXPECT_EQ(hrv::norm_bounds(hrv::kNormRmssd, who(2, 1)).first, 25.45); // only 1 is female
    // Metric codes outside 0 … 3 give the empty pair {0, 0} rather than any table row.
    EXPECT_EQ(hrv::norm_bounds(4, who(2, 0)), (std::pair<double, double>{0, 0}));
    // The negative metric code -1 gets the same {0, 0}.
    EXPECT_EQ(hrv::norm_bounds(-1, who(2, 0)), (std::pair<double, double>{0, 0}));
}

TEST(NormEvaluation, ValuesAgainstTheRange) {
    const NormEntry rmssd = hrv::lookup_norm_entry(hrv::kNormRmssd, who(2, 0)); // 27.2 … 46.85
    struct Case {
        const char *name;
        double measured;
        int32_t status;
        double z, gauge; // NaN: not checked
    };
    // The gauge is 0.5 + z / 6, kept within 0 … 1. At the upper bound z = 0.67449, which gives
    // about 0.6124.
    const double upper_gauge = 0.5 + 0.67449 / 6;
    // Worked case: (50 − 37.025) / 14.5666 ≈ 0.8907 and 0.5 + 0.8907 / 6 ≈ 0.6485. The far cases
    // clamp the gauge at 1 and 0. Non-finite inputs get z 0 and gauge 0.5, while infinities still
    // give a status.
    const Case cases[] = {
        // 50 ms lies above 46.85 ms: above normal (z 0.8907, gauge 0.6485).
        {"above the range", 50, HRV_CORE_STATUS_ABOVE_NORMAL, 0.8907387022900765, 0.6484564503816794},
        {"on the upper bound", 46.85, HRV_CORE_STATUS_NORMAL, 0.67449, upper_gauge},
        {"just above", std::nextafter(46.85, kInf), HRV_CORE_STATUS_ABOVE_NORMAL, kNan, kNan},
        {"on the lower bound", 27.2, HRV_CORE_STATUS_NORMAL, -0.67449, 1 - upper_gauge},
        {"just below", std::nextafter(27.2, -kInf), HRV_CORE_STATUS_BELOW_NORMAL, kNan, kNan},
        {"far above", 500, HRV_CORE_STATUS_ABOVE_NORMAL, kNan, 1},
        {"far below", -500, HRV_CORE_STATUS_BELOW_NORMAL, kNan, 0},
        {"NaN", kNan, HRV_CORE_STATUS_NORMAL, 0, 0.5},
        {"+inf", kInf, HRV_CORE_STATUS_ABOVE_NORMAL, 0, 0.5},
        {"-inf", -kInf, HRV_CORE_STATUS_BELOW_NORMAL, 0, 0.5},
    };
    // Each case builds a fresh evaluation from the same RMSSD entry, so only the measured value
    // varies.
    for (const Case &c : cases) {
        const hrv::MetricEvaluation e =
            hrv::make_metric_evaluation("RMSSD", "rmssd", "ms", rmssd, c.measured);
        // The expected mean is the mid-point (27.2 + 46.85) / 2 = 37.025, and the SD is the width
        // 19.65 over 1.34898. Neither depends on the measured value.
        EXPECT_NEAR(e.expected_mean, 37.025, 1e-12) << c.name;
        EXPECT_NEAR(e.expected_sd, 19.65 / 1.34898, 1e-12) << c.name;
        EXPECT_NEAR(e.expected_sd, 14.5666, 1e-4) << c.name;
        EXPECT_EQ(e.lower_normal_bound, 27.2);
        EXPECT_EQ(e.upper_normal_bound, 46.85);
        // Both bounds themselves count as normal: only a value strictly outside them, even by one
        // ulp, changes the status.
        EXPECT_EQ(e.status, c.status) << c.name;
        if (!std::isnan(c.z)) {
            EXPECT_NEAR(e.z_score, c.z, 1e-9) << c.name;
        }
        if (!std::isnan(c.gauge)) {
            EXPECT_NEAR(e.gauge_position, c.gauge, 1e-9) << c.name;
        }
        // Every ordinary evaluation is available with an empty reason, including those for NaN and
        // infinite inputs.
        EXPECT_TRUE(e.is_available);
        EXPECT_TRUE(e.unavailability_reason.empty());
    }
}

TEST(NormEvaluation, OverridesApplyPerMetric) {
    // The display names are passed in by the caller and copied into the evaluations, as the loop
    // below checks.
    const hrv::NormNames names{"Mean HR", "RMSSD", "SDNN", "HF"};
    // Value-initialised, so every bound not set below starts at zero.
    hrv_core_normative_overrides o{};
    o.has_overrides = 1;
    o.mean_hr_lower = 50; // bpm, not converted
    o.mean_hr_upper = 70;
    o.rmssd_lower = 20;
    o.rmssd_upper = 20; // lo = hi: ignored
    o.sdnn_lower = -1;  // negative: ignored
    o.sdnn_upper = 60;
    o.hf_power_lower = 100;
    o.hf_power_upper = kNan; // NaN: ignored
    const hrv_core_demographics d = who(1, 1);
    // Measured values go in the fixed order heart rate, RMSSD, SDNN, HF power, and the four
    // evaluations come back in that same order.
    const auto evaluations = hrv::evaluate_norms(d, o, names, 60, 30, 40, 500);
    // Exactly four evaluations are required before indexing them.
    ASSERT_EQ(evaluations.size(), 4u);
    // Identifiers and units are fixed per metric and do not come from the names argument.
    const char *identifiers[] = {"meanHR", "rmssd", "sdnn", "hfPower"};
    const char *units[] = {"bpm", "ms", "ms", "ms\xC2\xB2"};
    const char *display[] = {"Mean HR", "RMSSD", "SDNN", "HF"};
    const double measured[] = {60, 30, 40, 500};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(evaluations[i].identifier, identifiers[i]);
        EXPECT_EQ(evaluations[i].unit, units[i]);
        EXPECT_EQ(evaluations[i].name, display[i]);
        EXPECT_EQ(evaluations[i].measured_value, measured[i]);
    }
    // The HR override is taken as bpm without any conversion: 50 … 70 gives a mid-point of 60, so
    // a measured 60 has z 0.
    EXPECT_NEAR(evaluations[0].lower_normal_bound, 50, 1e-9);
    EXPECT_NEAR(evaluations[0].upper_normal_bound, 70, 1e-9);
    EXPECT_NEAR(evaluations[0].expected_mean, 60, 1e-12);
    EXPECT_NEAR(evaluations[0].z_score, 0, 1e-12);
    // The RMSSD, SDNN and HF pairs are each invalid in a different way, and each falls back to its
    // own table row while the HR override still applies.
    for (int metric = 1; metric < 4; ++metric) {
        const auto table = hrv::norm_bounds(metric, d);
        EXPECT_EQ(evaluations[metric].lower_normal_bound, table.first) << metric;
        EXPECT_EQ(evaluations[metric].upper_normal_bound, table.second) << metric;
    }

    // Valid pairs are ignored unless the overrides are switched on.
    o.rmssd_upper = 40;
    // With has_overrides at 0, even the valid HR pair and the now-valid RMSSD pair 20 … 40 are
    // ignored.
    o.has_overrides = 0;
    const auto off = hrv::evaluate_norms(d, o, names, 60, 30, 40, 500);
    EXPECT_EQ(off[0].lower_normal_bound, hrv::norm_bounds(0, d).first);
    EXPECT_EQ(off[1].lower_normal_bound, hrv::norm_bounds(1, d).first);
    // The switch is tested as non-zero, so -3 turns the overrides on just as 1 does.
    o.has_overrides = -3; // any non-zero value
    const auto on = hrv::evaluate_norms(d, o, names, 60, 30, 40, 500);
    EXPECT_NEAR(on[1].lower_normal_bound, 20, 1e-9);
    EXPECT_NEAR(on[1].upper_normal_bound, 40, 1e-9);
    // An infinite bound is no usable range either.
    o.rmssd_upper = kInf;
    EXPECT_EQ(hrv::evaluate_norms(d, o, names, 60, 30, 40, 500)[1].upper_normal_bound,
              hrv::norm_bounds(1, d).second);
}

TEST(NormEvaluation, UnavailableFormKeepsTheNumbers) {
    const hrv::MetricEvaluation e = hrv::make_metric_evaluation(
        "HF", "hfPower", "ms\xC2\xB2", hrv::lookup_norm_entry(hrv::kNormHfPower, who(0, 0)), 1000);
    // The unavailable form copies the evaluation and sets only the availability flag and the
    // reason.
    const hrv::MetricEvaluation u = hrv::make_unavailable_evaluation(e, "custom bands");
    EXPECT_FALSE(u.is_available);
    EXPECT_EQ(u.unavailability_reason, "custom bands");
    EXPECT_EQ(u.measured_value, 1000);
    // The status, z score and gauge survive unchanged, so the numbers stay on hand for display.
    EXPECT_EQ(u.status, HRV_CORE_STATUS_ABOVE_NORMAL);
    EXPECT_EQ(u.z_score, e.z_score);
    EXPECT_EQ(u.gauge_position, e.gauge_position);
    EXPECT_EQ(u.upper_normal_bound, 943.880907);
    // A null reason becomes an empty string rather than being read.
    EXPECT_TRUE(hrv::make_unavailable_evaluation(e, nullptr).unavailability_reason.empty());
}

// The C entry fills four two-element arrays, lower then upper, from the same lookups as the C++
// functions.
TEST(NormativeBoundsFor, ReturnsTheTableRanges) {
    struct Case {
        hrv_core_demographics d;
        double hr[2], rmssd[2], sdnn[2], hf[2];
    };
    const Case cases[] = {
        {who(3, 1), {60000.0 / 965, 60000.0 / 810}, {21.85, 34.7}, {26.9, 38.35}, {117.919242, 492.749041}},
        {who(0, 0), {60000.0 / 1030, 60000.0 / 860}, {34.4, 69.6}, {43.8, 68.3}, {232.758166, 943.880907}},
        {who(6, 1), {60000.0 / 965, 60000.0 / 810}, {13.5, 26.5}, {20, 36}, {57.397457, 244.691932}},
        {who(9, 3), {60000.0 / 1030, 60000.0 / 860}, {27.2, 46.85}, {36.35, 53}, {183.094058, 699.244174}},
    };
    for (const Case &c : cases) {
        double hr[2], rmssd[2], sdnn[2], hf[2];
        // HRV_CORE_OK must come back before the arrays are read.
        ASSERT_EQ(hrv_core_normative_bounds_for(c.d, hr, rmssd, sdnn, hf), HRV_CORE_OK);
        for (int k = 0; k < 2; ++k) {
            // Heart rate is a division from milliseconds, so it is compared with a tolerance. The
            // other ranges are copied from the table and must match exactly.
            EXPECT_NEAR(hr[k], c.hr[k], 1e-12);
            EXPECT_EQ(rmssd[k], c.rmssd[k]);
            EXPECT_EQ(sdnn[k], c.sdnn[k]);
            EXPECT_EQ(hf[k], c.hf[k]);
        }
    }
}

} // namespace
