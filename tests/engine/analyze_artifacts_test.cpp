// The artifact fields of hrv_core_analyze: beats, counts, duration and diagnostics, on hand-made
// series and on real recordings.
#include "hrv_core.h"
#include "neighbour_bounds.h"

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Analysis {
    hrv_core_analysis_result r{};
    hrv_core_status status = 0;
    Analysis(const std::vector<double> &rr, int32_t level) {
        hrv_core_analysis_input in{};
        in.rr_ms = rr.empty() ? nullptr : rr.data();
        in.rr_count = rr.size();
        in.correction_level = level;
        in.demographics = {2, 40, 0};
        in.cutoffs = {0.04, 0.15, 0.40};
        status = hrv_core_analyze(&in, &r);
    }
    ~Analysis() { hrv_core_free(&r); }
    Analysis(const Analysis &) = delete;
    Analysis &operator=(const Analysis &) = delete;
};

// What every analysis of finite intervals promises about its beats.
void expect_sound_beats(const hrv_core_analysis_result &r, const std::vector<double> &rr, int32_t level,
                        const char *name) {
    ASSERT_GT(r.beat_count, 0u) << name;
    const bool corrects = level >= 1 && level <= 5;
    if (!(corrects && level == 1)) {
        EXPECT_EQ(r.beat_count, rr.size()) << name << " level " << level;
    }
    int64_t artifacts = 0;
    bool any_normal = false;
    double raw_sum = 0, clock = 0;
    for (uint64_t i = 0; i < r.beat_count; ++i) {
        const hrv_core_beat &b = r.beats[i];
        ASSERT_EQ(b.index, static_cast<int64_t>(i)) << name;
        raw_sum += b.raw_rr_ms;
        clock += b.corrected_rr_ms / 1000;
        if (b.classification == HRV_CORE_BEAT_NORMAL) {
            any_normal = true;
            EXPECT_EQ(b.corrected_rr_ms, b.raw_rr_ms) << name << " beat " << i;
        } else {
            ++artifacts;
        }
    }
    EXPECT_EQ(r.artifact_count, artifacts) << name;
    EXPECT_NEAR(r.artifact_percentage, 100.0 * artifacts / r.beat_count, 1e-9) << name;
    // Splits share an interval and merges add two: the raw time is kept whatever the level.
    double input_sum = 0;
    for (double v : rr)
        input_sum += v;
    EXPECT_NEAR(raw_sum, input_sum, 1e-6 * input_sum) << name << " level " << level;
    if (corrects && any_normal) {
        EXPECT_NEAR(r.total_duration_seconds, clock, 1e-6 * clock) << name;
        for (uint64_t i = 0; i < r.beat_count; ++i) {
            if (r.beats[i].classification == HRV_CORE_BEAT_NORMAL) continue;
            EXPECT_GE(r.beats[i].corrected_rr_ms, 200) << name << " beat " << i;
            EXPECT_LE(r.beats[i].corrected_rr_ms, 3000) << name << " beat " << i;
        }
    }
    // Later steps see the corrected series, one value per beat.
    EXPECT_EQ(r.time_domain.total_beats, static_cast<int64_t>(r.beat_count)) << name;
    EXPECT_EQ(r.total_duration_seconds, r.beats[r.beat_count - 1].time_seconds) << name;
}

// 20 × 800 ms with a missed beat (1600) at position 10, at every level.
TEST(AnalyzeArtifacts, MissedBeatAtEveryLevel) {
    std::vector<double> rr(20, 800);
    rr[10] = 1600;
    const struct {
        int32_t level;
        uint64_t beats;
        int64_t artifacts;
        double duration, corrected_10;
    } cases[] = {
        {0, 20, 0, 16.8, 1600}, // none: as recorded
        {1, 21, 2, 16.8, 800},  // split in two
        {2, 20, 1, 16.0, 800},  // replaced by the spline through the 800 ms beats
        {3, 20, 1, 16.0, 800},   {4, 20, 1, 16.0, 800},
        {5, 20, 1, 16.0, 800},   {7, 20, 0, 16.8, 1600}, // unknown codes mean none, and are echoed
        {-1, 20, 0, 16.8, 1600},
    };
    for (const auto &c : cases) {
        Analysis a(rr, c.level);
        ASSERT_EQ(a.status, HRV_CORE_OK);
        const hrv_core_analysis_result &r = a.r;
        EXPECT_EQ(r.correction_level, c.level);
        ASSERT_EQ(r.beat_count, c.beats) << c.level;
        EXPECT_EQ(r.artifact_count, c.artifacts) << c.level;
        EXPECT_NEAR(r.total_duration_seconds, c.duration, 1e-9) << c.level;
        EXPECT_EQ(r.beats[10].corrected_rr_ms, c.corrected_10) << c.level;
        // Diagnostics judge the raw input at the medium level, whatever the chosen level:
        // one missed beat in 20 is 5 %, so strong is suggested.
        EXPECT_EQ(r.diagnostics.total_beats, 20);
        EXPECT_EQ(r.diagnostics.missed_count, 1);
        EXPECT_EQ(r.diagnostics.artifact_beats, 1);
        EXPECT_DOUBLE_EQ(r.diagnostics.artifact_percentage, 5.0);
        EXPECT_EQ(r.diagnostics.max_interval_ms, 1600);
        EXPECT_EQ(r.diagnostics.suggested_level, HRV_CORE_LEVEL_STRONG);
        expect_sound_beats(r, rr, c.level, "missed");
    }
}

struct RecordingCounts {
    uint64_t beats;
    int64_t ectopic, missed, extra, general;
};

struct RecordingCase {
    const char *file;
    RecordingCounts levels[5]; // automatic … very strong
    hrv_core_signal_diagnostics diagnostics;
};

// Class counts from an independent implementation of the classification rules run over the
// recordings (plain Python, one sort per window).
TEST(AnalyzeArtifacts, RealRecordingsAtEveryLevel) {
    const RecordingCase cases[] = {
        {"ltdb_14046_allbeats.txt",
         {{115096, 7724, 33, 384, 532},
          {115277, 4334, 146, 392, 638},
          {115277, 9342, 181, 610, 1164},
          {115277, 11826, 206, 452, 2166},
          {115277, 11226, 216, 562, 10356}},
         {115277, 11297, 11297 / 115277.0 * 100, 3, 10234.375, 9342, 181, 610, 1164, 4}},
        // A bigeminy-like rhythm: the adaptive thresholds take the alternation for the rhythm itself.
        {"polar_h10_detectPVC_10min.txt",
         {{798, 0, 0, 0, 0},
          {798, 458, 4, 4, 2},
          {798, 480, 5, 5, 0},
          {798, 474, 8, 8, 0},
          {798, 414, 10, 38, 39}},
         {798, 490, 490 / 798.0 * 100, 0, 1417, 480, 5, 5, 0, 4}},
    };
    for (const RecordingCase &c : cases) {
        const std::vector<double> rr = rythmora::testsupport::readRecordingIntervals(c.file);
        // The recordings sit beside the repository; a checkout without them has nothing to compare.
        if (rr.empty()) GTEST_SKIP() << c.file << " not found beside the repository";
        ASSERT_EQ(rr.size(), static_cast<std::size_t>(c.diagnostics.total_beats)) << c.file;
        for (int32_t level = 0; level <= 5; ++level) {
            Analysis a(rr, level);
            ASSERT_EQ(a.status, HRV_CORE_OK) << c.file;
            const hrv_core_analysis_result &r = a.r;
            expect_sound_beats(r, rr, level, c.file);
            if (level == 0) {
                EXPECT_EQ(r.artifact_count, 0);
            } else {
                const RecordingCounts &e = c.levels[level - 1];
                int64_t counts[5] = {};
                for (uint64_t i = 0; i < r.beat_count; ++i)
                    ++counts[r.beats[i].classification];
                EXPECT_EQ(r.beat_count, e.beats) << c.file << " level " << level;
                EXPECT_EQ(counts[1], e.ectopic) << c.file << " level " << level;
                EXPECT_EQ(counts[2], e.missed) << c.file << " level " << level;
                EXPECT_EQ(counts[3], e.extra) << c.file << " level " << level;
                EXPECT_EQ(counts[4], e.general) << c.file << " level " << level;
            }
            const hrv_core_signal_diagnostics &d = r.diagnostics;
            const hrv_core_signal_diagnostics &e = c.diagnostics;
            EXPECT_EQ(d.total_beats, e.total_beats);
            EXPECT_EQ(d.artifact_beats, e.artifact_beats) << c.file;
            EXPECT_DOUBLE_EQ(d.artifact_percentage, e.artifact_percentage) << c.file;
            EXPECT_EQ(d.extreme_dropout_count, e.extreme_dropout_count) << c.file;
            EXPECT_EQ(d.max_interval_ms, e.max_interval_ms) << c.file;
            EXPECT_EQ(d.ectopic_count, e.ectopic_count) << c.file;
            EXPECT_EQ(d.missed_count, e.missed_count) << c.file;
            EXPECT_EQ(d.extra_count, e.extra_count) << c.file;
            EXPECT_EQ(d.unclassified_count, e.unclassified_count) << c.file;
            EXPECT_EQ(d.suggested_level, e.suggested_level) << c.file;
        }
    }
}

// The 5-minute recording at the medium level: its last three beats (1094, 1078, 852 ms) are
// artifacts after the last normal beat (820 ms) and take that beat's interval. Figures from an
// independent plain-Python implementation of the classification, the correction, the per-beat
// detrending and the time domain.
TEST(AnalyzeArtifacts, FiveMinuteRecordingEndsAtTheLastNormalInterval) {
    const std::vector<double> rr = rythmora::testsupport::readRecordingIntervals("nsrdb_pyhrv_5min.txt");
    if (rr.empty()) GTEST_SKIP() << "nsrdb_pyhrv_5min.txt not found beside the repository";
    ASSERT_EQ(rr.size(), 337u);
    Analysis a(rr, HRV_CORE_LEVEL_MEDIUM);
    ASSERT_EQ(a.status, HRV_CORE_OK);
    const hrv_core_analysis_result &r = a.r;
    ASSERT_EQ(r.beat_count, 337u);
    EXPECT_EQ(r.beats[333].classification, HRV_CORE_BEAT_NORMAL);
    for (std::size_t k = 334; k <= 336; ++k) {
        EXPECT_NE(r.beats[k].classification, HRV_CORE_BEAT_NORMAL) << k;
        EXPECT_EQ(r.beats[k].corrected_rr_ms, 820) << k;
    }
    // Between normal beats the spline value as before.
    EXPECT_NEAR(r.beats[27].corrected_rr_ms, 1155.4883852888745, 1e-9);
    EXPECT_EQ(r.artifact_count, 11);
    EXPECT_NEAR(r.time_domain.sdnn_ms, 73.092387668487007, 1e-9);
    EXPECT_NEAR(r.time_domain.rmssd_ms, 89.908132461309663, 1e-9);
    EXPECT_NEAR(r.total_duration_seconds, 298.02424585454872, 1e-9);
    EXPECT_EQ(r.y_axis_lower_ms, 705);
    EXPECT_EQ(r.y_axis_upper_ms, 1190);
}

// A correction never makes a recording look more variable than it was recorded: on every real
// recording, no level raises SDNN or RMSSD above the uncorrected figures.
TEST(AnalyzeArtifacts, NoLevelRaisesVariabilityOnRealRecordings) {
    const char *files[] = {"nsrdb_pyhrv_5min.txt", "nsrdb_pyhrv_1h.txt", "polar_h10_detectPVC_10min.txt",
                           "nsr2db_nsr001_24h.txt", "ltdb_14046_allbeats.txt"};
    for (const char *file : files) {
        const std::vector<double> rr = rythmora::testsupport::readRecordingIntervals(file);
        if (rr.empty()) GTEST_SKIP() << file << " not found beside the repository";
        Analysis raw(rr, HRV_CORE_LEVEL_NONE);
        ASSERT_EQ(raw.status, HRV_CORE_OK);
        for (int32_t level = HRV_CORE_LEVEL_AUTOMATIC; level <= HRV_CORE_LEVEL_VERY_STRONG; ++level) {
            Analysis corrected(rr, level);
            ASSERT_EQ(corrected.status, HRV_CORE_OK);
            EXPECT_LE(corrected.r.time_domain.sdnn_ms, raw.r.time_domain.sdnn_ms)
                << file << " level " << level;
            EXPECT_LE(corrected.r.time_domain.rmssd_ms, raw.r.time_domain.rmssd_ms)
                << file << " level " << level;
        }
    }
}

// The two recordings with many ectopic beats: no corrected beat between normal beats leaves the
// neighbourhood its normal beats allow, at any level, and at the low level the largest corrected
// interval is the one an independent implementation of the classification, the spline and the
// bound gives (before the bound: 2,881 ms and the 3,000 ms clamp).
TEST(AnalyzeArtifacts, CorrectedBeatsStayNearTheirNormalNeighboursOnRealRecordings) {
    const struct {
        const char *file;
        double largest_at_low;
    } recordings[] = {{"polar_h10_detectPVC_10min.txt", 1052},
                      {"ltdb_14046_allbeats.txt", 1649.220474600795}};
    for (const auto &recording : recordings) {
        const std::vector<double> rr = rythmora::testsupport::readRecordingIntervals(recording.file);
        if (rr.empty()) GTEST_SKIP() << recording.file << " not found beside the repository";
        for (int32_t level = HRV_CORE_LEVEL_AUTOMATIC; level <= HRV_CORE_LEVEL_VERY_STRONG; ++level) {
            Analysis a(rr, level);
            ASSERT_EQ(a.status, HRV_CORE_OK);
            const std::vector<neighbour_bounds::Bound> bounds =
                neighbour_bounds::of(a.r.beats, a.r.beat_count);
            std::size_t outside = 0, bounded = 0;
            double largest = 0;
            for (uint64_t i = 0; i < a.r.beat_count; ++i) {
                const hrv_core_beat &b = a.r.beats[i];
                largest = std::max(largest, b.corrected_rr_ms);
                // At the automatic level split and merged beats are shares and sums, not spline values.
                const bool interpolated = level != HRV_CORE_LEVEL_AUTOMATIC ||
                                          b.classification == HRV_CORE_BEAT_ECTOPIC ||
                                          b.classification == HRV_CORE_BEAT_GENERAL_ARTIFACT;
                if (!bounds[i].applies || !interpolated) continue;
                ++bounded;
                if (b.corrected_rr_ms < bounds[i].lower || b.corrected_rr_ms > bounds[i].upper) ++outside;
            }
            if (a.r.artifact_count > 0) {
                EXPECT_GT(bounded, 0u) << recording.file << " level " << level;
            }
            EXPECT_EQ(outside, 0u) << recording.file << " level " << level;
            if (level == HRV_CORE_LEVEL_LOW) {
                EXPECT_NEAR(largest, recording.largest_at_low, 1e-9) << recording.file;
            }
        }
    }
}

// Hostile series through the whole pipeline at every level: status 0, a sound release.
TEST(AnalyzeArtifacts, DegenerateSeriesAreAnalysed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> alternating, huge(300, 800), with_nan(300, 800), with_inf(300, 800);
    for (int i = 0; i < 300; ++i)
        alternating.push_back(i % 2 ? 4000 : 150);
    huge[150] = 1e15;
    with_nan[20] = nan;
    with_nan[21] = nan;
    with_inf[100] = inf;
    with_inf[200] = -inf;
    const struct {
        const char *name;
        std::vector<double> rr;
    } cases[] = {
        {"all equal", std::vector<double>(1000, 750)},
        {"alternating extremes", alternating},
        {"single huge", huge},
        {"nan", with_nan},
        {"infinities", with_inf},
        {"all nan", std::vector<double>(50, nan)},
    };
    for (const auto &c : cases) {
        for (int32_t level = 0; level <= 5; ++level) {
            Analysis a(c.rr, level);
            ASSERT_EQ(a.status, HRV_CORE_OK) << c.name;
            const hrv_core_analysis_result &r = a.r;
            ASSERT_GT(r.beat_count, 0u) << c.name;
            for (uint64_t i = 0; i < r.beat_count; ++i) {
                ASSERT_GE(r.beats[i].classification, 0);
                ASSERT_LE(r.beats[i].classification, 4);
            }
            EXPECT_EQ(r.diagnostics.total_beats, static_cast<int64_t>(c.rr.size()));
            EXPECT_TRUE(r.diagnostics.suggested_level == 0 ||
                        (r.diagnostics.suggested_level >= 2 && r.diagnostics.suggested_level <= 4));
        }
    }
    // All equal: nothing to correct, nothing to suggest.
    Analysis flat(std::vector<double>(1000, 750), HRV_CORE_LEVEL_AUTOMATIC);
    EXPECT_EQ(flat.r.artifact_count, 0);
    EXPECT_EQ(flat.r.diagnostics.suggested_level, 0);
    // The huge interval is split into five beats and is the one dropout.
    Analysis split(huge, HRV_CORE_LEVEL_AUTOMATIC);
    EXPECT_EQ(split.r.beat_count, 304u);
    EXPECT_EQ(split.r.diagnostics.extreme_dropout_count, 1);
    EXPECT_EQ(split.r.diagnostics.suggested_level, HRV_CORE_LEVEL_STRONG);
}

} // namespace
