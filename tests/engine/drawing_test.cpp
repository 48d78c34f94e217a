/*
 * Tests for three drawing helpers. build_band_slices cuts a spectrum into VLF, LF, HF and VHF
 * slices, with interpolated values at the cutoffs. build_artifact_segments turns runs of
 * non-normal beats into segments widened by one beat. rr_axis_domain picks a padded RR axis
 * rounded to multiples of 5. The spectrum is a linear ramp, so every expected edge value follows
 * from its frequency.
 */
#include "steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using hrv::Vec;

// Bin spacing of the test spectrum: 513 bins cover 0 Hz to 2 Hz.
constexpr double kBin = 1.0 / 256;

struct Spectrum {
    Vec<double> f, psd;
};

// 513 bins at 1/256 Hz with a PSD of 1000 + bin index, so interpolated values are easy to state.
Spectrum ramp() {
    Spectrum s;
    for (int m = 0; m <= 512; ++m) {
        s.f.push_back(m * kBin);
        // The PSD equals 1000 + 256·f, so a value interpolated at any frequency is known exactly.
        s.psd.push_back(1000 + m);
    }
    return s;
}

TEST(BandSlices, StandardCutoffs) {
    const Spectrum s = ramp();
    const Vec<hrv::BandSlice> slices = hrv::build_band_slices(s.f, s.psd, {0.04, 0.15, 0.40}, 0.5);
    ASSERT_EQ(slices.size(), 4u);
    const char *names[] = {"VLF", "LF", "HF", "VHF"};
    // Edge frequencies and the bins strictly inside: 0.04 Hz = bin 10.24, 0.15 = 38.4, 0.40 = 102.4.
    const double lower[] = {0, 0.04, 0.15, 0.40};
    const double upper[] = {0.04, 0.15, 0.40, 0.5};
    const std::size_t inside[] = {10, 28, 64, 25}; // bins 1-10, 11-38, 39-102, 103-127
    for (std::size_t i = 0; i < 4; ++i) {
        const hrv::BandSlice &b = slices[i];
        EXPECT_EQ(std::string(b.id.c_str()), names[i]);
        EXPECT_EQ(std::string(b.name.c_str()), names[i]);
        ASSERT_EQ(b.frequencies_hz.size(), b.psd.size());
        // The two extra points are the interpolated lower and upper edges.
        ASSERT_EQ(b.frequencies_hz.size(), inside[i] + 2) << names[i];
        EXPECT_EQ(b.frequencies_hz.front(), lower[i]);
        EXPECT_EQ(b.frequencies_hz.back(), upper[i]);
        // The ramp is linear in frequency, so the edge values are 1000 + f·256.
        EXPECT_NEAR(b.psd.front(), 1000 + lower[i] * 256, 1e-9) << names[i];
        EXPECT_NEAR(b.psd.back(), 1000 + upper[i] * 256, 1e-9) << names[i];
        for (std::size_t k = 1; k + 1 < b.psd.size(); ++k) {
            EXPECT_GT(b.frequencies_hz[k], lower[i]);
            EXPECT_LT(b.frequencies_hz[k], upper[i]);
            // Interior points are the spectrum's own bins, so exact equality holds.
            EXPECT_EQ(b.psd[k], 1000 + b.frequencies_hz[k] * 256);
        }
    }
    // The VLF lower edge at 0 Hz coincides with bin 0, so no interpolation is involved.
    EXPECT_EQ(slices[0].psd.front(), 1000); // the DC value
    EXPECT_EQ(slices[3].psd.back(), 1128);  // the bin at 0.5 Hz
}

TEST(BandSlices, CutoffOnABinIsNotRepeated) {
    const Spectrum s = ramp();
    const Vec<hrv::BandSlice> slices =
        hrv::build_band_slices(s.f, s.psd, {10 * kBin, 40 * kBin, 100 * kBin}, 0.5);
    ASSERT_EQ(slices.size(), 4u);
    const hrv::BandSlice &lf = slices[1];
    // Bin 40 serves as the upper edge and is not also listed among the interior points, so 29 bins
    // plus two edges gives 31.
    ASSERT_EQ(lf.frequencies_hz.size(), 31u); // edge, bins 11 … 39, edge
    // The lower edge lands exactly on bin 10, so its value is 1000 + 10.
    EXPECT_EQ(lf.psd.front(), 1010);
    EXPECT_EQ(lf.frequencies_hz[1], 11 * kBin);
    EXPECT_EQ(lf.psd.back(), 1040);
}

TEST(BandSlices, SkippedBands) {
    const Spectrum s = ramp();
    struct Case {
        const char *name;
        hrv_core_band_cutoffs cutoffs;
        double upper;
        std::vector<std::string> bands;
        double last_end;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Inverted cutoffs drop only the empty band. A ceiling below 0.40 removes VHF and cuts HF at
    // 0.3. A ceiling of 2 is held to 0.5 even though the spectrum reaches 2 Hz. A NaN cutoff
    // removes both bands it bounds.
    const Case cases[] = {
        {"cutoffs out of order", {0.2, 0.15, 0.40}, 0.5, {"VLF", "HF", "VHF"}, 0.5},
        {"low ceiling", {0.04, 0.15, 0.40}, 0.3, {"VLF", "LF", "HF"}, 0.3},
        {"ceiling above 0.5", {0.04, 0.15, 0.40}, 2, {"VLF", "LF", "HF", "VHF"}, 0.5},
        {"NaN cutoff", {0.04, nan, 0.40}, 0.5, {"VLF", "VHF"}, 0.5},
    };
    for (const Case &c : cases) {
        const Vec<hrv::BandSlice> slices = hrv::build_band_slices(s.f, s.psd, c.cutoffs, c.upper);
        std::vector<std::string> got;
        for (const auto &b : slices)
            got.emplace_back(b.id.c_str());
        EXPECT_EQ(got, c.bands) << c.name;
        ASSERT_FALSE(slices.empty());
        EXPECT_EQ(slices.back().frequencies_hz.back(), c.last_end) << c.name;
    }
    // No slices from an empty or mismatched spectrum.
    EXPECT_TRUE(hrv::build_band_slices({}, {}, {0.04, 0.15, 0.40}, 0.5).empty());
    // A PSD one value shorter than the frequency list must yield no slices.
    Vec<double> short_psd(s.psd.begin(), s.psd.end() - 1);
    EXPECT_TRUE(hrv::build_band_slices(s.f, short_psd, {0.04, 0.15, 0.40}, 0.5).empty());
}

Vec<hrv_core_beat> beats_of(const std::vector<int32_t> &classes, const std::vector<double> &rr = {}) {
    Vec<hrv_core_beat> beats;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const double value = rr.empty() ? 1000 : rr[i];
        // Beat i gets index i, a time of i + 1, the same RR value in two fields, and its class. RR
        // defaults to 1000 when none is given.
        beats.push_back({static_cast<int64_t>(i), static_cast<double>(i + 1), value, value, classes[i]});
    }
    return beats;
}

TEST(ArtifactSegments, RunsWidenedByOneBeat) {
    constexpr int32_t N = HRV_CORE_BEAT_NORMAL, E = HRV_CORE_BEAT_ECTOPIC, M = HRV_CORE_BEAT_MISSED,
                      X = HRV_CORE_BEAT_EXTRA, A = HRV_CORE_BEAT_GENERAL_ARTIFACT;
    struct Case {
        const char *name;
        std::vector<int32_t> classes;
        std::vector<std::vector<int64_t>> segments; // id, first, last
    };
    // Each run is widened by one beat on each side, clamped to the recording. Neighbouring runs
    // that meet after widening, such as at beat 2, stay separate segments with their own ids. A
    // lone beat yields no segment.
    const Case cases[] = {
        {"one ectopic", {N, E, N, N}, {{0, 0, 2}}},
        {"run ends the recording", {N, N, M}, {{0, 1, 2}}},
        {"all artifacts", {A, A, A, A, A}, {{0, 0, 4}}},
        {"run at the start", {X, N, N, N}, {{0, 0, 1}}},
        {"two runs share a beat", {N, E, N, E, E, N, N}, {{0, 0, 2}, {1, 2, 5}}},
        {"all normal", {N, N, N}, {}},
        {"single beat", {E}, {}},
        {"two beats", {E, N}, {{0, 0, 1}}},
    };
    for (const Case &c : cases) {
        const Vec<hrv_core_artifact_segment> s = hrv::build_artifact_segments(beats_of(c.classes));
        ASSERT_EQ(s.size(), c.segments.size()) << c.name;
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].id, c.segments[i][0]) << c.name;
            EXPECT_EQ(s[i].first_beat, c.segments[i][1]) << c.name;
            EXPECT_EQ(s[i].last_beat, c.segments[i][2]) << c.name;
        }
    }
}

TEST(RrAxis, PaddedAndRoundedToFive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        std::vector<double> rr;
        double lower, upper;
    };
    // Bounds round outward to multiples of 5. For example, in the wide case 612 - 17.25 = 594.75
    // rounds down to 590 and 1187 + 17.25 = 1204.25 rounds up to 1205. With nothing drawable the
    // axis falls back to 400–1400.
    const Case cases[] = {
        {"no beats", {}, 400, 1400},
        {"constant", {1000, 1000, 1000}, 995, 1005}, // pad 2
        {"wide", {612, 900, 1187}, 590, 1205},       // pad 17.25
        {"near zero", {1, 3}, 0, 5},                 // lower clamped at 0
        {"not drawable values are ignored", {nan, 1000, inf}, 995, 1005},
        {"nothing drawable", {nan, nan}, 400, 1400},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> classes(c.rr.size(), HRV_CORE_BEAT_NORMAL);
        const auto axis = hrv::rr_axis_domain(beats_of(classes, c.rr));
        EXPECT_EQ(axis.first, c.lower) << c.name;
        EXPECT_EQ(axis.second, c.upper) << c.name;
    }
}

} // namespace
