/*
 * Tests the engine that measures coherence between breathing and R-R intervals, from its building
 * blocks up to its C entry point. The lower layers are checked one at a time: Welch cross-spectra
 * and how they are segmented, magnitude-squared coherence clamped to [0, 1], the 95 % significance
 * level, trapezoid band power, trailing windows over sample clocks, R-R midpoint times, the common
 * span and the resampling grid. coherence_from_waveform is then given synthetic breathing and R-R
 * series built on a CoherenceGrid, with no extraction step. hrv_core_respiration_coherence is
 * driven with synthetic and recorded inputs, and each result is checked with expect_sound and
 * released with hrv_core_respiration_coherence_free. Throughout, K segments give a bias floor of
 * 1/K, and the cross-spectra are flagged degraded when K is below four.
 */
#include "coherence_internal.h"
#include "hrv_core.h"
#include "synthetic_recording.h"

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using hrv::CoherenceGrid;
using hrv::CrossSpectra;
using hrv::Vec;

// Quiet NaN, used to show that non-numeric rates, durations, overlaps and times are rejected or
// replaced rather than carried into the results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity, used for durations, rates, grid ends and intervals that must not overflow a sample
// count or wrap an unsigned clock.
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Cross-spectra

// Two related, non-periodic series of 40 values; the reference spectra below come from a plain
// Python evaluation of the same Welch estimate with a naive DFT (12-sample segments, hop 6,
// 5 segments, zero-padded to 16 points, fs 4 Hz).
void reference_series(std::vector<double> &x, std::vector<double> &y) {
    // Both series are exactly 40 values long so the reference segmenting holds: (40 − 12)/6 + 1 =
    // 5 segments.
    x.resize(40);
    y.resize(40);
    for (int i = 0; i < 40; ++i)
        x[i] = std::sin(0.7 * i) + 0.3 * std::cos(1.9 * i) + 0.01 * i * i;
    // y is x delayed by one sample and halved, plus an unrelated cosine, so the two series are
    // partly coherent and the cross term has a non-zero imaginary part.
    for (int i = 0; i < 40; ++i)
        y[i] = 0.5 * (i > 0 ? x[i - 1] : 0.0) + std::cos(2.3 * i);
}

TEST(CrossSpectra, MatchNaiveDftReference) {
    std::vector<double> x, y;
    reference_series(x, y);
    // x and y are passed with their sizes. The result carries the averaged auto-spectra and
    // cross-spectrum, and coherence is derived from it separately.
    const CrossSpectra s =
        hrv::magnitude_squared_coherence(x.data(), x.size(), y.data(), y.size(), 4.0, 3.0, 0.5);
    const double sxx[] = {0.342513965796,  1.88363091086,    1.39623368605,
                          0.298431972736,  0.0705590180951,  0.0874809736657,
                          0.0322885529268, 0.00116264417632, 6.11050848256e-05};
    const double syy[] = {0.0733342936595, 0.472830312971, 0.366062449798, 0.070398705575, 0.0681553216251,
                          0.616916864233,  1.00269998742,  0.371059017823, 0.0137697358611};
    const double re[] = {0.142212069532,  0.858717760009,    0.600466302862,
                         0.111458072139,  -0.00680259240414, -0.0187012153113,
                         -0.011151568769, -0.00137000264967, -0.000844425360908};
    // The imaginary part is 0 at DC and at the 2 Hz Nyquist bin, because the input series are
    // real.
    const double im[] = {0,
                         -0.190102024228,
                         -0.28503062001,
                         -0.089339434233,
                         -0.0316984408323,
                         -0.0488652104692,
                         -0.0245606236631,
                         -0.00130665814918,
                         0};
    const double coh[] = {0.805169870939,  0.868518018169, 0.864399715386,   0.971213205592, 0.218563611856,
                          0.0507248646776, 0.022473058815, 0.00830825908343, 0.847460715745};
    // A 12-sample segment zero-padded to 16 points gives 16/2 + 1 = 9 one-sided bins, spaced 4/16
    // = 0.25 Hz apart.
    ASSERT_EQ(s.frequencies_hz.size(), 9u);
    EXPECT_EQ(s.segment_count, 5);
    EXPECT_EQ(s.segment_samples, 12u);
    EXPECT_DOUBLE_EQ(s.segment_seconds, 3.0);
    // Five segments is at least four, so the estimate is not flagged degraded.
    EXPECT_FALSE(s.is_degraded);
    const Vec<double> c = hrv::coherence_from_cross_spectra(s);
    ASSERT_EQ(c.size(), 9u);
    for (std::size_t j = 0; j < 9; ++j) {
        EXPECT_DOUBLE_EQ(s.frequencies_hz[j], j * 0.25);
        // The tolerance is relative with a floor of 1e-10 absolute, because the auto-spectra range
        // from about 1.9 down to 6e-5.
        EXPECT_NEAR(s.sxx[j], sxx[j], 1e-10 * (1 + std::fabs(sxx[j]))) << j;
        EXPECT_NEAR(s.syy[j], syy[j], 1e-10 * (1 + std::fabs(syy[j]))) << j;
        EXPECT_NEAR(s.sxy_re[j], re[j], 1e-10) << j;
        EXPECT_NEAR(s.sxy_im[j], im[j], 1e-10) << j;
        EXPECT_NEAR(c[j], coh[j], 1e-8) << j;
    }
}

// If y = a·x + b, every non-DC bin should have Syy = a²·Sxx and Sxy = a·Sxx, so coherence is 1 up
// to rounding.
TEST(CrossSpectra, LinearlyRelatedSeriesAreFullyCoherent) {
    std::vector<double> x(600), y(600);
    // The generator's values are mixed with a slow sine so that x carries both broadband and
    // narrowband power.
    synthetic::Lcg lcg{3};
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = lcg.next() + 0.2 * std::sin(0.05 * static_cast<double>(i));
        y[i] = -3 * x[i] + 7; // an offset is removed with each segment's mean
    }
    // 16 s at 4 Hz gives 64 samples, already a power of two, so there is no padding and there are
    // 64/2 + 1 = 33 bins.
    const CrossSpectra s =
        hrv::magnitude_squared_coherence(x.data(), x.size(), y.data(), y.size(), 4.0, 16.0, 0.5);
    // Hop 32: (600 − 64)/32 + 1 = 16 + 1 = 17 segments, with the last 24 samples left unused.
    ASSERT_EQ(s.segment_count, (600 - 64) / 32 + 1);
    const Vec<double> c = hrv::coherence_from_cross_spectra(s);
    ASSERT_EQ(c.size(), 33u);
    // Bin 0 is skipped: once each segment's mean is removed, DC power is close to zero and
    // coherence there is 0/0 in effect.
    for (std::size_t j = 1; j < c.size(); ++j) {
        EXPECT_NEAR(c[j], 1.0, 1e-9) << j;
        // With a = −3: Syy = 9·Sxx and Sxy_re = −3·Sxx. Tolerances scale with Syy, the largest of
        // the three.
        EXPECT_NEAR(s.syy[j], 9 * s.sxx[j], 1e-9 * s.syy[j]) << j;
        EXPECT_NEAR(s.sxy_re[j], -3 * s.sxx[j], 1e-9 * s.syy[j]) << j;
    }
}

// One row of the segmenting table: the inputs (length, rate, seconds, overlap) and the expected
// samples per segment, segment count and bin count.
struct SegmentingCase {
    const char *name;
    std::size_t n;
    double fs, seconds, overlap;
    std::size_t segment_samples;
    int64_t segments;
    std::size_t bins;
};

TEST(CrossSpectra, SegmentLengthHopAndCount) {
    const SegmentingCase cases[] = {
        {"128 s at 4 Hz over 1280 points", 1280, 4, 128, 0.5, 512, 4, 257},
        {"64 s at 4 Hz over 1279 points", 1279, 4, 64, 0.5, 256, 8, 129},
        {"64 s over a five-minute grid", 1201, 4, 64, 0.5, 256, 8, 129},
        {"30 s over 121 points: one zero-padded segment", 121, 4, 30, 0.5, 120, 1, 65},
        {"segment longer than the series is the series", 50, 4, 100, 0.5, 50, 1, 33},
        {"no overlap: segments follow one another", 100, 4, 5, 0, 20, 5, 17},
        {"negative overlap is none", 100, 4, 5, -1, 20, 5, 17},
        {"NaN overlap is none", 100, 4, 5, kNaN, 20, 5, 17},
        {"overlap of 1 or more is taken as one half", 100, 4, 5, 1, 20, 9, 17},
        {"the fraction sets the hop: a quarter segment", 100, 4, 5, 0.25, 20, 17, 17},
    };
    // x is passed as both series, so only the segmenting and the bookkeeping fields matter here,
    // not the spectral values.
    for (const SegmentingCase &c : cases) {
        std::vector<double> x(c.n);
        for (std::size_t i = 0; i < c.n; ++i)
            x[i] = std::sin(0.3 * static_cast<double>(i));
        const CrossSpectra s =
            hrv::magnitude_squared_coherence(x.data(), c.n, x.data(), c.n, c.fs, c.seconds, c.overlap);
        EXPECT_EQ(s.segment_samples, c.segment_samples) << c.name;
        EXPECT_EQ(s.segment_count, c.segments) << c.name;
        EXPECT_EQ(s.frequencies_hz.size(), c.bins) << c.name;
        // segment_seconds is reported from the samples actually used, not the seconds requested.
        // For example, 50 samples at 4 Hz give 12.5 s, not 100 s.
        EXPECT_DOUBLE_EQ(s.segment_seconds, static_cast<double>(c.segment_samples) / c.fs) << c.name;
        EXPECT_DOUBLE_EQ(s.bias_floor, 1.0 / static_cast<double>(c.segments)) << c.name;
        // Fewer than four segments marks the estimate degraded, so every one-segment row here is
        // degraded.
        EXPECT_EQ(s.is_degraded, c.segments < 4) << c.name;
    }
}

// Without overlap the segments must be the consecutive blocks, not K copies of the first one.
TEST(CrossSpectra, SegmentsWithoutOverlapAreConsecutiveBlocks) {
    // The two 32-sample halves differ in both amplitude and frequency, so averaging one block
    // twice would give a visibly different Sxx.
    std::vector<double> x(64);
    for (std::size_t i = 0; i < 32; ++i)
        x[i] = std::sin(0.4 * static_cast<double>(i));
    for (std::size_t i = 32; i < 64; ++i)
        x[i] = 3 * std::cos(1.1 * static_cast<double>(i));
    // At 2 Hz, a 16-s segment is 32 samples and the hop with overlap 0 is also 32, so 64 points
    // make exactly two segments.
    const CrossSpectra both = hrv::magnitude_squared_coherence(x.data(), 64, x.data(), 64, 2.0, 16.0, 0.0);
    const CrossSpectra first = hrv::magnitude_squared_coherence(x.data(), 32, x.data(), 32, 2.0, 16.0, 0.0);
    const CrossSpectra second =
        hrv::magnitude_squared_coherence(x.data() + 32, 32, x.data() + 32, 32, 2.0, 16.0, 0.0);
    ASSERT_EQ(both.segment_count, 2);
    ASSERT_EQ(both.sxx.size(), first.sxx.size());
    // With K = 2, the averaged spectrum must equal the mean of the two one-segment spectra, bin by
    // bin.
    for (std::size_t j = 0; j < both.sxx.size(); ++j)
        EXPECT_NEAR(both.sxx[j], (first.sxx[j] + second.sxx[j]) / 2, 1e-12 * (1 + both.sxx[j])) << j;
}

// Every case must give an empty result (no segments, no bins, flagged degraded), and the coherence
// derived from it must be empty too.
TEST(CrossSpectra, UnusableInputsGiveNothing) {
    // y is one value shorter than x, which lets the "lengths differ" case use real data with a
    // mismatched count.
    const std::vector<double> x(100, 1.0), y(99, 1.0);
    struct Case {
        const char *name;
        const double *x;
        std::size_t nx;
        const double *y;
        std::size_t ny;
        double fs, seconds;
    } cases[] = {
        {"one value", x.data(), 1, x.data(), 1, 4, 10},
        {"lengths differ", x.data(), 100, y.data(), 99, 4, 10},
        {"null series", nullptr, 100, x.data(), 100, 4, 10},
        {"rate 0", x.data(), 100, x.data(), 100, 0, 10},
        {"rate NaN", x.data(), 100, x.data(), 100, kNaN, 10},
        {"segment 0 s", x.data(), 100, x.data(), 100, 4, 0},
        {"segment NaN", x.data(), 100, x.data(), 100, 4, kNaN},
        {"segment under 2 samples", x.data(), 100, x.data(), 100, 4, 0.4},
    };
    // The overlap stays at 0.5 throughout, so each failure comes from the length, pointer, rate or
    // segment argument named in the case.
    for (const Case &c : cases) {
        const CrossSpectra s = hrv::magnitude_squared_coherence(c.x, c.nx, c.y, c.ny, c.fs, c.seconds, 0.5);
        EXPECT_EQ(s.segment_count, 0) << c.name;
        EXPECT_TRUE(s.frequencies_hz.empty()) << c.name;
        EXPECT_TRUE(s.is_degraded) << c.name;
        EXPECT_TRUE(hrv::coherence_from_cross_spectra(s).empty()) << c.name;
    }
}

TEST(CrossSpectra, CoherenceStaysWithinZeroAndOne) {
    // Spectra are filled in by hand, so coherence_from_cross_spectra is exercised without running
    // any Welch estimate.
    CrossSpectra s;
    // bins: ordinary, Sxx 0, |Sxy|² above Sxx·Syy (rounding), NaN cross term, negative auto-spectrum
    s.sxx = {2, 0, 1, 1, -1};
    s.syy = {2, 5, 1, 1, 1};
    s.sxy_re = {1, 1, 1.0000001, kNaN, 0.5};
    s.sxy_im = {1, 1, 0, 0, 0};
    const Vec<double> c = hrv::coherence_from_cross_spectra(s);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_DOUBLE_EQ(c[0], 0.5);
    // A zero auto-spectrum gives 0, not a division by zero.
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 1.0);
    // A NaN cross term gives 0, so NaN never leaves the function.
    EXPECT_EQ(c[3], 0.0);
    EXPECT_EQ(c[4], 0.0);
    // Mismatched array lengths give an empty result, not a partial one.
    s.syy.pop_back(); // auto-spectra of different lengths
    EXPECT_TRUE(hrv::coherence_from_cross_spectra(s).empty());
}

// 1 − 0.05^(1/(K−1)), worked out by hand: K = 2 gives 0.95; K = 3 gives 1 − √0.05; K = 4 gives
// 1 − ∛0.05 = 1 − 0.368403…; K = 8 gives 1 − exp(ln 0.05 / 7) = 1 − 0.651836…
TEST(CrossSpectra, SignificanceLevelForKSegments) {
    // K = 1 leaves no degrees of freedom, so the threshold is 1 and no single segment can pass it.
    EXPECT_DOUBLE_EQ(hrv::significance_level_95(1), 1.0);
    EXPECT_DOUBLE_EQ(hrv::significance_level_95(2), 0.95);
    EXPECT_NEAR(hrv::significance_level_95(3), 1 - std::sqrt(0.05), 1e-15);
    // K = 4: 1 − 0.05^(1/3) = 1 − 0.368403… = 0.631597….
    EXPECT_NEAR(hrv::significance_level_95(4), 0.6315968501359612, 1e-12);
    // K = 8: 1 − 0.05^(1/7) = 0.348163…. The resonance scenarios below, which use eight segments,
    // expect the same value.
    EXPECT_NEAR(hrv::significance_level_95(8), 0.3481636551311609, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Band power

TEST(BandPower, LinearPsdIntegratesExactly) {
    // p = 10 f: ∫ from 0.04 to 0.15 is 5 (0.15² − 0.04²) = 0.1045; the total stops at the last bin (0.2).
    const double f[] = {0, 0.05, 0.1, 0.15, 0.2};
    // Because the PSD is linear, the trapezoid rule is exact, including over the partial bins cut
    // at 0.04 and at the upper limit.
    const double p[] = {0, 0.5, 1.0, 1.5, 2.0};
    EXPECT_NEAR(hrv::band_power_from(f, p, 5, 0.15), 0.1045, 1e-15);
    // The upper limit 0.4 is past the last bin at 0.2, so the integral stops there: 5·(0.2² −
    // 0.04²) = 5·0.0384 = 0.192.
    EXPECT_NEAR(hrv::band_power_from(f, p, 5, 0.4), 0.192, 1e-15);
    // An upper limit between bins (0.12) is still exact, which shows the partial bin is
    // interpolated rather than rounded to a whole bin.
    EXPECT_NEAR(hrv::band_power_from(f, p, 5, 0.12), 5 * (0.12 * 0.12 - 0.04 * 0.04), 1e-15);
}

// The lower limit used throughout is 0.04 Hz, shown by the upper-below-0.04 case giving 0.
TEST(BandPower, DegenerateInputs) {
    const double f[] = {0, 0.05, 0.1, 0.15};
    const double negative[] = {-1, -1, -1, -1};
    const double ones[] = {1, 1, 1, 1};
    const double backwards[] = {0.2, 0.1, 0.05, 0.0};
    EXPECT_EQ(hrv::band_power_from(f, ones, 1, 0.4), 0.0);           // fewer than 2 bins
    // A negative PSD is not integrated into negative power; the result is floored at 0.
    EXPECT_EQ(hrv::band_power_from(f, negative, 4, 0.4), 0.0);       // floored at 0
    EXPECT_EQ(hrv::band_power_from(f, ones, 4, 0.03), 0.0);          // upper below 0.04
    EXPECT_EQ(hrv::band_power_from(backwards, ones, 4, 0.4), 0.0);   // no pair with hi > lo
    // A flat PSD of 1 from 0.04 to the last bin at 0.15 integrates to its width, 0.11.
    EXPECT_NEAR(hrv::band_power_from(f, ones, 4, 0.4), 0.11, 1e-15); // flat: width only
}

// ---------------------------------------------------------------------------------------------
// Window, R-R points, span, grid

hrv_core_acc_sample acc_at(uint64_t ns) {
    // Value-initialised, so every field other than the timestamp is zero.
    hrv_core_acc_sample s{};
    s.timestamp_ns = ns;
    return s;
}
hrv_core_ecg_sample ecg_at(uint64_t ns) {
    hrv_core_ecg_sample s{};
    s.timestamp_ns = ns;
    return s;
}

// The window must end at the earlier of the two streams' last timestamps, 80 s here, and start 30
// s before that at 50 s.
TEST(CoherenceWindow, TrailingWindowEndsAtTheEarlierStream) {
    const uint64_t s = 1000000000ull;
    std::vector<hrv_core_acc_sample> acc;
    for (uint64_t t = 0; t <= 100; ++t)
        acc.push_back(acc_at(t * s));
    std::vector<hrv_core_ecg_sample> ecg;
    for (uint64_t t = 10; t <= 80; ++t)
        ecg.push_back(ecg_at(t * s));

    // The duration is in seconds while timestamps are in nanoseconds.
    const hrv::CoherenceStreams w = hrv::window_streams(acc.data(), acc.size(), ecg.data(), ecg.size(), 30);
    EXPECT_TRUE(w.has_window);
    EXPECT_DOUBLE_EQ(w.window_start_seconds, 50);
    EXPECT_DOUBLE_EQ(w.window_end_seconds, 80);
    // Samples at both 50 s and 80 s are kept: 80 − 50 + 1 = 31 whole-second samples per stream.
    EXPECT_EQ(w.acc.size, 31u); // 50 … 80 s, both ends
    EXPECT_EQ(w.ecg.size, 31u);

    // A duration that is zero, negative, NaN or −∞ means no window: both streams are returned
    // whole and has_window is false.
    for (double all : {0.0, -5.0, kNaN, -kInf}) {
        const hrv::CoherenceStreams a =
            hrv::window_streams(acc.data(), acc.size(), ecg.data(), ecg.size(), all);
        EXPECT_FALSE(a.has_window) << all;
        EXPECT_EQ(a.acc.size, acc.size()) << all;
        EXPECT_EQ(a.ecg.size, ecg.size()) << all;
    }
    // Longer than the clock itself: the window starts at 0 instead of wrapping round.
    for (double huge : {1e12, 1e300, kInf}) {
        // With no ECG, the accelerometer alone sets the end. A start of 100 s − 1e12 s would fall
        // below an unsigned zero, so it is clamped to 0.
        const hrv::CoherenceStreams h = hrv::window_streams(acc.data(), acc.size(), nullptr, 0, huge);
        EXPECT_TRUE(h.has_window) << huge;
        EXPECT_EQ(h.window_start_seconds, 0) << huge;
        EXPECT_EQ(h.acc.size, acc.size()) << huge;
    }
    // No samples: no window, whatever the duration.
    EXPECT_FALSE(hrv::window_streams(nullptr, 0, nullptr, 0, 30).has_window);
}

// Samples are kept by timestamp, not as a trailing run of indices, so out-of-order values inside
// the run are dropped.
TEST(CoherenceWindow, TimestampsRunningBackwardsKeepOnlyTheWindow) {
    const uint64_t s = 1000000000ull;
    // Goes back in time twice and repeats a timestamp; the last sample (60 s) ends the window.
    const uint64_t seconds[] = {10, 20, 30, 5, 40, 40, 0, 50, 60};
    std::vector<hrv_core_acc_sample> acc;
    for (uint64_t t : seconds)
        acc.push_back(acc_at(t * s));
    const hrv::CoherenceStreams w = hrv::window_streams(acc.data(), acc.size(), nullptr, 0, 35);
    // The kept samples keep their original order: 30, 40, 40, 50, 60.
    ASSERT_EQ(w.acc.size, 5u); // 30, 40, 40, 50, 60
    EXPECT_EQ(w.acc.front().timestamp_ns, 30 * s);
    EXPECT_EQ(w.acc.back().timestamp_ns, 60 * s);
}

TEST(CoherenceSpan, IntervalsSitAtTheMidpointsOfTheirSpans) {
    // With a start of 100 s, each interval's time is the midpoint between its start and its end:
    // 100→101 s gives 100.5, 101→101.5 s gives 101.25, and 101.5→102.3 s gives 101.9.
    const double rr[] = {1000, 500, 800};
    const Vec<double> t = hrv::rr_midpoint_times(rr, 3, 100);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0], 100.5);
    EXPECT_DOUBLE_EQ(t[1], 101.25);
    EXPECT_DOUBLE_EQ(t[2], 101.9);
}

// Without a window, the span runs from the latest first timestamp to the earliest last one across
// the R-R times and the sample streams.
TEST(CoherenceSpan, CommonSpanWithAndWithoutWindow) {
    const uint64_t s = 1000000000ull;
    Vec<double> rr_times;
    for (double t = 5.5; t < 200; t += 1)
        rr_times.push_back(t); // 5.5 … 199.5

    const hrv_core_acc_sample acc[] = {acc_at(10 * s), acc_at(150 * s)};
    const hrv_core_ecg_sample ecg[] = {ecg_at(3 * s), ecg_at(180 * s)};
    hrv::CoherenceStreams streams;
    // The streams are set to views of two samples each, so only their first and last timestamps
    // matter.
    streams.acc = {acc, 2};
    streams.ecg = {ecg, 2};
    auto span = hrv::common_span(rr_times, streams);
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->first, 10);   // the accelerometer starts last
    EXPECT_DOUBLE_EQ(span->second, 150); // and ends first

    // With a window, the window's bounds replace the sample streams': 160 s is kept although the
    // accelerometer ends at 150 s.
    streams.has_window = true;
    streams.window_start_seconds = 2;
    streams.window_end_seconds = 160;
    span = hrv::common_span(rr_times, streams);
    ASSERT_TRUE(span);
    EXPECT_DOUBLE_EQ(span->first, 5.5); // the first R-R point, later than the window start
    EXPECT_DOUBLE_EQ(span->second, 160);

    streams.window_start_seconds = 300;
    streams.window_end_seconds = 400;
    // Without any overlap, the result is nullopt rather than an empty or reversed span.
    EXPECT_FALSE(hrv::common_span(rr_times, streams)); // no overlap
    Vec<double> nan_times = {kNaN, kNaN};
    // NaN R-R times give no span, even with no streams to bound them.
    EXPECT_FALSE(hrv::common_span(nan_times, hrv::CoherenceStreams{}));
}

TEST(CoherenceGrid, PointCountAndLimits) {
    // 319.75 s at 4 Hz is 1279 intervals, and 1280 points with both ends included. time(i) is
    // lower + i/fs.
    const auto grid = hrv::make_grid(100, 100 + 319.75, 4);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->points(), 1280u);
    EXPECT_DOUBLE_EQ(grid->time(1279), 419.75);
    // 3.75 s × 4 = 15 intervals = 16 points, the smallest grid accepted.
    EXPECT_EQ(hrv::make_grid(0, 3.75, 4)->points(), 16u); // the smallest grid
    // 3.7 s × 4 = 14.8 intervals; only 15 whole points fit, one short of the minimum.
    EXPECT_FALSE(hrv::make_grid(0, 3.7, 4));              // 15 points
    EXPECT_FALSE(hrv::make_grid(0, 1e9, 4));              // far longer than any recording
    EXPECT_FALSE(hrv::make_grid(0, 100, kInf));
    EXPECT_FALSE(hrv::make_grid(0, 100, kNaN));
    EXPECT_FALSE(hrv::make_grid(kNaN, 100, 4));
    EXPECT_FALSE(hrv::make_grid(0, kInf, 4));
}

// Builds a grid directly, without make_grid, so tests can give an exact point count: upper = lower
// + (points − 1)/fs. points must be at least 1, since the subtraction is unsigned.
CoherenceGrid grid_of(std::size_t points, double fs = 4, double lower = 1000) {
    CoherenceGrid g;
    g.lower = lower;
    g.fs = fs;
    g.intervals = points - 1;
    g.upper = lower + static_cast<double>(points - 1) / fs;
    return g;
}

// The cases show the choice. 1280 points fit four 128-s segments at 50 % overlap ((1280 − 512)/256
// + 1 = 4), so 128 s is used. 1279 points would fit only three, so 64 s. 121 points are shorter
// than 256 samples, so the segment is the whole 30-s span.
TEST(CoherenceGrid, SegmentLengthChoice) {
    struct Case {
        std::size_t points;
        double seconds;
    } cases[] = {
        {1280, 128}, // 128-s segments at 50 % overlap give exactly 4
        {1279, 64},  // one point short: 3 would fit
        {1201, 64},  // five minutes
        {121, 30},   // thirty seconds: the whole span
        {300, 64},   {4000, 128},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(hrv::coherence_segment_seconds(grid_of(c.points)), c.seconds) << c.points;
}

TEST(CoherenceGrid, WaveformIsInterpolatedAndHeldAtItsEnds) {
    // 16 points at 2 Hz from 100 s run to 107.5 s.
    const CoherenceGrid grid = grid_of(16, 2, 100); // 100, 100.5, … 107.5
    // Absolute times 101, 102, 102 (repeated), 103, 106.
    const double times[] = {1, 2, 2, 3, 6};
    const double values[] = {10, 20, 50, 30, -30};
    // The origin is passed separately and added to each time before it is compared with the grid's
    // absolute times.
    const Vec<double> v = hrv::waveform_on_grid(times, values, 5, 100, grid);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v[0], 10);        // 100 s: before the first point
    EXPECT_EQ(v[2], 10);        // 101 s: on the first point
    // Halfway between 10 at 101 s and 20 at 102 s.
    EXPECT_DOUBLE_EQ(v[3], 15); // 101.5 s
    // At the repeated time 102 s, the later value (50) is used rather than the first (20).
    EXPECT_EQ(v[4], 50);        // 102 s: past the repeated time, from the later of the two
    // Halfway between 50 at 102 s and 30 at 103 s.
    EXPECT_DOUBLE_EQ(v[5], 40); // 102.5 s
    // Half a second into the slope from 30 at 103 s to −30 at 106 s, which falls 20 per second: 30
    // − 10 = 20.
    EXPECT_DOUBLE_EQ(v[7], 20); // 103.5 s: 30 → −30 over 3 s
    EXPECT_EQ(v[12], -30);      // 106 s: at the last point
    EXPECT_EQ(v[15], -30);      // 107.5 s: after it
}

// Times that go backwards must not make interpolation extrapolate: every grid value stays within
// the input range of −3 to 4.
TEST(CoherenceGrid, WaveformTimesRunningBackwardsStayBounded) {
    const CoherenceGrid grid = grid_of(40, 4, 0);
    const double times[] = {0, 5, 2, 1, 8, 3, 9};
    const double values[] = {1, -1, 4, 2, -3, 0, 1};
    const Vec<double> v = hrv::waveform_on_grid(times, values, 7, 0, grid);
    ASSERT_EQ(v.size(), 40u);
    for (double x : v) {
        EXPECT_GE(x, -3);
        EXPECT_LE(x, 4);
    }
}

// ---------------------------------------------------------------------------------------------
// From a breathing waveform to the figures (no extraction involved)

struct Scenario {
    // Scenario's vectors are read through raw pointers by run, so a Scenario must outlive any run
    // call on it.
    Vec<double> rr_ms;
    Vec<double> rr_times;
    // Breathing times are offsets from origin, not absolute times.
    std::vector<double> times; // breathing, from origin
    std::vector<double> values;
    // Absolute time of breathing sample 0, set by scenario to 5 s before the grid start.
    double origin = 0;
};

// Breathing sampled at 25 Hz from 5 s before to 5 s after the grid; intervals from 3 s before it.
// breathing(t) and the interval at time t are given as functions of the time since the grid start.
template <class Breath, class Interval>
Scenario scenario(const CoherenceGrid &grid, Breath breath, Interval interval) {
    Scenario s;
    // Breathing starts 5 s before the grid and lasts span + 10 s, so every grid point is covered
    // by interpolation, with none held at an end.
    s.origin = grid.lower - 5;
    const double span = grid.upper - grid.lower + 10;
    // 0.04-s steps give 25 Hz. Breath receives t − 5, so its argument is the time since the grid
    // start.
    for (double t = 0; t <= span; t += 0.04) {
        s.times.push_back(t);
        s.values.push_back(breath(t - 5));
    }
    // R-R intervals start 3 s before the grid and continue past its end, so the interpolated R-R
    // series covers the whole grid.
    double clock = grid.lower - 3;
    while (clock < grid.upper + 3) {
        // The shape is sampled 0.45 s (half a 900-ms interval) after the interval's start, close
        // to the midpoint that rr_midpoint_times assigns it.
        const double rr = interval(clock + 0.45 - grid.lower);
        s.rr_ms.push_back(rr);
        // The clock advances by each interval's own length, converted from milliseconds, so the
        // intervals stay contiguous.
        clock += rr / 1000;
    }
    // The same start, 3 s before the grid, is used for the midpoint times, which keeps them
    // aligned with the clock that built the intervals.
    s.rr_times = hrv::rr_midpoint_times(s.rr_ms.data(), s.rr_ms.size(), grid.lower - 3);
    return s;
}

// Wraps a Scenario as an accelerometer-derived BreathingWaveform. The waveform points into s's
// vectors, so s must stay alive during the call.
hrv::CoherenceAnalysis run(const Scenario &s, const CoherenceGrid &grid) {
    hrv::BreathingWaveform b;
    b.method = HRV_CORE_RESPIRATION_ACCELEROMETER;
    b.times = s.times.data();
    b.values = s.values.data();
    b.time_count = s.times.size();
    b.value_count = s.values.size();
    b.origin_seconds = s.origin;
    hrv::CoherenceAnalysis out;
    // rr_ms and rr_times are passed separately and must have the same length.
    hrv::coherence_from_waveform(s.rr_ms.data(), s.rr_times, grid, b, out);
    return out;
}

constexpr double kTwoPi = 2 * M_PI;

TEST(CoherenceFromWaveform, ResonanceBreathingIsCoherentInLf) {
    // 2401 points at 4 Hz is 600 s. With 512-sample segments and hop 256, (2401 − 512)/256 + 1 = 7
    // + 1 = 8 segments.
    const CoherenceGrid grid = grid_of(2401); // ten minutes at 4 Hz: 128-s segments, K = 8
    synthetic::Lcg lcg{11};
    // Breathing at 0.1 Hz and R-R at 0.1 Hz with a 1.2-rad phase lag. The phase does not lower
    // magnitude-squared coherence, and the added noise keeps it below 1.
    const Scenario s = scenario(
        grid, [&](double t) { return 30 * std::sin(kTwoPi * 0.1 * t) + 4 * lcg.next(); },
        [&](double t) { return 900 + 60 * std::sin(kTwoPi * 0.1 * t - 1.2) + 10 * lcg.next(); });
    const hrv::CoherenceAnalysis a = run(s, grid);
    const hrv_core_coherence_result &r = a.figures;
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    EXPECT_EQ(r.segment_count, 8);
    EXPECT_DOUBLE_EQ(r.segment_seconds, 128);
    // bias_floor = 1/8.
    EXPECT_DOUBLE_EQ(r.bias_floor, 0.125);
    // The significance level for K = 8, the same value worked out in
    // SignificanceLevelForKSegments.
    EXPECT_NEAR(r.significance_95, 0.3481636551311609, 1e-12);
    EXPECT_EQ(r.is_degraded, 0);
    ASSERT_EQ(r.has_coherence, 1);
    // analyzed_seconds is the grid length, (2401 − 1)/4 = 600 s.
    EXPECT_DOUBLE_EQ(r.analyzed_seconds, 600);
    ASSERT_EQ(a.frequencies_hz.size(), 257u);
    ASSERT_EQ(a.coherence.size(), 257u);
    // A 512-point segment at 4 Hz gives bins 4/512 = 0.0078125 Hz apart, the tolerance for each
    // peak frequency.
    const double bin = 4.0 / 512;
    EXPECT_NEAR(r.resp_peak_hz, 0.1, bin);
    EXPECT_GT(r.resp_peak_power, 0);
    EXPECT_GT(r.coherence_lf, 0.95);
    EXPECT_GT(r.coherence_lf_max, 0.97);
    EXPECT_NEAR(r.coherence_lf_max_hz, 0.1, bin);
    EXPECT_GT(r.resp_lf_ratio, 0.9); // nearly all breathing power sits in LF
    // The ratio is checked against its own parts, so resp_lf_ratio must be exactly resp_lf_power /
    // resp_total_power.
    EXPECT_NEAR(r.resp_lf_ratio, r.resp_lf_power / r.resp_total_power, 1e-15);
    for (double c : a.coherence) {
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 1);
    }
}

// Unrelated breathing and R-R: the coherence of K segments averages about 1/K (a little more,
// as 50 % overlapping Hann segments are not quite independent).
TEST(CoherenceFromWaveform, IndependentNoiseStaysNearTheBiasFloor) {
    // 7201 points is 1800 s. (7201 − 512)/256 + 1 = 26 + 1 = 27 segments, a bias floor of about
    // 0.037.
    const CoherenceGrid grid = grid_of(7201); // thirty minutes: K = 27
    // Two generators with different seeds keep breathing and R-R unrelated.
    synthetic::Lcg breath{5}, heart{99};
    const Scenario s = scenario(
        grid, [&](double) { return 30 * breath.next(); }, [&](double) { return 900 + 40 * heart.next(); });
    const hrv::CoherenceAnalysis a = run(s, grid);
    const hrv_core_coherence_result &r = a.figures;
    ASSERT_EQ(r.segment_count, 27);
    ASSERT_EQ(r.has_coherence, 1);
    double mean = 0;
    for (double c : a.coherence)
        mean += c;
    mean /= static_cast<double>(a.coherence.size());
    // The 0.6–1.6 band around 1/K allows for noise and for the slight excess over 1/K that
    // overlapping segments give.
    EXPECT_GT(mean, 0.6 * r.bias_floor);
    EXPECT_LT(mean, 1.6 * r.bias_floor);
    // The mean LF coherence of unrelated series stays under the 95 % level for K = 27.
    EXPECT_LT(r.coherence_lf, r.significance_95);
}

// One row of the end-to-end segmenting table, with the degraded flag written as the int32 the C
// result uses.
struct EdgeCase {
    const char *name;
    std::size_t points;
    double segment_seconds;
    int64_t segments;
    int32_t degraded;
};

// 521 points: 64-s segments, (521 − 256)/128 + 1 = 2 + 1 = 3 segments, degraded because 3 is below
// 4. 121 points: one whole-span 30-s segment.
TEST(CoherenceFromWaveform, SegmentingEdgeCases) {
    const EdgeCase cases[] = {
        {"M 1280: 128-s segments, K 4", 1280, 128, 4, 0}, {"M 1279: 64-s segments, K 8", 1279, 64, 8, 0},
        {"five minutes, M 1201", 1201, 64, 8, 0},         {"M 521: three segments", 521, 64, 3, 1},
        {"thirty seconds, M 121", 121, 30, 1, 1},
    };
    for (const EdgeCase &c : cases) {
        const CoherenceGrid grid = grid_of(c.points);
        // The same 0.12-Hz breathing and R-R are used in every row, so only the grid length
        // changes.
        const Scenario s = scenario(
            grid, [](double t) { return 20 * std::sin(kTwoPi * 0.12 * t); },
            [](double t) { return 850 + 40 * std::sin(kTwoPi * 0.12 * t); });
        const hrv::CoherenceAnalysis a = run(s, grid);
        const hrv_core_coherence_result &r = a.figures;
        EXPECT_DOUBLE_EQ(r.segment_seconds, c.segment_seconds) << c.name;
        EXPECT_EQ(r.segment_count, c.segments) << c.name;
        EXPECT_DOUBLE_EQ(r.bias_floor, 1.0 / static_cast<double>(c.segments)) << c.name;
        EXPECT_DOUBLE_EQ(r.significance_95, hrv::significance_level_95(c.segments)) << c.name;
        EXPECT_EQ(r.is_degraded, c.degraded) << c.name;
        // analyzed_seconds is (points − 1)/4, the span of the grid, not a sum of segments.
        EXPECT_DOUBLE_EQ(r.analyzed_seconds, static_cast<double>(c.points - 1) / 4) << c.name;
        EXPECT_FALSE(a.frequencies_hz.empty()) << c.name;
        EXPECT_EQ(a.rr_psd.size(), a.frequencies_hz.size()) << c.name;
        EXPECT_EQ(a.resp_psd.size(), a.frequencies_hz.size()) << c.name;
        // The tolerance 4/128 = 0.03125 Hz is the bin spacing of the 120-sample segment padded to
        // 128, the coarsest case.
        EXPECT_NEAR(r.resp_peak_hz, 0.12, 4.0 / 128) << c.name; // the peak is found even when degraded
        // When degraded, coherence and every respiration and LF figure are zeroed, while the PSDs
        // and the breathing peak are still reported.
        if (c.degraded) {
            EXPECT_EQ(r.has_coherence, 0) << c.name;
            EXPECT_TRUE(a.coherence.empty()) << c.name;
            EXPECT_EQ(r.resp_lf_power, 0) << c.name;
            EXPECT_EQ(r.resp_total_power, 0) << c.name;
            EXPECT_EQ(r.resp_lf_ratio, 0) << c.name;
            EXPECT_EQ(r.coherence_lf, 0) << c.name;
            EXPECT_EQ(r.coherence_lf_max, 0) << c.name;
            EXPECT_EQ(r.coherence_lf_max_hz, 0) << c.name;
        } else {
            EXPECT_EQ(r.has_coherence, 1) << c.name;
            EXPECT_EQ(a.coherence.size(), a.frequencies_hz.size()) << c.name;
            EXPECT_GT(r.resp_lf_power, 0) << c.name;
        }
    }
}

// A straight drift in the breathing waveform disappears with the detrending; the same drift in
// the R-R series stays (only each segment's mean is removed there).
TEST(CoherenceFromWaveform, BreathingIsDetrendedButRrIsNot) {
    const CoherenceGrid grid = grid_of(2401);
    // The same 0.1-Hz signals are used in both runs, so any difference in the spectra comes from
    // the drift.
    auto breath = [](double t) { return 25 * std::sin(kTwoPi * 0.1 * t); };
    auto rr = [](double t) { return 900 + 50 * std::sin(kTwoPi * 0.1 * t); };
    const hrv::CoherenceAnalysis plain = run(scenario(grid, breath, rr), grid);
    const hrv::CoherenceAnalysis drifting = run(
        scenario(
            grid, [&](double t) { return breath(t) + 0.5 * t; }, [&](double t) { return rr(t) + 0.2 * t; }),
        grid);
    // Once detrended, the breathing PSD must match the drift-free one to within 1e-6 of its peak,
    // in every bin.
    ASSERT_EQ(plain.resp_psd.size(), drifting.resp_psd.size());
    double peak = 0;
    for (double p : plain.resp_psd)
        peak = std::max(peak, p);
    for (std::size_t j = 0; j < plain.resp_psd.size(); ++j)
        EXPECT_NEAR(drifting.resp_psd[j], plain.resp_psd[j], 1e-6 * peak) << j;
    // Within each 128-s segment the R-R drift is a ramp of 25.6 ms: far more power in the lowest bins.
    EXPECT_GT(drifting.rr_psd[1], 10 * plain.rr_psd[1] + 1);
}

// Each block copies the base scenario and breaks one input.
TEST(CoherenceFromWaveform, DataShortagesStopEarly) {
    const CoherenceGrid grid = grid_of(1201);
    Scenario s = scenario(
        grid, [](double t) { return std::sin(t); }, [](double) { return 900.0; });
    {
        // Only 15 breathing values remain, too few to use, so the method is reported as 0 and no
        // spectra are produced.
        Scenario shorter = s; // 15 breathing values
        shorter.times.resize(15);
        shorter.values.resize(15);
        const hrv::CoherenceAnalysis a = run(shorter, grid);
        EXPECT_EQ(a.figures.method, 0);
        EXPECT_EQ(a.figures.is_degraded, 1);
        EXPECT_TRUE(a.frequencies_hz.empty());
    }
    {
        Scenario mismatched = s;
        // With one more value than time, the breathing waveform is rejected before its method is
        // recorded.
        mismatched.times.pop_back();
        const hrv::CoherenceAnalysis a = run(mismatched, grid);
        EXPECT_EQ(a.figures.method, 0);
        EXPECT_TRUE(a.frequencies_hz.empty());
    }
    {
        // Only three intervals fall within the span: the method is known, the spectra are not.
        Scenario sparse = s;
        // Three intervals spread over 200 s are too few to resample, so the spectra are empty but
        // the breathing method is still reported.
        sparse.rr_ms = {900, 900, 900};
        sparse.rr_times = {grid.lower + 1, grid.lower + 100, grid.lower + 200};
        const hrv::CoherenceAnalysis a = run(sparse, grid);
        EXPECT_EQ(a.figures.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
        EXPECT_EQ(a.figures.is_degraded, 1);
        EXPECT_EQ(a.figures.segment_count, 0);
        EXPECT_TRUE(a.frequencies_hz.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The entry point

bool is_zero_filled(const hrv_core_coherence_result &r) {
    // Checks every byte, padding included, so a free that skipped any field would fail.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Invariants every result from the entry point must keep, whatever the input: method 0 to 2,
// is_degraded 0 or 1, each array pointer present exactly when its flag or count says so, finite
// scalar figures, and coherence within [0, 1].
void expect_sound(const hrv_core_coherence_result &r, const char *name) {
    EXPECT_TRUE(r.method >= 0 && r.method <= 2) << name;
    EXPECT_TRUE(r.is_degraded == 0 || r.is_degraded == 1) << name;
    EXPECT_EQ(r.has_coherence != 0, r.coherence != nullptr) << name;
    EXPECT_EQ(r.bin_count > 0, r.frequencies_hz != nullptr) << name;
    for (double v : {r.segment_seconds, r.bias_floor, r.significance_95, r.resp_lf_power, r.resp_total_power,
                     r.resp_lf_ratio, r.coherence_lf, r.coherence_lf_max, r.resp_peak_hz, r.analyzed_seconds})
        EXPECT_TRUE(std::isfinite(v)) << name;
    // The loop condition also guards against a null coherence array, so degraded results can be
    // passed here too.
    for (uint64_t j = 0; r.coherence && j < r.bin_count; ++j) {
        EXPECT_GE(r.coherence[j], 0) << name;
        EXPECT_LE(r.coherence[j], 1) << name;
    }
}

// Each case must fail with HRV_CORE_INVALID_ARGUMENT before writing anything to the result.
TEST(CoherenceEntry, InvalidArgumentsLeaveTheResultUntouched) {
    // The default synthetic recording is used as a valid base; each case breaks exactly one field.
    const synthetic::Recording rec = synthetic::make_recording({});
    struct Case {
        const char *name;
        hrv_core_coherence_input input;
        bool null_input, null_result;
    };
    std::vector<Case> cases;
    cases.push_back({"null input", rec.input(), true, false});
    cases.push_back({"null result", rec.input(), false, true});
    Case c{"accelerometer count without samples", rec.input(), false, false};
    c.input.acc_samples = nullptr;
    cases.push_back(c);
    c = {"ECG count without samples", rec.input(), false, false};
    // A non-zero ECG count with no ECG samples supplied.
    c.input.ecg_count = 5;
    cases.push_back(c);
    c = {"R-R count without intervals", rec.input(), false, false};
    c.input.rr_ms = nullptr;
    cases.push_back(c);
    // rec.input(fs) sets the sample rate; zero, negative, NaN and −∞ rates are all rejected.
    for (double fs : {0.0, -4.0, kNaN, -kInf}) {
        c = {"rate not above 0", rec.input(fs), false, false};
        cases.push_back(c);
    }
    for (const Case &k : cases) {
        hrv_core_coherence_result r;
        // The 0xA5 fill shows any write; a zero fill could not be told apart from fields the call
        // set to zero.
        std::memset(&r, 0xA5, sizeof r);
        const hrv_core_status status =
            hrv_core_respiration_coherence(k.null_input ? nullptr : &k.input, k.null_result ? nullptr : &r);
        EXPECT_EQ(status, HRV_CORE_INVALID_ARGUMENT) << k.name;
        const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
        bool untouched = true;
        for (std::size_t i = 0; i < sizeof r; ++i)
            untouched = untouched && bytes[i] == 0xA5;
        EXPECT_TRUE(untouched) << k.name;
    }
}

// Unlike invalid arguments, too little data returns HRV_CORE_OK with a degraded, empty result, so
// callers can always free it.
TEST(CoherenceEntry, TooLittleDataIsDegradedNotAnError) {
    const synthetic::Recording rec = synthetic::make_recording({});
    struct Case {
        const char *name;
        hrv_core_coherence_input input;
    };
    std::vector<Case> cases;
    Case c{"one interval", rec.input()};
    c.input.rr_count = 1;
    cases.push_back(c);
    c = {"no interval", rec.input()};
    c.input.rr_count = 0;
    cases.push_back(c);
    c = {"no samples", rec.input()};
    c.input.acc_count = 0;
    cases.push_back(c);
    // Twenty accelerometer samples still give method 0, too few for any breathing waveform.
    c = {"twenty accelerometer samples", rec.input()};
    c.input.acc_count = 20;
    cases.push_back(c);
    for (const Case &k : cases) {
        hrv_core_coherence_result r{};
        ASSERT_EQ(hrv_core_respiration_coherence(&k.input, &r), HRV_CORE_OK) << k.name;
        EXPECT_EQ(r.method, 0) << k.name;
        EXPECT_EQ(r.is_degraded, 1) << k.name;
        EXPECT_EQ(r.has_coherence, 0) << k.name;
        EXPECT_EQ(r.bin_count, 0u) << k.name;
        EXPECT_EQ(r.frequencies_hz, nullptr) << k.name;
        // Freed in every case, even though nothing was allocated for these results.
        hrv_core_respiration_coherence_free(&r);
    }
}

TEST(CoherenceEntry, ResonanceBreathingFromTheAccelerometer) {
    const synthetic::Recording rec = synthetic::make_recording({});
    const hrv_core_coherence_input in = rec.input();
    // Zero-initialised so that the free at the end sees defined values even if the call fails the
    // assertion.
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    expect_sound(r, "resonance");
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    EXPECT_EQ(r.is_degraded, 0);
    ASSERT_EQ(r.has_coherence, 1);
    // About 597 s of common span at 4 Hz is about 2389 points, and (2389 − 512)/256 + 1 = 7 + 1 =
    // 8 segments of 128 s.
    EXPECT_EQ(r.segment_count, 8); // about 597 s of common span: 128-s segments
    EXPECT_DOUBLE_EQ(r.segment_seconds, 128);
    EXPECT_GT(r.analyzed_seconds, 590);
    EXPECT_LE(r.analyzed_seconds, 600);
    ASSERT_EQ(r.bin_count, 257u);
    // Bin 1 lies one bin spacing, 4/512 Hz, above DC.
    EXPECT_DOUBLE_EQ(r.frequencies_hz[1], 4.0 / 512);
    EXPECT_NEAR(r.resp_peak_hz, 0.1, 4.0 / 512);
    EXPECT_GT(r.coherence_lf, 0.9);
    EXPECT_GT(r.coherence_lf_max, 0.95);
    EXPECT_NEAR(r.coherence_lf_max_hz, 0.1, 4.0 / 512);
    EXPECT_GT(r.resp_lf_ratio, 0.9);
    hrv_core_respiration_coherence_free(&r);
    // The free zeroes the whole struct, so a second free finds null pointers and releases nothing
    // twice.
    EXPECT_TRUE(is_zero_filled(r));
    hrv_core_respiration_coherence_free(&r); // a second release finds nothing to do
    EXPECT_TRUE(is_zero_filled(r));
    // Passing a null result to the free is accepted.
    hrv_core_respiration_coherence_free(nullptr);
}

// With only ECG supplied, breathing comes from ECG-derived respiration, and the method reports
// that.
TEST(CoherenceEntry, ResonanceBreathingFromTheEcg) {
    synthetic::RecordingOptions o;
    o.with_acc = false;
    o.with_ecg = true;
    const synthetic::Recording rec = synthetic::make_recording(o);
    const hrv_core_coherence_input in = rec.input();
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    expect_sound(r, "ECG");
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_EDR);
    ASSERT_EQ(r.has_coherence, 1);
    EXPECT_NEAR(r.resp_peak_hz, 0.1, 4.0 / 512);
    EXPECT_GT(r.coherence_lf, 0.9);
    hrv_core_respiration_coherence_free(&r);
}

// 1800 s of independent breathing and R-R; at least 25 segments keep the bias floor near 1/25 or
// below.
TEST(CoherenceEntry, IndependentBreathingAndRrAreNotCoherent) {
    synthetic::RecordingOptions o;
    o.seconds = 1800;
    o.independent = true;
    const synthetic::Recording rec = synthetic::make_recording(o);
    const hrv_core_coherence_input in = rec.input();
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    expect_sound(r, "independent");
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    ASSERT_EQ(r.has_coherence, 1);
    ASSERT_GE(r.segment_count, 25);
    double mean = 0;
    for (uint64_t j = 0; j < r.bin_count; ++j)
        mean += r.coherence[j];
    mean /= static_cast<double>(r.bin_count);
    EXPECT_GT(mean, 0.6 * r.bias_floor);
    EXPECT_LT(mean, 1.6 * r.bias_floor);
    EXPECT_LT(r.coherence_lf, r.significance_95);
    hrv_core_respiration_coherence_free(&r);
}

// 30 s gives one whole-span segment: bias floor 1/1 = 1, significance 1, and degraded.
TEST(CoherenceEntry, ThirtySecondsAreDegraded) {
    synthetic::RecordingOptions o;
    o.seconds = 30;
    const synthetic::Recording rec = synthetic::make_recording(o);
    const hrv_core_coherence_input in = rec.input();
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    expect_sound(r, "thirty seconds");
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    EXPECT_EQ(r.segment_count, 1);
    EXPECT_DOUBLE_EQ(r.bias_floor, 1);
    EXPECT_DOUBLE_EQ(r.significance_95, 1);
    EXPECT_EQ(r.is_degraded, 1);
    EXPECT_EQ(r.has_coherence, 0);
    // Degraded results carry no coherence array but keep the PSDs, the bins and the breathing
    // peak.
    EXPECT_EQ(r.coherence, nullptr);
    EXPECT_DOUBLE_EQ(r.segment_seconds, r.analyzed_seconds); // the whole span
    EXPECT_GT(r.bin_count, 0u);
    EXPECT_NE(r.rr_psd, nullptr);
    EXPECT_NE(r.resp_psd, nullptr);
    EXPECT_GT(r.resp_peak_hz, 0);
    EXPECT_EQ(r.resp_lf_power, 0);
    EXPECT_EQ(r.coherence_lf, 0);
    EXPECT_EQ(r.coherence_lf_max, 0);
    hrv_core_respiration_coherence_free(&r);
}

TEST(CoherenceEntry, TrailingWindowOfFiveMinutes) {
    const synthetic::Recording rec = synthetic::make_recording({});
    // rec.input(4, 300) sets a 4-Hz rate and a 300-s trailing window over the ten-minute
    // recording.
    const hrv_core_coherence_input in = rec.input(4, 300);
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    EXPECT_GT(r.analyzed_seconds, 295);
    EXPECT_LE(r.analyzed_seconds, 300);
    // A span just under 300 s is about 1200 points, fewer than 1280, so 64-s segments are used.
    EXPECT_DOUBLE_EQ(r.segment_seconds, 64);
    EXPECT_GE(r.segment_count, 7);
    EXPECT_GT(r.coherence_lf, 0.9);
    hrv_core_respiration_coherence_free(&r);
}

// Clocks that are not numbers, or durations that are not, still give a defined answer.
TEST(CoherenceEntry, NonFiniteStartAndDuration) {
    const synthetic::Recording rec = synthetic::make_recording({});
    const hrv_core_coherence_input everything = rec.input();
    hrv_core_coherence_result all{};
    // The unwindowed result, kept as the baseline for the "same_as_all" cases.
    ASSERT_EQ(hrv_core_respiration_coherence(&everything, &all), HRV_CORE_OK);
    struct Case {
        const char *name;
        double start_shift; // added to the start (NaN and infinities replace it)
        double duration;
        bool same_as_all;
    } cases[] = {
        {"duration NaN means all samples", 0, kNaN, true},
        {"duration -inf means all samples", 0, -kInf, true},
        {"duration +inf reaches back to the clock's start", 0, kInf, true},
        {"duration 1e300", 0, 1e300, true},
        {"start NaN", kNaN, 0, false},
        {"start +inf", kInf, 0, false},
        {"start -inf", -kInf, 0, false},
        {"start far after the samples", 1e7, 0, false},
    };
    for (const Case &c : cases) {
        hrv_core_coherence_input in = rec.input(4, c.duration);
        // A non-finite shift replaces the start; a finite one is added to the recording's own
        // start.
        if (!std::isfinite(c.start_shift))
            in.start_seconds = c.start_shift;
        else
            in.start_seconds += c.start_shift;
        hrv_core_coherence_result r{};
        ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK) << c.name;
        expect_sound(r, c.name);
        // Matching cases must agree exactly, even on coherence_lf, because the same samples pass
        // through the same arithmetic.
        if (c.same_as_all) {
            EXPECT_EQ(r.segment_count, all.segment_count) << c.name;
            EXPECT_EQ(r.coherence_lf, all.coherence_lf) << c.name;
            EXPECT_EQ(r.bin_count, all.bin_count) << c.name;
        } else {
            // A start that cannot be aligned with the samples leaves no common span, so no bins
            // are produced.
            EXPECT_EQ(r.is_degraded, 1) << c.name;
            EXPECT_EQ(r.bin_count, 0u) << c.name;
        }
        hrv_core_respiration_coherence_free(&r);
    }
    hrv_core_respiration_coherence_free(&all);
}

// Sample clocks that jump back or repeat, and intervals that are zero, negative or not numbers,
// never lead to a crash, a wrapped difference or a value outside its range.
TEST(CoherenceEntry, DisorderedTimestampsAndBadIntervals) {
    // Repeated, backwards and reversed clocks are fed to the unsigned nanosecond timestamps, with
    // and without a window.
    const synthetic::Recording rec = synthetic::make_recording({});
    std::vector<hrv_core_acc_sample> jumbled = rec.acc;
    for (std::size_t i = 3000; i < 3100; ++i)
        jumbled[i].timestamp_ns = jumbled[2000].timestamp_ns; // repeats
    for (std::size_t i = 6000; i < 6010; ++i)
        jumbled[i].timestamp_ns -= 100000000000ull; // 100 s back
    // The last sample, which ends a trailing window, now has the smallest timestamp possible.
    jumbled.back().timestamp_ns = 0;                // the last sample claims the clock's start
    std::vector<hrv_core_acc_sample> reversed(rec.acc.rbegin(), rec.acc.rend());

    std::vector<double> bad_rr = rec.rr_ms;
    // A zero and a negative interval, which would give a non-advancing or backwards R-R clock.
    bad_rr[10] = 0;
    bad_rr[20] = -500;
    std::vector<double> nan_rr = rec.rr_ms;
    nan_rr[100] = kNaN;
    std::vector<double> inf_rr = rec.rr_ms;
    inf_rr[200] = kInf;

    struct Case {
        const char *name;
        const std::vector<hrv_core_acc_sample> *acc;
        const std::vector<double> *rr;
        double duration;
    } cases[] = {
        {"repeats and a jump back", &jumbled, &rec.rr_ms, 0},
        {"repeats and a jump back, windowed", &jumbled, &rec.rr_ms, 300},
        {"reversed clock", &reversed, &rec.rr_ms, 0},
        {"reversed clock, windowed", &reversed, &rec.rr_ms, 300},
        {"zero and negative intervals", &rec.acc, &bad_rr, 0},
        {"a NaN interval", &rec.acc, &nan_rr, 0},
        {"an infinite interval", &rec.acc, &inf_rr, 0},
    };
    // Each case only has to return OK and keep expect_sound's invariants; the figures themselves
    // are not checked.
    for (const Case &c : cases) {
        hrv_core_coherence_input in = rec.input(4, c.duration);
        in.acc_samples = c.acc->data();
        in.acc_count = c.acc->size();
        in.rr_ms = c.rr->data();
        in.rr_count = c.rr->size();
        hrv_core_coherence_result r{};
        ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK) << c.name;
        expect_sound(r, c.name);
        hrv_core_respiration_coherence_free(&r);
    }
}

// A real strap recording: its 130 Hz ECG and the R-R intervals the strap reported, ten minutes.
TEST(CoherenceEntry, RealStrapEcgAndRr) {
    // Reads a recorded 130-Hz ECG with R-R intervals from the test recordings folder; if it is
    // absent, the test is skipped, not failed.
    const auto recorded = rythmora::testsupport::readRecordingEcg("polar_h10_detectPVC_ecg_130hz.csv");
    const std::vector<double> rr =
        rythmora::testsupport::readRecordingIntervals("polar_h10_detectPVC_10min.txt");
    if (recorded.empty() || rr.empty())
        GTEST_SKIP() << "recordings not found in " << rythmora::testsupport::recordingsFolder();
    std::vector<hrv_core_ecg_sample> ecg;
    for (const auto &sample : recorded) {
        hrv_core_ecg_sample s{};
        // Seconds are converted to rounded nanoseconds and offset by the synthetic origin, so they
        // line up with start_seconds = kOriginSeconds.
        s.timestamp_ns = synthetic::kOriginNs + static_cast<uint64_t>(std::llround(sample.seconds * 1e9));
        // Millivolts are converted to whole microvolts, the unit of the ECG sample field.
        s.microvolts = static_cast<int32_t>(std::lround(sample.millivolts * 1000));
        ecg.push_back(s);
    }
    // Guards against a truncated file: ten minutes at 130 Hz is about 78 000 samples.
    ASSERT_GT(ecg.size(), 70000u);
    ASSERT_GT(rr.size(), 700u);

    // No accelerometer samples are supplied, so breathing must come from the ECG.
    hrv_core_coherence_input in{};
    in.ecg_samples = ecg.data();
    in.ecg_count = ecg.size();
    in.rr_ms = rr.data();
    in.rr_count = rr.size();
    in.start_seconds = synthetic::kOriginSeconds;
    in.sample_rate_hz = 4;
    hrv_core_coherence_result r{};
    ASSERT_EQ(hrv_core_respiration_coherence(&in, &r), HRV_CORE_OK);
    expect_sound(r, "real recording");
    EXPECT_EQ(r.method, HRV_CORE_RESPIRATION_EDR);
    // About 598 s in common gives eight 128-s segments, the same count as the ten-minute synthetic
    // case.
    EXPECT_EQ(r.segment_count, 8); // about 598 s in common: 128-s segments
    EXPECT_EQ(r.has_coherence, 1);
    EXPECT_GT(r.analyzed_seconds, 590);
    // No peak frequency is known for the real recording, so only a plausible breathing range of
    // 0.06–0.5 Hz is required.
    EXPECT_GE(r.resp_peak_hz, 0.06);
    EXPECT_LE(r.resp_peak_hz, 0.5);
    // The LF mean can never exceed the LF maximum.
    EXPECT_GE(r.coherence_lf_max, r.coherence_lf);
    hrv_core_respiration_coherence_free(&r);
}

} // namespace
