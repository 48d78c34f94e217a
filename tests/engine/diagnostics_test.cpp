#include "steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::vector<double> series(std::size_t n, double base, const std::vector<std::size_t> &positions = {},
                           double value = 0) {
    std::vector<double> rr(n, base);
    for (std::size_t p : positions)
        rr[p] = value;
    return rr;
}

struct DiagnosticCase {
    const char *name;
    std::vector<double> rr;
    int64_t artifacts, ectopic, missed, extra, general, dropouts;
    double percentage, max_interval;
    int32_t suggested;
};

// In a series of 800 ms at the medium level (threshold 200 ms): 1050 is a general artifact
// (deviation 250, near no multiple), 2600 or 2500 a missed beat, and 550 followed by 1050 an
// ectopic pair (deviations -250 / +250 cancelling out).
TEST(SignalDiagnostics, CountsAndSuggestedLevel) {
    std::vector<double> two_pairs = series(400, 800);
    two_pairs[100] = 550;
    two_pairs[101] = 1050;
    two_pairs[300] = 550;
    two_pairs[301] = 1050;
    const std::vector<DiagnosticCase> cases = {
        {"empty", {}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Too short: nothing counted, not even the 3000 ms dropout.
        {"four intervals", {800, 800, 3000, 800}, 0, 0, 0, 0, 0, 0, 0, 3000, 0},
        {"clean", series(200, 800), 0, 0, 0, 0, 0, 0, 0, 800, 0},
        // The dropout alone suggests strong although only 0.5 % are artifacts.
        {"dropout", series(200, 800, {100}, 2600), 1, 0, 1, 0, 0, 1, 0.5, 2600, 4},
        // 2500 is no dropout; one missed beat (0.5 %) suggests low.
        {"exactly 2500", series(200, 800, {100}, 2500), 1, 0, 1, 0, 0, 0, 0.5, 2500, 2},
        {"three general", series(200, 800, {20, 90, 160}, 1050), 3, 0, 0, 0, 3, 0, 1.5, 1050, 3},
        {"two general", series(200, 800, {20, 160}, 1050), 2, 0, 0, 0, 2, 0, 1.0, 1050, 2},
        {"eight general", series(200, 800, {10, 30, 50, 70, 90, 110, 130, 150}, 1050), 8, 0, 0, 0, 8, 0, 4.0,
         1050, 4},
        {"two ectopic pairs", two_pairs, 4, 4, 0, 0, 0, 0, 1.0, 1050, 3},
        {"four general in 400", series(400, 800, {50, 150, 250, 350}, 1050), 4, 0, 0, 0, 4, 0, 1.0, 1050, 2},
        // One extra beat: 400 in 800s.
        {"one extra", series(200, 800, {100}, 400), 1, 0, 0, 1, 0, 0, 0.5, 800, 2},
    };
    for (const DiagnosticCase &c : cases) {
        const hrv_core_signal_diagnostics d = hrv::signal_diagnostics(c.rr.data(), c.rr.size());
        EXPECT_EQ(d.total_beats, static_cast<int64_t>(c.rr.size())) << c.name;
        EXPECT_EQ(d.artifact_beats, c.artifacts) << c.name;
        EXPECT_EQ(d.ectopic_count, c.ectopic) << c.name;
        EXPECT_EQ(d.missed_count, c.missed) << c.name;
        EXPECT_EQ(d.extra_count, c.extra) << c.name;
        EXPECT_EQ(d.unclassified_count, c.general) << c.name;
        EXPECT_EQ(d.extreme_dropout_count, c.dropouts) << c.name;
        EXPECT_DOUBLE_EQ(d.artifact_percentage, c.percentage) << c.name;
        EXPECT_EQ(d.max_interval_ms, c.max_interval) << c.name;
        EXPECT_EQ(d.suggested_level, c.suggested) << c.name;
    }
}

TEST(SignalDiagnostics, OddValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Short lists report their largest value as it is, NaN skipped.
    const double short_list[] = {nan, -20, -5};
    EXPECT_EQ(hrv::signal_diagnostics(short_list, 3).max_interval_ms, -5);
    EXPECT_EQ(hrv::signal_diagnostics(short_list, 1).max_interval_ms, 0);
    // From five values on, the maximum starts from 0.
    const std::vector<double> negative(10, -700);
    const hrv_core_signal_diagnostics d = hrv::signal_diagnostics(negative.data(), negative.size());
    EXPECT_EQ(d.max_interval_ms, 0);
    EXPECT_EQ(d.suggested_level, 0);
    // A NaN is an artifact but no dropout; an infinite interval is both.
    std::vector<double> odd = series(200, 800);
    odd[50] = nan;
    odd[150] = inf;
    const hrv_core_signal_diagnostics o = hrv::signal_diagnostics(odd.data(), odd.size());
    EXPECT_EQ(o.artifact_beats, 2);
    EXPECT_EQ(o.unclassified_count, 1);
    EXPECT_EQ(o.missed_count, 1);
    EXPECT_EQ(o.extreme_dropout_count, 1);
    EXPECT_EQ(o.max_interval_ms, inf);
    EXPECT_EQ(o.suggested_level, 4);
}

} // namespace
