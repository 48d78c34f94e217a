/*
 * Checks the calling contract of hrv_core_analyze, hrv_core_free and
 * hrv_core_normative_bounds_for. Inputs too short for a spectrum still get a filled result with a
 * fixed frequency grid and a default axis. Bad pointers return HRV_CORE_INVALID_ARGUMENT and write
 * nothing. Correction levels outside the known codes are reported back but not applied. A freed
 * result is zero in every byte and can be freed again or refilled. Each call that fills a result
 * is paired with hrv_core_free before the result goes out of scope.
 */
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Declared with C linkage so this C++ file can call it by its unmangled name; HeaderCompilesAsC
// expects it to return 0.
extern "C" int hrv_core_c_interface_check(void);

namespace {

// The input is zero-initialised, so correction_level stays 0 (no correction) unless a test sets
// it. An empty vector maps to a null pointer rather than to whatever data() returns for it.
hrv_core_analysis_input standard_input(const std::vector<double> &rr) {
    hrv_core_analysis_input in{};
    in.rr_ms = rr.empty() ? nullptr : rr.data();
    in.rr_count = rr.size();
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    return in;
}

// Reads the whole object representation, padding included, so a reset that skips any field or pad
// byte fails the check.
bool is_zero_filled(const hrv_core_analysis_result &r) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// With zero or one interval the result still carries the full 513-bin grid at 1/256 Hz (k = 256 is
// 1 Hz, k = 512 is 2 Hz) with zero power. The axis is the fixed 400–1400 ms default. No beats,
// evaluations or band slices are kept, even when one interval was given.
void expect_empty_spectrum(const hrv_core_analysis_result &r) {
    ASSERT_EQ(r.frequency_domain.bin_count, 513u);
    for (std::size_t k = 0; k < 513; ++k) {
        EXPECT_DOUBLE_EQ(r.frequency_domain.frequencies_hz[k], k / 256.0);
        EXPECT_EQ(r.frequency_domain.psd[k], 0.0);
    }
    EXPECT_EQ(r.frequency_domain.is_degraded_resolution, 0);
    EXPECT_EQ(r.y_axis_lower_ms, 400);
    EXPECT_EQ(r.y_axis_upper_ms, 1400);
    EXPECT_EQ(r.beat_count, 0u);
    EXPECT_EQ(r.evaluation_count, 0u);
    EXPECT_EQ(r.band_slice_count, 0u);
    EXPECT_EQ(r.total_duration_seconds, 0);
}

TEST(AnalyzeInterface, EmptyInput) {
    const double sentinel = 1;
    // A zero count must be accepted with a null or a non-null pointer; the sentinel is never read
    // because the count is zero.
    for (const double *pointer : {static_cast<const double *>(nullptr), &sentinel}) {
        hrv_core_analysis_input in = standard_input({});
        in.rr_ms = pointer; // any pointer with a zero count
        hrv_core_analysis_result r{};
        ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
        EXPECT_EQ(r.raw_rr_ms, nullptr);
        expect_empty_spectrum(r);
        EXPECT_EQ(r.diagnostics.total_beats, 0);
        EXPECT_EQ(r.diagnostics.max_interval_ms, 0);
        hrv_core_free(&r);
        EXPECT_TRUE(is_zero_filled(r));
    }
}

TEST(AnalyzeInterface, SingleIntervalEchoesInputs) {
    const std::vector<double> rr = {923.5};
    hrv_core_analysis_input in = standard_input(rr);
    // Values unlike standard_input, so each echoed field can be traced back to this input.
    in.cutoffs = {0.05, 0.2, 0.45};
    in.demographics = {5, 70, 1};
    hrv_core_analysis_result r{};
    ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
    ASSERT_EQ(r.raw_rr_count, 1u);
    EXPECT_EQ(r.raw_rr_ms[0], 923.5);
    EXPECT_NE(r.raw_rr_ms, rr.data()); // never points into the input
    expect_empty_spectrum(r);
    EXPECT_EQ(r.diagnostics.total_beats, 1);
    EXPECT_EQ(r.diagnostics.max_interval_ms, 923.5);
    EXPECT_EQ(r.band_cutoffs.hf_vhf_hz, 0.45);
    EXPECT_EQ(r.frequency_domain.cutoffs.lf_hf_hz, 0.2);
    EXPECT_EQ(r.demographics.age_bracket, 5);
    EXPECT_EQ(r.demographics.age, 70);
    EXPECT_EQ(r.demographics.is_female, 1);
    hrv_core_free(&r);
}

// Every byte, padding included, for "left untouched".
template <typename T> std::array<unsigned char, sizeof(T)> bytes_of(const T &value) {
    return std::bit_cast<std::array<unsigned char, sizeof(T)>>(value);
}

TEST(AnalyzeInterface, InvalidArgumentsLeaveTheResultUntouched) {
    hrv_core_analysis_result r;
    // Both structs get the same 0xA5 bytes, so any byte the call writes shows up as a difference
    // from marker, including writes into padding.
    std::memset(&r, 0xA5, sizeof r);
    hrv_core_analysis_result marker;
    std::memset(&marker, 0xA5, sizeof marker);

    hrv_core_analysis_input in = standard_input({});
    in.rr_count = 3; // count with a null array
    EXPECT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_INVALID_ARGUMENT);
    EXPECT_EQ(bytes_of(r), bytes_of(marker));
    EXPECT_EQ(hrv_core_analyze(nullptr, &r), HRV_CORE_INVALID_ARGUMENT);
    EXPECT_EQ(bytes_of(r), bytes_of(marker));
    // Nothing to compare here; only the status is checked.
    EXPECT_EQ(hrv_core_analyze(&in, nullptr), HRV_CORE_INVALID_ARGUMENT);
}

TEST(AnalyzeInterface, OutOfRangeLevelIsEchoedAndAnalysedWithoutCorrection) {
    std::vector<double> rr;
    for (int i = 0; i < 120; ++i)
        rr.push_back(i % 10 == 5 ? 1600 : 800); // would be corrected
    for (int level : {7, -1}) {
        hrv_core_analysis_input in = standard_input(rr);
        in.correction_level = level;
        hrv_core_analysis_result r{};
        ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
        EXPECT_EQ(r.correction_level, level);
        ASSERT_EQ(r.beat_count, rr.size());
        for (std::size_t i = 0; i < rr.size(); ++i) {
            EXPECT_EQ(r.beats[i].corrected_rr_ms, rr[i]);
            EXPECT_EQ(r.beats[i].classification, HRV_CORE_BEAT_NORMAL);
        }
        EXPECT_EQ(r.artifact_count, 0);
        hrv_core_free(&r);
    }
}

TEST(AnalyzeInterface, FreeIsIdempotentAndRefillable) {
    const std::vector<double> rr = {800, 820, 810, 790, 805};
    hrv_core_analysis_input in = standard_input(rr);
    hrv_core_analysis_result r{};
    // Freeing a zero-filled result and freeing null both have to be harmless, so cleanup can run
    // without tracking whether analyze succeeded.
    hrv_core_free(&r); // zero-filled: nothing to do
    hrv_core_free(nullptr);
    ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
    hrv_core_free(&r);
    EXPECT_TRUE(is_zero_filled(r));
    // A second free after the reset must also be harmless, and the struct must then accept a fresh
    // analysis.
    hrv_core_free(&r);
    ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
    EXPECT_EQ(r.raw_rr_count, rr.size());
    hrv_core_free(&r);
}

TEST(AnalyzeInterface, OddValuesNeverCrash) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN, infinities, negative and zero intervals, an all-zero series and a 1e300 spike. Only the
    // status and the echoed raw count are asserted at each level from 0 to 5.
    const std::vector<std::vector<double>> series = {
        {800, nan, 810, 790, 805, 800}, {800, inf, 810, 790, 805, 800}, {-800, 0, 0, 810, -1, 805},
        std::vector<double>(500, 0.0),  {800, 1e300, 800, 800},         {nan, nan, nan},
    };
    for (const auto &rr : series) {
        for (int level = 0; level <= 5; ++level) {
            hrv_core_analysis_input in = standard_input(rr);
            in.correction_level = level;
            hrv_core_analysis_result r{};
            ASSERT_EQ(hrv_core_analyze(&in, &r), HRV_CORE_OK);
            EXPECT_EQ(r.raw_rr_count, rr.size());
            hrv_core_free(&r);
        }
    }
}

TEST(NormativeBoundsFor, NullPointersWriteNothing) {
    // Each output starts at -7, so any write before the null check is rejected shows up as a
    // changed value.
    double a[2] = {-7, -7}, b[2] = {-7, -7}, c[2] = {-7, -7}, d[2] = {-7, -7};
    const hrv_core_demographics who{2, 40, 0};
    EXPECT_EQ(hrv_core_normative_bounds_for(who, nullptr, b, c, d), HRV_CORE_INVALID_ARGUMENT);
    EXPECT_EQ(hrv_core_normative_bounds_for(who, a, b, c, nullptr), HRV_CORE_INVALID_ARGUMENT);
    for (double *p : {a, b, c, d}) {
        EXPECT_EQ(p[0], -7);
        EXPECT_EQ(p[1], -7);
    }
    EXPECT_EQ(hrv_core_normative_bounds_for(who, a, b, c, d), HRV_CORE_OK);
}

TEST(AnalyzeInterface, HeaderCompilesAsC) { EXPECT_EQ(hrv_core_c_interface_check(), 0); }

} // namespace
