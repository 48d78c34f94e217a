// Values no strap or file should produce, but that reach the engine all the same (a corrupt file,
// a hostile workspace, a broken strap): each entry answers with its documented status, fills a
// result that keeps its own rules and releases it to zero. The fuzz targets feed plausible series;
// these are the far ends they leave out.
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Far-end doubles for the cases below; denorm_min is the smallest positive subnormal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

// Walks every byte, which is how the tests see that a free call cleared the whole result, pointers
// and counts included.
bool zero_filled(const void *record, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

std::vector<double> repeated(double value, std::size_t n) { return std::vector<double>(n, value); }

// A short resting series with one absurd value put in at `at`.
std::vector<double> with(double value, std::size_t at = 5) {
    std::vector<double> rr;
    for (int i = 0; i < 40; ++i)
        rr.push_back(800 + 30 * std::sin(i * 0.7));
    rr[at] = value;
    return rr;
}

// Defaults are automatic correction, cutoffs 0.04, 0.15 and 0.40 Hz, a fixed demographic and
// zero-initialized overrides, so each case changes only what its name says.
struct AnalyzeCase {
    const char *name;
    std::vector<double> rr;
    int32_t level = HRV_CORE_LEVEL_AUTOMATIC;
    hrv_core_band_cutoffs cutoffs{0.04, 0.15, 0.40};
    hrv_core_demographics demographics{2, 40, 0};
    hrv_core_normative_overrides overrides{};
};

// First field 1, then the same lower and upper pair written four times.
hrv_core_normative_overrides overrides(double lower, double upper) {
    return {1, lower, upper, lower, upper, lower, upper, lower, upper};
}

std::vector<AnalyzeCase> analyzeCases() {
    // Worked for the grid limit: 3e9 ms is 3e6 s, which at 4 Hz gives 1.2e7 points, above 2^23 =
    // 8,388,608; two intervals of 3e12 ms are far past it.
    std::vector<AnalyzeCase> cases = {
        {"huge interval", with(1e300)},
        {"largest double everywhere", repeated(kMax, 6)},
        {"tiny intervals", repeated(1e-300, 50)},
        {"denormal intervals", repeated(kDenormal, 50)},
        {"not a number inside", with(kNaN)},
        {"not a number only", repeated(kNaN, 8)},
        {"infinity inside", with(kInf)},
        {"minus infinity inside", with(-kInf)},
        {"zeros", repeated(0.0, 300)},
        {"negative intervals", repeated(-800.0, 30)},
        // 4 Hz over more than 2^23 points: the resampled grid would not be built.
        {"beyond the grid limit", {800, 800, 3e9, 800, 800, 800}},
        {"beyond the grid limit at once", {3e12, 3e12}},
        {"level below every code", with(900), std::numeric_limits<int32_t>::min()},
        {"level above every code", with(900), std::numeric_limits<int32_t>::max()},
        {"cutoffs not numbers", with(900), HRV_CORE_LEVEL_MEDIUM, {kNaN, kNaN, kNaN}},
        {"cutoffs infinite", with(900), HRV_CORE_LEVEL_MEDIUM, {-kInf, kInf, kInf}},
        {"cutoffs reversed", with(900), HRV_CORE_LEVEL_LOW, {0.4, 0.15, 0.04}},
        {"cutoffs beyond the spectrum", with(900), HRV_CORE_LEVEL_NONE, {5, 50, 1e300}},
        {"age bracket out of range", with(900), HRV_CORE_LEVEL_STRONG, {0.04, 0.15, 0.40}, {-7, -1, 99}},
        {"age bracket largest",
         with(900),
         HRV_CORE_LEVEL_STRONG,
         {0.04, 0.15, 0.40},
         {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 1}},
    };
    // Each override case sits on the same series at the very strong level, so only the overrides
    // differ.
    const struct {
        const char *name;
        hrv_core_normative_overrides value;
    } overrideCases[] = {
        {"overrides not numbers", overrides(kNaN, kNaN)},
        {"overrides infinite", overrides(-kInf, kInf)},
        {"overrides reversed", overrides(100, 1)},
        {"overrides huge", overrides(-kMax, kMax)},
    };
    for (const auto &o : overrideCases) {
        // Aggregate order puts overrides after cutoffs and demographics, so they are assigned
        // afterwards while the other fields keep their defaults.
        AnalyzeCase c{o.name, with(900), HRV_CORE_LEVEL_VERY_STRONG};
        c.overrides = o.value;
        cases.push_back(c);
    }
    return cases;
}

// Compares bit patterns because NaN never equals itself under ==; this also tells -0 from +0.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(AbsurdValues, AnalyzeAnswersOkWithASoundResult) {
    for (const AnalyzeCase &c : analyzeCases()) {
        SCOPED_TRACE(c.name);
        // The braces zero every input field not set below.
        hrv_core_analysis_input in{};
        in.rr_ms = c.rr.data();
        in.rr_count = c.rr.size();
        in.correction_level = c.level;
        in.cutoffs = c.cutoffs;
        in.demographics = c.demographics;
        in.overrides = c.overrides;
        hrv_core_analysis_result r{};
        // ASSERT inside the loop ends the whole test at the first case whose status differs, since
        // every later check reads `r`.
        ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);

        // The input comes back as it was given, bit for bit.
        ASSERT_EQ(r.raw_rr_count, c.rr.size());
        // Bitwise equality lets NaN and infinite inputs be checked as echoed exactly.
        for (std::size_t i = 0; i < c.rr.size(); ++i)
            EXPECT_TRUE(same_bits(r.raw_rr_ms[i], c.rr[i])) << i;
        EXPECT_EQ(r.correction_level, c.level);
        EXPECT_EQ(r.demographics.age_bracket, c.demographics.age_bracket);
        EXPECT_EQ(r.diagnostics.total_beats, static_cast<int64_t>(c.rr.size()));

        // Under automatic correction the beat count is left unchecked; for every other level one
        // beat per input interval is expected.
        if (c.level != HRV_CORE_LEVEL_AUTOMATIC) {
            EXPECT_EQ(r.beat_count, c.rr.size());
        }
        int64_t artifacts = 0;
        // A beat's index must equal its position and its class must lie in the
        // normal-to-general-artifact range; every non-normal beat is summed for comparison with
        // artifact_count.
        for (uint64_t i = 0; i < r.beat_count; ++i) {
            EXPECT_EQ(r.beats[i].index, static_cast<int64_t>(i));
            EXPECT_GE(r.beats[i].classification, HRV_CORE_BEAT_NORMAL);
            EXPECT_LE(r.beats[i].classification, HRV_CORE_BEAT_GENERAL_ARTIFACT);
            artifacts += r.beats[i].classification != HRV_CORE_BEAT_NORMAL;
        }
        EXPECT_EQ(r.artifact_count, artifacts);
        // Every segment is a non-empty, in-range run of beat indices.
        for (uint64_t s = 0; s < r.segment_count; ++s) {
            EXPECT_LE(r.segments[s].first_beat, r.segments[s].last_beat);
            EXPECT_GE(r.segments[s].first_beat, 0);
            EXPECT_LT(r.segments[s].last_beat, static_cast<int64_t>(r.beat_count));
        }

        // The spectrum always has its 513 bins at k/256 Hz; what is not computed stays 0.
        ASSERT_EQ(r.frequency_domain.bin_count, 513u);
        // k/256 is exact in binary, so plain equality holds; bin 512 is 512/256 = 2 Hz.
        for (uint64_t k = 0; k < 513; ++k) {
            EXPECT_EQ(r.frequency_domain.frequencies_hz[k], static_cast<double>(k) / 256);
            EXPECT_FALSE(r.frequency_domain.psd[k] < 0) << k;
        }
        // The flag must be exactly 0 or 1, not merely nonzero.
        EXPECT_TRUE(r.frequency_domain.is_degraded_resolution == 0 ||
                    r.frequency_domain.is_degraded_resolution == 1);

        // Four evaluations in their fixed order, each with a status code of its own.
        ASSERT_EQ(r.evaluation_count, 4u);
        // Expected identifiers in the fixed evaluation order.
        const char *identifiers[] = {"meanHR", "rmssd", "sdnn", "hfPower"};
        for (uint64_t e = 0; e < 4; ++e) {
            const hrv_core_metric_evaluation &ev = r.evaluations[e];
            EXPECT_EQ(std::string(ev.identifier), identifiers[e]);
            EXPECT_TRUE(ev.name && ev.unit);
            // Every status must fall between the below-normal and above-normal codes.
            EXPECT_GE(ev.status, HRV_CORE_STATUS_BELOW_NORMAL);
            EXPECT_LE(ev.status, HRV_CORE_STATUS_ABOVE_NORMAL);
            EXPECT_TRUE(ev.is_available == 0 || ev.is_available == 1);
        }

        hrv_core_free(&r);
        EXPECT_TRUE(zero_filled(&r, sizeof r));
    }
}

// Status 1 only where the interface says so, and then the result is not touched.
TEST(AbsurdValues, InvalidArgumentsLeaveEveryResultUntouched) {
    // A single interval that gives the null-result call a valid array.
    const double one = 800;
    hrv_core_analysis_input counted{};
    counted.rr_count = std::numeric_limits<uint64_t>::max(); // a count with no array
    hrv_core_analysis_result r;
    // The result is filled with a known byte so that any write by a rejected call would show.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(hrv_core_analyze(&counted, &r), HRV_CORE_INVALID_ARGUMENT);
    // A null input and a null result are each rejected as well.
    EXPECT_EQ(hrv_core_analyze(nullptr, &r), HRV_CORE_INVALID_ARGUMENT);
    hrv_core_analysis_input in{};
    in.rr_ms = &one;
    in.rr_count = 1;
    EXPECT_EQ(hrv_core_analyze(&in, nullptr), HRV_CORE_INVALID_ARGUMENT);
    // After all three rejected calls every byte of `r` must still hold the fill byte.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << i;

    // A zero, negative, NaN or minus-infinity sample rate is rejected even with a 60 s window and
    // no samples.
    for (const double rate : {0.0, -4.0, kNaN, -kInf}) {
        SCOPED_TRACE(rate);
        hrv_core_coherence_input c{};
        c.sample_rate_hz = rate;
        c.duration_seconds = 60;
        hrv_core_coherence_result cr;
        std::memset(&cr, 0x5A, sizeof cr);
        EXPECT_EQ(hrv_core_respiration_coherence(&c, &cr), HRV_CORE_INVALID_ARGUMENT);
        const auto *cb = reinterpret_cast<const unsigned char *>(&cr);
        for (std::size_t i = 0; i < sizeof cr; ++i)
            ASSERT_EQ(cb[i], 0x5A) << i;
    }
    hrv_core_respiration_result rr;
    // Only the status is checked here; `rr` is never read.
    EXPECT_EQ(hrv_core_respiration_analyze(nullptr, &rr), HRV_CORE_INVALID_ARGUMENT);
}

// The strap's far ends: int16 accelerometer axes and 24-bit ECG at their limits, clocks that
// stand still, jump or wrap, and windows of any length.
TEST(AbsurdValues, BreathingEntriesAnswerOkForTheStrapsFarEnds) {
    // Signed 24-bit range: 8,388,607 and -8,388,608.
    constexpr int32_t ecgMax = (1 << 23) - 1;
    constexpr int32_t ecgMin = -(1 << 23);
    const struct {
        const char *name;
        int16_t x, y, z;
        int32_t microvolts;
        uint64_t origin;
        uint64_t step_ns; // between samples; 0: the clock stands still
        double duration;
    } cases[] = {
        {"largest axes and ECG", INT16_MAX, INT16_MAX, INT16_MAX, ecgMax, 1'000'000'000, 40'000'000, 0},
        {"smallest axes and ECG", INT16_MIN, INT16_MIN, INT16_MIN, ecgMin, 1'000'000'000, 40'000'000, 0},
        {"clock standing still", 0, -200, 1000, 0, 5, 0, 0},
        {"clock wrapping round", 3, -200, 1000, 100, std::numeric_limits<uint64_t>::max() - 1'000'000'000,
         40'000'000, 0},
        {"window not a number", 3, -200, 1000, 100, 0, 40'000'000, kNaN},
        {"window infinite", 3, -200, 1000, 100, 0, 40'000'000, kInf},
        {"window negative", 3, -200, 1000, 100, 0, 40'000'000, -1e300},
        {"window shorter than a sample", 3, -200, 1000, 100, 0, 40'000'000, 1e-300},
    };
    // Worked for the wrapping clock: the origin is the largest uint64 minus 1e9 ns and each step
    // 4e7 ns, so sample 25 lands exactly on the largest value and sample 26 wraps round to
    // 39,999,999.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<hrv_core_acc_sample> acc(3000);
        std::vector<hrv_core_ecg_sample> ecg(3000);
        for (std::size_t i = 0; i < acc.size(); ++i) {
            // Alternate the far end with its opposite so that the signal swings as far as it can.
            const int sign = (i / 50) % 2 ? -1 : 1;
            // z + (z < 0) keeps the negation inside int16: for -32768 it gives 32767, for positive
            // z it is plain -z.
            acc[i] = {c.origin + i * c.step_ns, static_cast<int16_t>(c.x * sign), c.y,
                      static_cast<int16_t>(sign > 0 ? c.z : -(c.z + (c.z < 0)))};
            // ECG timestamps advance a fifth as fast as the accelerometer's; every 117th sample
            // holds the far-end value, the rest minus a quarter of it.
            ecg[i] = {c.origin + i * c.step_ns / 5, i % 117 == 0 ? c.microvolts : -c.microvolts / 4};
        }
        hrv_core_respiration_input in{acc.data(), acc.size(), ecg.data(), ecg.size(), c.duration};
        hrv_core_respiration_result r{};
        ASSERT_EQ(hrv_core_respiration_analyze(&in, &r), HRV_CORE_OK);
        EXPECT_GE(r.method, HRV_CORE_RESPIRATION_NONE);
        EXPECT_LE(r.method, HRV_CORE_RESPIRATION_EDR);
        // Values and count must agree: a pointer only when the count is positive.
        EXPECT_TRUE((r.waveform_count > 0) == (r.waveform_values != nullptr));
        EXPECT_FALSE(r.rate_cpm < 0);
        hrv_core_respiration_free(&r);
        EXPECT_TRUE(zero_filled(&r, sizeof r));

        // 400 intervals of 900 ms, 360 s of beats.
        std::vector<double> intervals(400, 900);
        // The origin is converted from nanoseconds to seconds for the start time.
        hrv_core_coherence_input ci{acc.data(),
                                    acc.size(),
                                    ecg.data(),
                                    ecg.size(),
                                    intervals.data(),
                                    intervals.size(),
                                    static_cast<double>(c.origin) * 1e-9,
                                    25,
                                    c.duration};
        hrv_core_coherence_result cr{};
        ASSERT_EQ(hrv_core_respiration_coherence(&ci, &cr), HRV_CORE_OK);
        // Coherence must stay within 0 to 1 whatever the input.
        EXPECT_GE(cr.coherence_lf_max, 0);
        EXPECT_LE(cr.coherence_lf_max, 1);
        hrv_core_respiration_coherence_free(&cr);
        EXPECT_TRUE(zero_filled(&cr, sizeof cr));
    }
}

} // namespace
