#include "fft.h"
#include "spectrum.h"
#include "steps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using hrv::Vec;

constexpr hrv_core_band_cutoffs kStandard{0.04, 0.15, 0.40};
constexpr double kBin = 1.0 / 256; // bin spacing at 4 Hz

Vec<double> bins() {
    Vec<double> f(513);
    for (std::size_t m = 0; m < f.size(); ++m)
        f[m] = static_cast<double>(m) / 256;
    return f;
}

// The table is built from the longest block's angles; every shorter block must still hold, bit for
// bit, cos and sin of its own angle −2πj/L, as a butterfly would evaluate them.
TEST(FftTwiddles, EveryBlockHoldsItsOwnAngleExactly) {
    auto same_bits = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    for (std::size_t n : {2u, 4u, 8u, 1024u, 16384u}) {
        const hrv::FftTwiddles t = hrv::make_fft_twiddles(n);
        ASSERT_EQ(t.n, n);
        ASSERT_EQ(t.re.size(), n - 1);
        for (std::size_t len = 2; len <= n; len <<= 1) {
            for (std::size_t j = 0; j < len / 2; ++j) {
                const double theta = -2.0 * M_PI * static_cast<double>(j) / static_cast<double>(len);
                ASSERT_TRUE(same_bits(t.re[len / 2 - 1 + j], std::cos(theta))) << n << " " << len << " " << j;
                ASSERT_TRUE(same_bits(t.im[len / 2 - 1 + j], std::sin(theta))) << n << " " << len << " " << j;
            }
        }
    }
    EXPECT_EQ(hrv::make_fft_twiddles(1).re.size(), 0u);
}

// A Hann-windowed cosine sitting exactly on bin k0 of one 1024-sample segment has a closed
// form: X[k0] = 256·A and X[k0 ± 1] = −128·A, window energy 3·1024/8 = 384, so the
// one-sided density is 2·|X|²/(fs·384) and the band integrates to A²/2.
TEST(WelchOfSamples, CosineOnABinMatchesTheClosedForm) {
    const double fs = 4, amplitude = 10;
    const std::size_t k0 = 26; // 0.1015625 Hz, inside LF
    std::vector<double> x(1024);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * std::cos(2 * M_PI * static_cast<double>(k0 * i) / 1024);
    const hrv::SpectrumResult s = hrv::welch_of_samples(x.data(), x.size(), fs, kStandard);

    ASSERT_EQ(s.psd.size(), 513u);
    EXPECT_FALSE(s.is_degraded_resolution); // exactly one full segment
    const double peak = 2 * std::pow(256 * amplitude, 2) / (fs * 384);
    const double side = 2 * std::pow(128 * amplitude, 2) / (fs * 384);
    EXPECT_NEAR(s.psd[k0], peak, peak * 1e-9);
    EXPECT_NEAR(s.psd[k0 - 1], side, peak * 1e-9);
    EXPECT_NEAR(s.psd[k0 + 1], side, peak * 1e-9);
    for (std::size_t m = 0; m < 513; ++m)
        if (m + 1 < k0 || m > k0 + 1) {
            EXPECT_NEAR(s.psd[m], 0, peak * 1e-12) << "bin " << m;
        }

    const double variance = amplitude * amplitude / 2;
    EXPECT_NEAR(s.lf_power, variance, variance * 1e-9);
    EXPECT_NEAR(s.total_power, variance, variance * 1e-9);
    EXPECT_NEAR(s.vlf_power, 0, 1e-9);
    EXPECT_NEAR(s.hf_power, 0, 1e-9);
    EXPECT_DOUBLE_EQ(s.lf_peak_hz, k0 * kBin);
    // HF holds only rounding noise (≤ 1e-6): the ratio is 0 instead of a huge quotient.
    EXPECT_EQ(s.lf_hf_ratio, 0);
    EXPECT_NEAR(s.lf_nu, 100, 1e-6);
    EXPECT_NEAR(s.hf_nu, 0, 1e-6);
}

// Direct DFT of the Welch definition: Hann segments at half overlap, one-sided density with
// DC and Nyquist taken from the real parts only and not doubled.
std::vector<double> reference_psd(const std::vector<double> &x, double fs) {
    const std::size_t m = x.size();
    const std::size_t n = std::min<std::size_t>(m, 1024);
    const std::size_t hop = 512;
    const std::size_t k = m < 1024 ? 1 : (m - 1024) / hop + 1;
    std::vector<double> w(n);
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        energy += w[i] * w[i];
    }
    std::vector<double> psd(513, 0.0);
    for (std::size_t seg = 0; seg < k; ++seg) {
        for (std::size_t b = 0; b <= 512; ++b) {
            double re = 0, im = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double v = x[seg * hop + i] * w[i];
                const double angle = -2 * M_PI * static_cast<double>(b * i) / 1024;
                re += v * std::cos(angle);
                im += v * std::sin(angle);
            }
            const double one_sided = (b == 0 || b == 512) ? re * re : 2 * (re * re + im * im);
            psd[b] += one_sided / (fs * energy) / static_cast<double>(k);
        }
    }
    return psd;
}

TEST(WelchOfSamples, MatchesTheDirectDefinition) {
    struct Case {
        const char *name;
        std::size_t samples;
        bool degraded;
    };
    // 801: one short zero-padded segment; 1201: one segment, 177 samples unused; 1800: two.
    for (const Case &c : {Case{"short", 801, true}, Case{"one", 1201, false}, Case{"two", 1800, false}}) {
        std::vector<double> x(c.samples);
        uint32_t state = 12345;
        for (std::size_t i = 0; i < x.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // A DC offset and a Nyquist component make the unpaired bins non-zero.
            x[i] = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 40 + 7 + ((i % 2) ? 3 : -3) +
                   5 * std::sin(0.02 * static_cast<double>(i));
        }
        const hrv::SpectrumResult s = hrv::welch_of_samples(x.data(), x.size(), 4, kStandard);
        const std::vector<double> expected = reference_psd(x, 4);
        EXPECT_EQ(s.is_degraded_resolution, c.degraded) << c.name;
        ASSERT_EQ(s.psd.size(), 513u);
        for (std::size_t b = 0; b < 513; ++b) {
            EXPECT_NEAR(s.psd[b], expected[b], 1e-9 * (std::fabs(expected[b]) + 1)) << c.name << " bin " << b;
            EXPECT_DOUBLE_EQ(s.frequencies_hz[b], b * kBin);
        }
        EXPECT_GT(s.psd[0], 0);
        EXPECT_GT(s.psd[512], 0);

        // Samples after the last whole segment take no part.
        const std::size_t used = c.samples < 1024 ? c.samples : ((c.samples - 1024) / 512) * 512 + 1024;
        std::vector<double> changed = x;
        for (std::size_t i = used; i < changed.size(); ++i)
            changed[i] += 1000;
        const hrv::SpectrumResult t = hrv::welch_of_samples(changed.data(), changed.size(), 4, kStandard);
        for (std::size_t b = 0; b < 513; ++b)
            EXPECT_EQ(t.psd[b], s.psd[b]) << c.name;
    }
}

TEST(WelchPsd, ConstantSeriesHasNoPowerAndTakesTheFirstBinOfEachRange) {
    struct Case {
        std::size_t intervals;
        int32_t method;
        bool degraded;
    };
    for (const Case &c :
         {Case{200, hrv::kDetrendMean, true}, Case{300, hrv::kDetrendMean, false},
          Case{400, hrv::kDetrendMean, false}, Case{400, hrv::kDetrendSmoothnessPriors, false}}) {
        const std::vector<double> rr(c.intervals, 1000.0);
        const hrv::SpectrumResult s =
            hrv::welch_psd(rr.data(), rr.size(), 4, hrv::DetrendOptions{c.method, 500}, kStandard);
        ASSERT_EQ(s.psd.size(), 513u);
        EXPECT_EQ(s.is_degraded_resolution, c.degraded) << c.intervals;
        for (double p : s.psd)
            EXPECT_NEAR(p, 0, 1e-9);
        EXPECT_NEAR(s.total_power, 0, 1e-9);
        EXPECT_EQ(s.lf_hf_ratio, 0);
        EXPECT_EQ(s.lf_nu, 0);
        EXPECT_EQ(s.hf_nu, 0);
        if (c.method == hrv::kDetrendMean) { // exactly zero: every bin ties, the first wins
            EXPECT_DOUBLE_EQ(s.lf_peak_hz, 0.04296875);
            EXPECT_DOUBLE_EQ(s.hf_peak_hz, 0.15234375);
        }
    }
}

TEST(WelchPsd, UnusableInputGivesTheEmptySpectrum) {
    const std::vector<double> one = {1000};
    const std::vector<double> short_series = {100, 100, 100}; // 0.3 s: two samples at 4 Hz
    const std::vector<double> ok(400, 900.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> with_nan = {900, nan, 900, 900, 900};
    struct Case {
        const std::vector<double> *rr;
        double fs;
    };
    for (const Case &c : {Case{&one, 4}, Case{&short_series, 4}, Case{&ok, 0}, Case{&ok, -4}, Case{&ok, nan},
                          Case{&ok, 8}, Case{&with_nan, 4}}) {
        const hrv_core_band_cutoffs cutoffs{0.05, 0.2, 0.45};
        const hrv::SpectrumResult s =
            hrv::welch_psd(c.rr->data(), c.rr->size(), c.fs, hrv::DetrendOptions{}, cutoffs);
        ASSERT_EQ(s.psd.size(), 513u);
        for (std::size_t m = 0; m < 513; ++m) {
            EXPECT_EQ(s.psd[m], 0);
            EXPECT_DOUBLE_EQ(s.frequencies_hz[m], m * kBin);
        }
        EXPECT_EQ(s.cutoffs.lf_hf_hz, 0.2);
        EXPECT_FALSE(s.is_degraded_resolution);
        EXPECT_EQ(s.lf_peak_hz, 0);
    }
}

// A PSD linear in frequency is integrated exactly, also where a cutoff splits a bin.
TEST(BandPower, LinearDensityIsIntegratedExactly) {
    const Vec<double> f = bins();
    Vec<double> psd(f.size());
    for (std::size_t m = 0; m < f.size(); ++m)
        psd[m] = 3 + 2 * f[m];
    auto exact = [](double lo, double hi) { return 3 * (hi - lo) + (hi * hi - lo * lo); };
    struct Case {
        double lo, hi;
    };
    for (const Case &c :
         {Case{0, 0.04}, Case{0.0413, 0.1234}, Case{0.15, 0.4}, Case{10 * kBin, 40 * kBin}, Case{0.4, 0.5}}) {
        EXPECT_NEAR(hrv::band_power(f, psd, kBin, c.lo, c.hi), exact(c.lo, c.hi), 1e-12)
            << c.lo << "-" << c.hi;
    }
    // An inverted or empty band has no power.
    EXPECT_EQ(hrv::band_power(f, psd, kBin, 0.2, 0.1), 0);
    EXPECT_EQ(hrv::band_power(f, psd, kBin, 0.2, 0.2), 0);
    // A band edge that is not a number bounds nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(hrv::band_power(f, psd, kBin, nan, 0.2), 0);
    EXPECT_EQ(hrv::band_power(f, psd, kBin, 0.04, nan), 0);
}

TEST(BandValues, TotalIgnoresTheUserBands) {
    hrv::SpectrumResult s;
    s.frequencies_hz = bins();
    s.psd.resize(513);
    for (std::size_t m = 0; m < 513; ++m)
        s.psd[m] = 100 * std::exp(-std::pow((s.frequencies_hz[m] - 0.4) / 0.08, 2));
    s.cutoffs = kStandard;
    hrv::fill_band_values(s, kBin);
    const double hf = s.hf_power, vhf = s.vhf_power, total = s.total_power;
    s.cutoffs.hf_vhf_hz = 0.5;
    hrv::fill_band_values(s, kBin);
    // A density centred on 0.4 Hz: about half of it moves from VHF into HF.
    EXPECT_GT(vhf, 5);
    EXPECT_GT(s.hf_power, hf + 5);
    EXPECT_NEAR(s.vhf_power, 0, 1e-12);
    EXPECT_EQ(s.total_power, total);
    EXPECT_NEAR(s.hf_power, hf + vhf, 1e-9 * total);
    EXPECT_NEAR(s.lf_hf_ratio, s.lf_power / s.hf_power, 1e-15);
    EXPECT_NEAR(s.lf_nu + s.hf_nu, 100, 1e-9);
}

TEST(BandValues, PeakRangesAndTies) {
    // Cutoffs on bins 10, 40 and 100 so that the range ends are exact.
    const hrv_core_band_cutoffs on_bins{10 * kBin, 40 * kBin, 100 * kBin};
    struct Case {
        const char *name;
        std::vector<std::pair<std::size_t, double>> psd; // everything else is 1
        double lf_peak, hf_peak;
    };
    const Case cases[] = {
        // Bin 40 lies on the LF/HF boundary: it is an HF candidate only.
        {"boundary bin is HF", {{40, 9}, {20, 5}}, 20 * kBin, 40 * kBin},
        // The upper HF boundary is included, the lower LF boundary too.
        {"closed ends", {{100, 9}, {10, 9}}, 10 * kBin, 100 * kBin},
        // Above the HF range nothing counts.
        {"above HF", {{101, 9}}, 10 * kBin, 40 * kBin},
        // Equal maxima: the lowest frequency wins.
        {"ties", {{20, 7}, {30, 7}, {60, 8}, {90, 8}}, 20 * kBin, 60 * kBin},
    };
    for (const Case &c : cases) {
        hrv::SpectrumResult s;
        s.frequencies_hz = bins();
        s.psd.assign(513, 1.0);
        for (const auto &[bin, value] : c.psd)
            s.psd[bin] = value;
        s.cutoffs = on_bins;
        hrv::fill_band_values(s, kBin);
        EXPECT_DOUBLE_EQ(s.lf_peak_hz, c.lf_peak) << c.name;
        EXPECT_DOUBLE_EQ(s.hf_peak_hz, c.hf_peak) << c.name;
    }
    // A range without any bin keeps its peak at 0.
    hrv::SpectrumResult s;
    s.frequencies_hz = bins();
    s.psd.assign(513, 1.0);
    s.cutoffs = {0.2, 0.1, 0.3};
    hrv::fill_band_values(s, kBin);
    EXPECT_EQ(s.lf_peak_hz, 0);
    EXPECT_EQ(s.lf_power, 0);
}

} // namespace
