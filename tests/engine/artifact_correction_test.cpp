#include "artifacts.h"
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<double> series(std::size_t n, double base,
                           std::vector<std::pair<std::size_t, double>> changes = {}) {
    std::vector<double> rr(n, base);
    for (const auto &[position, value] : changes)
        rr[position] = value;
    return rr;
}

hrv::CorrectionResult correct(const std::vector<double> &rr, int32_t level) {
    return hrv::correct_artifacts(rr.data(), rr.size(), level);
}

// Structural promises of every correction result.
void expect_consistent(const hrv::CorrectionResult &r, const std::vector<double> &rr, const char *name) {
    ASSERT_EQ(r.beats.size(), r.corrected_rr.size()) << name;
    EXPECT_EQ(r.total_beats, static_cast<int64_t>(r.beats.size())) << name;
    ASSERT_EQ(r.raw_rr.size(), rr.size()) << name;
    int64_t artifacts = 0;
    for (std::size_t i = 0; i < r.beats.size(); ++i) {
        EXPECT_EQ(r.beats[i].index, static_cast<int64_t>(i)) << name;
        const double a = r.beats[i].corrected_rr_ms, b = r.corrected_rr[i];
        EXPECT_TRUE(a == b || (a != a && b != b)) << name; // NaN kept as recorded
        if (r.beats[i].classification != HRV_CORE_BEAT_NORMAL) ++artifacts;
    }
    EXPECT_EQ(r.artifact_count, artifacts) << name;
    EXPECT_EQ(r.ectopic_count + r.missed_count + r.extra_count + r.general_count, artifacts) << name;
}

// hrv_core_analyze of rr at a level with the standard bands, released with it: the engine's other
// way of correcting, which the correction step is held to.
struct Analysed {
    hrv_core_analysis_result r{};
    hrv_core_status status;
    Analysed(const std::vector<double> &rr, int32_t level) {
        hrv_core_analysis_input in{};
        in.rr_ms = rr.data();
        in.rr_count = rr.size();
        in.correction_level = level;
        in.cutoffs = {0.04, 0.15, 0.40};
        status = hrv_core_analyze(&in, &r);
    }
    ~Analysed() { hrv_core_free(&r); }
    Analysed(const Analysed &) = delete;
    Analysed &operator=(const Analysed &) = delete;
};

struct Expected {
    double raw, corrected;
    int32_t cls;
};

struct CorrectionCase {
    const char *name;
    int32_t level;
    std::vector<double> rr;
    std::size_t beats;
    int64_t artifacts;
    std::vector<std::pair<std::size_t, Expected>> checked; // output position → beat
    double last_time;
};

// Expected beats worked out by hand: the spline through constant normal beats is that constant.
TEST(ArtifactCorrection, HandMadeSeries) {
    const std::vector<CorrectionCase> cases = {
        // 1600 split into two beats of 800: 21 beats, 21 × 0.8 s.
        {"automatic split",
         1,
         series(20, 800, {{10, 1600}}),
         21,
         2,
         {{9, {800, 800, 0}}, {10, {800, 800, 2}}, {11, {800, 800, 2}}, {12, {800, 800, 0}}},
         16.8},
        {"medium replaces missed",
         3,
         series(20, 800, {{10, 1600}}),
         20,
         1,
         {{10, {1600, 800, 2}}, {11, {800, 800, 0}}},
         16.0},
        {"automatic merge",
         1,
         series(20, 800, {{10, 400}, {11, 400}}),
         19,
         1,
         {{10, {800, 800, 3}}, {11, {800, 800, 0}}},
         15.2},
        {"automatic ectopic pair",
         1,
         series(20, 800, {{10, 600}, {11, 1000}}),
         20,
         2,
         {{10, {600, 800, 1}}, {11, {1000, 800, 1}}},
         16.0},
        // Missed at either end is not split; it takes the end normal beat's value.
        {"automatic missed first", 1, series(20, 800, {{0, 1600}}), 20, 1, {{0, {1600, 800, 2}}}, 16.0},
        {"automatic missed last", 1, series(20, 800, {{19, 1600}}), 20, 1, {{19, {1600, 800, 2}}}, 16.0},
        // Parts = round(ratio to the local median), 2 … 5.
        {"split 4.4",
         1,
         series(20, 800, {{10, 3520}}),
         23,
         4,
         {{10, {880, 880, 2}}, {13, {880, 880, 2}}},
         19 * 0.8 + 3.52},
        {"split 4.5",
         1,
         series(20, 800, {{10, 3600}}),
         24,
         5,
         {{10, {720, 720, 2}}, {14, {720, 720, 2}}},
         19 * 0.8 + 3.6},
        {"split 9", 1, series(20, 800, {{10, 7200}}), 24, 5, {{14, {1440, 1440, 2}}}, 19 * 0.8 + 7.2},
        {"split 2.4", 1, series(20, 800, {{10, 1920}}), 21, 2, {{11, {960, 960, 2}}}, 19 * 0.8 + 1.92},
        // 140 < 150: the extra pair is not merged; both beats take the spline value.
        {"extra pair too short to merge",
         1,
         series(20, 300, {{10, 140}, {11, 160}}),
         20,
         2,
         {{10, {140, 300, 3}}, {11, {160, 300, 3}}},
         6.0},
        // The manual levels never merge.
        {"medium keeps extras",
         3,
         series(20, 800, {{10, 400}, {11, 400}}),
         20,
         2,
         {{10, {400, 800, 3}}, {11, {400, 800, 3}}},
         16.0},
        // One normal beat: every artifact takes its value.
        {"single normal", 3, {800, 2000, 100}, 3, 2, {{1, {2000, 800, 2}}, {2, {100, 800, 3}}}, 2.4},
        // Normal beats of 150 ms are kept as they are; the replaced value is clamped to 200.
        {"clamp only replaced",
         3,
         {150, 150, 2000},
         3,
         1,
         {{0, {150, 150, 0}}, {1, {150, 150, 0}}, {2, {2000, 200, 2}}},
         0.5},
        // Every beat an artifact: unchanged, times from the raw intervals with the 0.1 s floor.
        {"all artifacts automatic", 1, {50, 3000}, 2, 2, {{0, {50, 50, 3}}, {1, {3000, 3000, 2}}}, 3.1},
        {"all artifacts medium", 3, {400, 1600}, 2, 2, {{0, {400, 400, 1}}, {1, {1600, 1600, 1}}}, 2.0},
        // Level none: nothing classified, raw times with the floor.
        {"none", 0, {50, 800, 3000}, 3, 0, {{0, {50, 50, 0}}, {2, {3000, 3000, 0}}}, 3.9},
        {"out of range level", 9, series(5, 800, {{2, 1600}}), 5, 0, {{2, {1600, 1600, 0}}}, 4.8},
    };
    for (const CorrectionCase &c : cases) {
        const hrv::CorrectionResult r = correct(c.rr, c.level);
        expect_consistent(r, c.rr, c.name);
        EXPECT_EQ(r.level, c.level) << c.name;
        ASSERT_EQ(r.beats.size(), c.beats) << c.name;
        EXPECT_EQ(r.artifact_count, c.artifacts) << c.name;
        EXPECT_NEAR(r.artifact_percentage, 100.0 * c.artifacts / c.beats, 1e-12) << c.name;
        for (const auto &[position, e] : c.checked) {
            const hrv_core_beat &b = r.beats[position];
            EXPECT_NEAR(b.raw_rr_ms, e.raw, 1e-9) << c.name << " beat " << position;
            EXPECT_NEAR(b.corrected_rr_ms, e.corrected, 1e-6) << c.name << " beat " << position;
            EXPECT_EQ(b.classification, e.cls) << c.name << " beat " << position;
        }
        EXPECT_NEAR(r.beats.back().time_seconds, c.last_time, 1e-9) << c.name;
    }
}

TEST(ArtifactCorrection, SplitPercentageAndCounts) {
    const hrv::CorrectionResult r = correct(series(20, 800, {{10, 1600}}), 1);
    EXPECT_NEAR(r.artifact_percentage, 9.523809523809524, 1e-12);
    EXPECT_EQ(r.missed_count, 2);
    EXPECT_EQ(r.ectopic_count + r.extra_count + r.general_count, 0);
    // The raw copy stays the input, 20 values, even though 21 beats come out.
    EXPECT_EQ(r.raw_rr.size(), 20u);
    EXPECT_EQ(r.raw_rr[10], 1600);
}

TEST(ArtifactCorrection, EmptyInput) {
    const hrv::CorrectionResult r = hrv::correct_artifacts(nullptr, 0, 4);
    EXPECT_EQ(r.level, 4);
    EXPECT_TRUE(r.beats.empty());
    EXPECT_TRUE(r.corrected_rr.empty());
    EXPECT_EQ(r.total_beats, 0);
    EXPECT_EQ(r.artifact_percentage, 0);
}

// Artifact beats before the first or after the last normal beat take that end beat's interval,
// clamped, at every level that corrects: the spline is never carried past its end knots, where its
// end cubic runs away. The normal beats rise 4 ms a beat, so an extended end polynomial would give
// other values than the held ones. Each case runs through the correction step and through
// hrv_core_analyze, which has its own way of correcting.
TEST(ArtifactCorrection, ArtifactsBeyondTheNormalBeatsTakeTheEndValue) {
    std::vector<double> rising;
    for (int k = 0; k < 30; ++k)
        rising.push_back(800 + 4 * k);
    auto with = [](std::vector<double> rr, std::vector<std::pair<std::size_t, double>> changes) {
        for (const auto &[position, value] : changes)
            rr[position] = value;
        return rr;
    };
    const struct {
        const char *name;
        std::vector<double> rr;
        std::vector<std::pair<std::size_t, double>> replaced; // artifact position → corrected
    } cases[] = {
        {"before the first", with(rising, {{0, 400}}), {{0, 804}}},
        {"after the last", with(rising, {{29, 400}}), {{29, 912}}},
        {"two after the last", with(rising, {{28, 400}, {29, 400}}), {{28, 908}, {29, 908}}},
        {"both ends", with(rising, {{0, 400}, {29, 400}}), {{0, 804}, {29, 912}}},
        // One normal beat, first: both later beats take it.
        {"one normal beat", {800, 2000, 100}, {{1, 800}, {2, 800}}},
        // The held value is clamped like any replaced one.
        {"held value clamped", series(10, 150, {{9, 40}}), {{9, 200}}},
    };
    for (const auto &c : cases) {
        for (int32_t level = HRV_CORE_LEVEL_AUTOMATIC; level <= HRV_CORE_LEVEL_VERY_STRONG; ++level) {
            const std::string where = std::string(c.name) + ", level " + std::to_string(level);
            std::vector<double> expected = c.rr; // normal beats keep their intervals
            std::vector<bool> artifact(c.rr.size(), false);
            for (const auto &[position, value] : c.replaced) {
                expected[position] = value;
                artifact[position] = true;
            }
            const hrv::CorrectionResult r = correct(c.rr, level);
            expect_consistent(r, c.rr, where.c_str());
            ASSERT_EQ(r.beats.size(), c.rr.size()) << where;

            const Analysed analysed(c.rr, level);
            ASSERT_EQ(analysed.status, HRV_CORE_OK) << where;
            ASSERT_EQ(analysed.r.beat_count, c.rr.size()) << where;

            double clock = 0;
            for (std::size_t k = 0; k < c.rr.size(); ++k) {
                EXPECT_EQ(r.beats[k].classification != HRV_CORE_BEAT_NORMAL, artifact[k])
                    << where << " beat " << k;
                EXPECT_EQ(r.beats[k].corrected_rr_ms, expected[k]) << where << " beat " << k;
                EXPECT_EQ(analysed.r.beats[k].classification, r.beats[k].classification)
                    << where << " beat " << k;
                EXPECT_EQ(analysed.r.beats[k].corrected_rr_ms, expected[k]) << where << " beat " << k;
                clock += expected[k] / 1000;
            }
            EXPECT_NEAR(analysed.r.total_duration_seconds, clock, 1e-9) << where;
        }
    }
}

// Between normal beats the spline value is held within the spread of the two normal intervals
// before the gap and the two after it (fewer where fewer exist), widened by that spread on each
// side: between a long gap or alternating knots the spline swings far past every neighbour. The
// expected values come from an independent implementation of the classification, the not-a-knot
// spline and this bound (exact where the bound decides, within 1e-9 where the spline does). Each
// case runs through the correction step and through hrv_core_analyze, which corrects in its own way.
TEST(ArtifactCorrection, SplineValuesStayNearTheNormalBeatsAroundTheirGap) {
    constexpr double kSpline = 1e-9, kExact = 0;
    std::vector<double> rising;
    for (int k = 0; k < 20; ++k)
        rising.push_back(800 + 4 * k);
    std::vector<double> rising_gap = rising;
    rising_gap[10] = 1400;
    std::vector<double> plateau_after_ramp(10, 668);
    for (double v : {656.0, 644.0, 632.0})
        plateau_after_ramp.push_back(v);
    plateau_after_ramp.resize(83, 620);
    plateau_after_ramp[15] = 590;
    plateau_after_ramp[16] = 645;
    struct Replaced {
        std::size_t position;
        double corrected, tolerance;
    };
    const struct {
        const char *name;
        std::vector<int32_t> levels;
        std::vector<double> rr;
        std::vector<Replaced> replaced; // every artifact beat, as corrected
    } cases[] = {
        // 100 s between 790 and 805: the spline dives to the 200 ms clamp; the neighbours 810, 790,
        // 805 give lo 790, hi 810, so the bound from below is 770.
        {"long gap, bound from below", {2, 3, 4, 5}, {800, 810, 790, 99999, 805}, {{3, 770, kExact}}},
        // Bigeminy partly left normal at the low level. Beats 2–4 lie between the one normal beat
        // before (380) and 650, 430 after: the spline rises to 2107, 2059 and 1283, held at
        // 650 + 270. Beat 16 has 650, 430 before and 650 after: the spline falls to the clamp,
        // held at 430 − 220. Beats 7, 10 and 13 stay inside their bounds and keep the spline value.
        {"bigeminy with one normal beat before, bound from above",
         {2},
         {420, 380, 1070, 410, 900, 650, 430, 880, 650, 430, 880, 650, 430, 880, 650, 430, 880, 650},
         {{0, 380, kExact},
          {2, 920, kExact},
          {3, 920, kExact},
          {4, 920, kExact},
          {7, 614.6816872083552, kSpline},
          {10, 585.2466515226522, kSpline},
          {13, 555.0566982115748, kSpline},
          {16, 210, kExact}}},
        // Two normal beats on each side of beats 4–7 (430, 650 before; 650, 430 after): the spline
        // overshoots to 1016, 1045 and 928 on beats 5–7, held at 650 + 220.
        {"bigeminy between normal beats",
         {2},
         {650, 430, 880, 650, 380, 1070, 410, 900, 650, 430, 880, 650, 430, 880, 650, 430, 880},
         {{2, 443.9013796438463, kSpline},
          {4, 773.7669424348181, kSpline},
          {5, 870, kExact},
          {6, 870, kExact},
          {7, 870, kExact},
          {10, 597.6881058705364, kSpline},
          {13, 531.7134157016994, kSpline},
          {16, 430, kExact}}},
        // Automatic level: an ectopic pair (590, 645) two beats into a 620 ms plateau after a falling
        // ramp. Bending out of the ramp, the spline rises about 1 ms above the plateau there; the
        // four normal neighbours are all 620, so the pair takes exactly 620.
        {"no spread around the gap", {1}, plateau_after_ramp, {{15, 620, kExact}, {16, 620, kExact}}},
        // A smooth rise: the spline stays within 832 … 848 widened by 16, and nothing changes.
        {"spline inside its bound", {2, 3, 4, 5}, rising_gap, {{10, 840.9114277981913, kSpline}}},
    };
    for (const auto &c : cases) {
        for (const int32_t level : c.levels) {
            const std::string where = std::string(c.name) + ", level " + std::to_string(level);
            std::vector<double> expected = c.rr; // normal beats keep their intervals
            std::vector<double> tolerance(c.rr.size(), 0);
            std::vector<bool> artifact(c.rr.size(), false);
            for (const Replaced &r : c.replaced) {
                expected[r.position] = r.corrected;
                tolerance[r.position] = r.tolerance;
                artifact[r.position] = true;
            }
            const hrv::CorrectionResult r = correct(c.rr, level);
            expect_consistent(r, c.rr, where.c_str());
            ASSERT_EQ(r.beats.size(), c.rr.size()) << where;

            const Analysed analysed(c.rr, level);
            ASSERT_EQ(analysed.status, HRV_CORE_OK) << where;
            ASSERT_EQ(analysed.r.beat_count, c.rr.size()) << where;
            for (std::size_t k = 0; k < c.rr.size(); ++k) {
                EXPECT_EQ(r.beats[k].classification != HRV_CORE_BEAT_NORMAL, artifact[k])
                    << where << " beat " << k;
                EXPECT_NEAR(r.beats[k].corrected_rr_ms, expected[k], tolerance[k]) << where << " beat " << k;
                // Both paths give the same bits.
                EXPECT_EQ(analysed.r.beats[k].corrected_rr_ms, r.beats[k].corrected_rr_ms)
                    << where << " beat " << k;
            }
        }
    }
}

TEST(ArtifactCorrection, LinearInterpolationOverNormals) {
    const double times[] = {1, 2, 3, 4, 5, 6};
    const double rr[] = {500, 800, 10, 1000, 5000, 7};
    struct Case {
        const char *name;
        std::vector<std::size_t> normals;
        std::vector<double> expected;
    } cases[] = {
        // Beat 2 halfway between 800 and 1000; beats after the last normal take its value.
        {"between and after", {1, 3}, {800, 800, 900, 1000, 1000, 1000}},
        // A single normal: its value before and after it.
        {"one normal", {3}, {1000, 1000, 1000, 1000, 1000, 1000}},
        // Replaced values from the 5000 beat are clamped; the normal beats themselves are not.
        {"clamped", {4, 5}, {3000, 3000, 3000, 3000, 5000, 7}},
        {"no normal", {}, {500, 800, 10, 1000, 5000, 7}},
    };
    for (const Case &c : cases) {
        hrv::Vec<std::size_t> normals(c.normals.begin(), c.normals.end());
        const hrv::Vec<double> out = hrv::interpolate_linear_over_normals(times, rr, 6, normals);
        EXPECT_EQ(std::vector<double>(out.begin(), out.end()), c.expected) << c.name;
    }
    // Coincident neighbour times: the earlier neighbour's value.
    const double same_times[] = {1, 1, 1};
    const double values[] = {900, 10, 700};
    hrv::Vec<std::size_t> ends = {0, 2};
    EXPECT_EQ(hrv::interpolate_linear_over_normals(same_times, values, 3, ends)[1], 900);
}

TEST(ArtifactCorrection, ReplacedValuesAreClampedWhateverTheInterpolationGives) {
    EXPECT_EQ(hrv::clamp_replaced_interval(150), 200);
    EXPECT_EQ(hrv::clamp_replaced_interval(3500), 3000);
    EXPECT_EQ(hrv::clamp_replaced_interval(812.5), 812.5);
    EXPECT_EQ(hrv::clamp_replaced_interval(std::numeric_limits<double>::quiet_NaN()), 200);
    EXPECT_EQ(hrv::clamp_replaced_interval(-std::numeric_limits<double>::infinity()), 200);
}

// Degenerate inputs end in a defined result at every level: no crash, consistent counts, and
// every replaced value within 200 … 3000 ms whenever a normal beat was there to interpolate from.
TEST(ArtifactCorrection, DegenerateSeriesAtEveryLevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> alternating;
    for (int i = 0; i < 60; ++i)
        alternating.push_back(i % 2 ? 3000 : 250);
    std::vector<double> extremes;
    for (int i = 0; i < 60; ++i)
        extremes.push_back(i % 2 ? 1e300 : -1e300);
    const struct {
        const char *name;
        std::vector<double> rr;
    } cases[] = {
        {"all equal", std::vector<double>(500, 812)},
        {"all zero", std::vector<double>(50, 0)},
        {"single huge interval", series(200, 800, {{100, 1e12}})},
        {"alternating extremes", alternating},
        {"alternating huge magnitudes", extremes},
        {"nan", series(100, 800, {{3, nan}, {50, nan}, {51, nan}})},
        {"all nan", std::vector<double>(40, nan)},
        {"infinities", series(100, 800, {{10, inf}, {60, -inf}})},
        {"negative", series(40, -800, {{20, -1600}})},
        {"two values", {800, 1e9}},
        {"four values with missed", {800, 1700, 800, 800}},
    };
    for (const auto &c : cases) {
        for (int32_t level = 0; level <= 5; ++level) {
            const hrv::CorrectionResult r = correct(c.rr, level);
            expect_consistent(r, c.rr, c.name);
            bool any_normal = false;
            for (const hrv_core_beat &b : r.beats) {
                EXPECT_GE(b.classification, 0);
                EXPECT_LE(b.classification, 4);
                any_normal |= b.classification == HRV_CORE_BEAT_NORMAL;
            }
            if (level != HRV_CORE_LEVEL_AUTOMATIC) {
                EXPECT_EQ(r.beats.size(), c.rr.size()) << c.name;
            }
            if (!any_normal || level == 0) continue;
            for (const hrv_core_beat &b : r.beats) {
                if (b.classification == HRV_CORE_BEAT_NORMAL) continue;
                EXPECT_GE(b.corrected_rr_ms, 200) << c.name << " level " << level;
                EXPECT_LE(b.corrected_rr_ms, 3000) << c.name << " level " << level;
            }
        }
    }
}

// The huge interval in a steady series is split into five 1/5 shares (clamped to 3000) and
// the steady beats are untouched.
TEST(ArtifactCorrection, SingleHugeIntervalAtAutomaticLevel) {
    const hrv::CorrectionResult r = correct(series(200, 800, {{100, 1e12}}), HRV_CORE_LEVEL_AUTOMATIC);
    ASSERT_EQ(r.beats.size(), 204u);
    for (std::size_t k = 100; k < 105; ++k) {
        EXPECT_EQ(r.beats[k].classification, HRV_CORE_BEAT_MISSED);
        EXPECT_EQ(r.beats[k].raw_rr_ms, 2e11);
        EXPECT_EQ(r.beats[k].corrected_rr_ms, 3000);
    }
    EXPECT_EQ(r.artifact_count, 5);
    EXPECT_NEAR(r.beats.back().time_seconds, 199 * 0.8 + 15, 1e-9);
}

} // namespace
