#include "artifacts.h"

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using hrv::Vec;

std::vector<double> to_std(const Vec<double> &v) { return std::vector<double>(v.begin(), v.end()); }
std::vector<int32_t> to_std(const Vec<int32_t> &v) { return std::vector<int32_t>(v.begin(), v.end()); }

// n copies of base with the given positions replaced.
std::vector<double> series(std::size_t n, double base,
                           std::vector<std::pair<std::size_t, double>> changes = {}) {
    std::vector<double> rr(n, base);
    for (const auto &[position, value] : changes)
        rr[position] = value;
    return rr;
}

std::vector<int32_t> classes_of(const std::vector<double> &rr, int32_t level) {
    return to_std(hrv::classify_beats(rr.data(), rr.size(), level).classes);
}

TEST(ArtifactPrimitives, SuccessiveDifferences) {
    EXPECT_TRUE(hrv::successive_differences(nullptr, 0).empty());
    const double x[] = {5, 7, 4, 4};
    EXPECT_EQ(to_std(hrv::successive_differences(x, 4)), (std::vector<double>{0, 2, -3, 0}));
}

TEST(ArtifactPrimitives, PadReflect) {
    const double x[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(to_std(hrv::pad_reflect(x, 5, 2)), (std::vector<double>{3, 2, 1, 2, 3, 4, 5, 4, 3}));
    EXPECT_EQ(to_std(hrv::pad_reflect(x, 4, 1)), (std::vector<double>{2, 1, 2, 3, 4, 3}));
    EXPECT_EQ(to_std(hrv::pad_reflect(x, 1, 3)), (std::vector<double>{1})); // one value: unchanged
    EXPECT_TRUE(hrv::pad_reflect(x, 0, 2).empty());
}

TEST(ArtifactPrimitives, CentredHalfWidth) {
    struct Case {
        std::size_t n, w, h;
    } cases[] = {
        {20, 20, 9},                          // even length: the odd window below it
        {200, 91, 45},                        // the full automatic window
        {91, 91, 45},  {5, 11, 2},            // short list narrows the manual window
        {12, 11, 5},   {4, 91, 1}, {4, 1, 1}, // never below 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(hrv::centred_half_width(c.n, c.w), c.h) << c.n << "/" << c.w;
}

TEST(ArtifactPrimitives, RunningMedian) {
    const double two[] = {5, 1};
    EXPECT_EQ(to_std(hrv::running_median(two, 2, 91)), (std::vector<double>{3, 3}));
    const double three[] = {3, 9, 1};
    EXPECT_EQ(to_std(hrv::running_median(three, 3, 91)), (std::vector<double>{3, 3, 3}));
    const double one[] = {4};
    EXPECT_EQ(to_std(hrv::running_median(one, 1, 91)), (std::vector<double>{4}));
    // h = 2, padded [2 5 1 5 2 8 3 8 2]: windows sorted by hand.
    const double five[] = {1, 5, 2, 8, 3};
    EXPECT_EQ(to_std(hrv::running_median(five, 5, 5)), (std::vector<double>{2, 5, 3, 5, 3}));
}

TEST(ArtifactPrimitives, RunningQuartileDeviationUsesTruncatedPositions) {
    for (std::size_t n : {1u, 2u, 3u}) {
        const double x[] = {100, -50, 900};
        EXPECT_EQ(to_std(hrv::running_quartile_deviation(x, n, 91)), std::vector<double>(n, 3.0));
    }
    // Squares make rounded positions (23/68, 3/8) give other values than the truncated ones.
    std::vector<double> squares91, squares11;
    for (int i = 0; i < 91; ++i)
        squares91.push_back(i * i);
    for (int i = 0; i < 11; ++i)
        squares11.push_back(i * i);
    EXPECT_EQ(hrv::running_quartile_deviation(squares91.data(), 91, 91)[45], (67 * 67 - 22 * 22) / 2.0);
    EXPECT_EQ(hrv::running_quartile_deviation(squares11.data(), 11, 11)[5], (7 * 7 - 2 * 2) / 2.0);
    // Flat windows fall to the floor of 3.
    const std::vector<double> flat(30, 800);
    EXPECT_EQ(to_std(hrv::running_quartile_deviation(flat.data(), 30, 30)), std::vector<double>(30, 3.0));
}

// The sliding order statistics (and the selection network for windows of 11) must equal a fresh
// sort of every window, ties, NaN and infinities included.
TEST(ArtifactPrimitives, SlidingWindowsMatchSortingEachWindow) {
    uint32_t state = 7;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Variant 4 is 0/1 values only: its windows of 11 run through every one of the 2048 patterns
    // (with overwhelming likelihood), which shows the median of 11 right for any input. Series of
    // few distinct values are kept as counts; variant 5 has too many distinct values for that and
    // variant 6 signed zeros, which both go through the sorted window.
    for (std::size_t n : {4u, 5u, 11u, 12u, 13u, 90u, 91u, 92u, 400u, 20000u}) {
        for (int variant = 0; variant < 7; ++variant) {
            if ((n == 20000) != (variant == 4 || variant == 5)) continue;
            std::vector<double> x(n);
            for (double &v : x) {
                const uint32_t r = next();
                v = variant == 0 ? 700.0 + r % 300 : 800.0 + (r % 5) * 10; // variant 1: many ties
                if (variant == 2 && r % 17 == 0) v = nan;
                if ((variant == 2 || variant == 3) && r % 23 == 0) v = (r & 1) ? inf : -inf;
                if (variant == 4) v = (r >> 5) & 1;
                if (variant == 5) v = 300.0 + (r % 100000) / 64.0;
                if (variant == 6) v = r % 3 == 0 ? -0.0 : r % 3 == 1 ? 0.0 : (r & 8 ? 5.0 : -5.0);
            }
            for (std::size_t w : {std::size_t{11}, std::min<std::size_t>(n, 91)}) {
                const std::size_t h = hrv::centred_half_width(n, w);
                const Vec<double> padded = hrv::pad_reflect(x.data(), n, h);
                const Vec<double> median = hrv::running_median(x.data(), n, w);
                const Vec<double> qd = hrv::running_quartile_deviation(x.data(), n, w);
                for (std::size_t i = 0; i < n; ++i) {
                    std::vector<double> window(padded.begin() + i, padded.begin() + i + 2 * h + 1);
                    std::sort(window.begin(), window.end(), hrv::ordered_before);
                    const double expected_median = window[h];
                    const double spread = (window[(2 * h) * 3 / 4] - window[(2 * h) / 4]) / 2;
                    const double expected_qd = spread > 3 ? spread : 3;
                    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
                    ASSERT_TRUE(same(median[i], expected_median)) << "n=" << n << " w=" << w << " i=" << i;
                    ASSERT_TRUE(same(qd[i], expected_qd)) << "n=" << n << " w=" << w << " i=" << i;
                }
            }
        }
    }
}

// The automatic level's statistics on real recordings (intervals and successive differences, day
// long, quantised by their sampling rate) against a fresh sort of every window of 91, bit for bit.
TEST(ArtifactPrimitives, RecordingWindowsMatchSortingEachWindow) {
    for (const char *name : {"nsr2db_nsr001_24h.txt", "ltdb_14046_allbeats.txt", "nsrdb_pyhrv_1h.txt",
                             "polar_h10_detectPVC_10min.txt"}) {
        std::vector<double> rr = rythmora::testsupport::readRecordingIntervals(name);
        if (rr.size() < 91) continue;
        std::vector<double> differences(rr.size(), 0.0);
        for (std::size_t i = 1; i < rr.size(); ++i)
            differences[i] = rr[i] - rr[i - 1];
        for (const std::vector<double> *x : {&rr, &differences}) {
            const std::size_t n = x->size(), h = 45;
            const Vec<double> padded = hrv::pad_reflect(x->data(), n, h);
            const Vec<double> median = hrv::running_median(x->data(), n, 91);
            const Vec<double> qd = hrv::running_quartile_deviation(x->data(), n, 91);
            std::vector<double> expected_median(n), expected_qd(n);
            // One buffer for every window: an allocation per beat makes this check slow under ASan.
            std::vector<double> window(91);
            for (std::size_t i = 0; i < n; ++i) {
                std::copy(padded.begin() + i, padded.begin() + i + 91, window.begin());
                std::sort(window.begin(), window.end());
                expected_median[i] = window[45];
                expected_qd[i] = std::max((window[67] - window[22]) / 2, 3.0);
            }
            EXPECT_EQ(std::memcmp(median.data(), expected_median.data(), n * sizeof(double)), 0) << name;
            EXPECT_EQ(std::memcmp(qd.data(), expected_qd.data(), n * sizeof(double)), 0) << name;
        }
    }
}

struct ClassCase {
    const char *name;
    int32_t level;
    std::vector<double> rr;
    std::vector<std::pair<std::size_t, int32_t>> expected; // positions not listed are normal
};

// Each case worked out by hand from the medians, thresholds and rules.
TEST(BeatClassification, HandMadeSeries) {
    constexpr int32_t kAuto = HRV_CORE_LEVEL_AUTOMATIC, kLow = HRV_CORE_LEVEL_LOW,
                      kMedium = HRV_CORE_LEVEL_MEDIUM, kVeryStrong = HRV_CORE_LEVEL_VERY_STRONG;
    const std::vector<ClassCase> cases = {
        {"automatic flat", kAuto, series(20, 800), {}},
        {"automatic missed", kAuto, series(20, 800, {{10, 1600}}), {{10, 2}}},
        // Jumps -200 and +400 of opposite sign, 600 + 1000 = the two medians.
        {"automatic ectopic pair", kAuto, series(20, 800, {{10, 600}, {11, 1000}}), {{10, 1}, {11, 1}}},
        {"automatic extra pair", kAuto, series(20, 800, {{10, 400}, {11, 400}}), {{10, 3}, {11, 3}}},
        // A single short interval not compensated: extra on its own.
        {"automatic single extra", kAuto, series(20, 800, {{10, 500}}), {{10, 3}}},
        // +150 then -150: opposite jumps but 950 + 800 is 150 off the medians' sum; the deviation
        // 150 exceeds Th2 = 15.6.
        {"automatic general artifact", kAuto, series(20, 800, {{10, 950}}), {{10, 4}}},
        // Jumps +300, +300 summing to 600 > 23.4: a level shift, so 1400 (>= 1.65 × 800) is not
        // examined as missed.
        {"automatic level shift", kAuto, series(20, 800, {{10, 1100}, {11, 1400}}), {}},
        {"automatic missed first", kAuto, series(20, 800, {{0, 1600}}), {{0, 2}}},
        {"automatic missed last", kAuto, series(20, 800, {{19, 1600}}), {{19, 2}}},
        // Extra pair in a fast series (medians 300, 140 + 160 = 300).
        {"automatic fast extra pair", kAuto, series(20, 300, {{10, 140}, {11, 160}}), {{10, 3}, {11, 3}}},
        // Medium, c = 0.8 × 250 = 200.
        {"medium missed", kMedium, series(20, 800, {{10, 1600}}), {{10, 2}}},
        {"medium within threshold", kMedium, series(20, 800, {{10, 1000}}), {}},
        // Deviations +250 and -10: opposite signs of any size, 1050 + 790 - 1600 = 240 <= 300.
        {"medium ectopic with small partner",
         kMedium,
         series(20, 800, {{10, 1050}, {11, 790}}),
         {{10, 1}, {11, 1}}},
        // The neighbour's deviation is 0, not strictly positive: 400 stays a single extra beat.
        {"medium single extra", kMedium, series(20, 800, {{10, 400}}), {{10, 3}}},
        // No extra-pair rule at the manual levels: two single extra beats.
        {"medium two extras", kMedium, series(20, 800, {{10, 400}, {11, 400}}), {{10, 3}, {11, 3}}},
        // At a local interval of 500 ms the medium threshold is 125 ms, not 250.
        {"medium scaled threshold normal", kMedium, series(20, 500, {{10, 600}}), {}},
        {"medium scaled threshold artifact", kMedium, series(20, 500, {{10, 640}}), {{10, 4}}},
        // Low, c = 0.8 × 350 = 280.
        {"low keeps 1050", kLow, series(20, 800, {{10, 1050}}), {}},
        // Very strong, c = max(0.8 × 50, 20) = 40.
        {"very strong 830", kVeryStrong, series(20, 800, {{10, 830}}), {}},
        {"very strong 850", kVeryStrong, series(20, 800, {{10, 850}}), {{10, 4}}},
        // At 300 ms the very strong threshold would be 15 ms: the floor of 20 ms holds.
        {"very strong floor normal", kVeryStrong, series(20, 300, {{10, 318}}), {}},
        {"very strong floor artifact", kVeryStrong, series(20, 300, {{10, 325}}), {{10, 4}}},
        // Two values: both medians are 1000, deviations -600 / +600 cancel: an ectopic pair.
        {"medium two values", kMedium, {400, 1600}, {{0, 1}, {1, 1}}},
    };
    for (const ClassCase &c : cases) {
        std::vector<int32_t> expected(c.rr.size(), HRV_CORE_BEAT_NORMAL);
        for (const auto &[position, cls] : c.expected)
            expected[position] = cls;
        EXPECT_EQ(classes_of(c.rr, c.level), expected) << c.name;
    }
}

TEST(BeatClassification, AutomaticReferenceSeriesOnFlatRecording) {
    const std::vector<double> rr = series(20, 800, {{10, 1600}});
    const hrv::BeatClassification cls = hrv::classify_beats(rr.data(), rr.size(), HRV_CORE_LEVEL_AUTOMATIC);
    // The window medians stay 800 and Th1 stays 5.2 × 3 around the missed beat.
    EXPECT_EQ(to_std(cls.median), std::vector<double>(20, 800));
    for (double th1 : cls.jump_threshold)
        EXPECT_NEAR(th1, 15.6, 1e-12);
}

TEST(BeatClassification, NoLevelClassifiesNothing) {
    const std::vector<double> rr = series(20, 800, {{10, 3000}});
    for (int32_t level : {0, -1, 6, 99})
        EXPECT_EQ(classes_of(rr, level), std::vector<int32_t>(20, 0)) << level;
}

// A NaN interval can never pass as normal, at any level; its neighbours are judged on their own.
TEST(BeatClassification, NanIntervalIsAnArtifact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> rr = series(30, 800, {{12, nan}});
    for (int32_t level = 1; level <= 5; ++level) {
        const std::vector<int32_t> cls = classes_of(rr, level);
        EXPECT_EQ(cls[12], HRV_CORE_BEAT_GENERAL_ARTIFACT) << level;
        for (std::size_t k = 0; k < cls.size(); ++k)
            if (k != 12) {
                EXPECT_EQ(cls[k], HRV_CORE_BEAT_NORMAL) << level << " at " << k;
            }
    }
}

} // namespace
