// Band-pass filter, zero-phase filtering, spectral peak and the two breathing extractions.
#include "respiration_extraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using hrv::BandpassFilter;
using hrv::BiquadSection;

// NaN and infinity feed the unusable-parameter cases of the filter design and the spectral peak.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Evaluates the cascade's transfer function on the unit circle: each biquad's ratio at z = e^{jw},
// multiplied section by section. w is hz in radians per sample at f.fs. Gains and phases can be
// checked this way without running the filter.
std::complex<double> response(const BandpassFilter &f, double hz) {
    const double w = 2 * M_PI * hz / f.fs;
    const std::complex<double> e1 = std::polar(1.0, -w), e2 = std::polar(1.0, -2 * w);
    std::complex<double> h(1, 0);
    for (const BiquadSection &s : f.sections)
        h *= (s.b0 + s.b1 * e1 + s.b2 * e2) / (1.0 + s.a1 * e1 + s.a2 * e2);
    return h;
}

// Small deterministic noise in [-0.5, 0.5), the same on every platform.
struct Noise {
    // Fixed seed, so every run draws the same sequence.
    uint32_t state = 12345;
    double next() {
        // Unsigned 32-bit multiply-add wraps modulo 2^32 the same way on every platform.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1), and subtracting 0.5 centres it.
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

// --- Band-pass design -------------------------------------------------------------------------

TEST(BandpassDesign, ButterworthEdgesAndUnitCentreGain) {
    // A second-order Butterworth prototype turned band-pass through the prewarped bilinear
    // transform is 3 dB down at both edges; the gain rule makes the geometric centre exactly 1.
    struct Case {
        double fs, fl, fh;
    };
    // The cases cover the breathing band at 25 and 10 Hz, a 4 Hz rate whose high edge 1.5 Hz lies
    // near Nyquist, and a wide 1 … 10 Hz band.
    for (const Case c : {Case{25, 0.06, 0.5}, Case{10, 0.06, 0.5}, Case{4, 0.1, 1.5}, Case{25, 1, 10}}) {
        SCOPED_TRACE(std::to_string(c.fs) + " Hz, " + std::to_string(c.fl) + "-" + std::to_string(c.fh));
        const BandpassFilter f = hrv::design_bandpass(c.fs, c.fl, c.fh);
        // A band-pass built from a second-order prototype is fourth order, carried as two biquads.
        ASSERT_EQ(f.sections.size(), 2u);
        for (const BiquadSection &s : f.sections) {
            // b1 = 0 and b2 = −b0 give each section the numerator b0(1 − z⁻²), so both sections
            // have zeros at DC and at Nyquist.
            EXPECT_EQ(s.b1, 0.0);
            EXPECT_EQ(s.b2, -s.b0);
        }
        EXPECT_NEAR(std::abs(response(f, std::sqrt(c.fl * c.fh))), 1.0, 1e-9);
        // The analog prototype has |H|² = 1 / (1 + v⁴) with v = (W² - W0²) / (B·W) at the warped
        // frequency W: 1/2 at both edges. Scaling to 1 at the digital centre lifts the edges by
        // the prototype's loss there.
        const double wl = 2 * c.fs * std::tan(M_PI * c.fl / c.fs),
                     wh = 2 * c.fs * std::tan(M_PI * c.fh / c.fs);
        // The geometric-centre frequency is warped the same way as the edges.
        const double wc = 2 * c.fs * std::tan(M_PI * std::sqrt(c.fl * c.fh) / c.fs);
        // v is the prototype's normalised frequency at that centre. It is not zero, because the
        // warped centre differs from the analog centre √(wl·wh).
        const double v = (wc * wc - wl * wh) / ((wh - wl) * wc);
        // The prototype gives 1/√2 at each edge, and the filter is divided by its gain at the
        // centre, 1/√(1 + v⁴). That lifts each edge to √½·√(1 + v⁴).
        const double edge = M_SQRT1_2 * std::sqrt(1 + v * v * v * v);
        EXPECT_NEAR(std::abs(response(f, c.fl)), edge, 1e-9);
        EXPECT_NEAR(std::abs(response(f, c.fh)), edge, 1e-9);
        // The Nyquist zero must pull the gain at 0.49·fs below 0.05.
        EXPECT_LT(std::abs(response(f, c.fs * 0.49)), 0.05);
    }
}

TEST(BandpassDesign, BreathingBandCoefficients) {
    // Worked through the design steps by hand in a short Python script (complex arithmetic).
    const BandpassFilter f = hrv::design_bandpass(25, 0.06, 0.5);
    // The breathing band at 25 Hz must also give two sections, and both share the same b0.
    ASSERT_EQ(f.sections.size(), 2u);
    // The reference values are held to 1e-13, close to double precision for numbers of this size.
    EXPECT_NEAR(f.sections[0].b0, 0.053226107347691939, 1e-13);
    EXPECT_NEAR(f.sections[0].a1, -1.9800668304453335, 1e-13);
    EXPECT_NEAR(f.sections[0].a2, 0.98033959901987144, 1e-13);
    EXPECT_NEAR(f.sections[1].b0, 0.053226107347691939, 1e-13);
    EXPECT_NEAR(f.sections[1].a1, -1.8601824684634127, 1e-13);
    EXPECT_NEAR(f.sections[1].a2, 0.87237783202765573, 1e-13);
}

TEST(BandpassDesign, UnusableParametersPassThrough) {
    struct Case {
        const char *why;
        double fs, fl, fh;
    };
    // Each case breaks the design differently: an edge at or above Nyquist, a band that is empty
    // or reversed, a zero low edge, and a rate or edge that is zero, NaN or infinite.
    const Case cases[] = {
        {"high edge at Nyquist", 1, 0.1, 0.5},  {"high edge above Nyquist", 25, 0.06, 13},
        {"low edge equals high", 25, 0.5, 0.5}, {"low edge above high", 25, 0.6, 0.5},
        {"low edge zero", 25, 0, 0.5},          {"rate zero", 0, 0.06, 0.5},
        {"rate NaN", kNaN, 0.06, 0.5},          {"edge NaN", 25, kNaN, 0.5},
        {"rate infinite", kInf, 0.06, 0.5},
    };
    // Arbitrary integers, so an identity filter must return them bit for bit.
    const std::vector<double> x = {3, -1, 4, 1, -5, 9, 2, -6};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const BandpassFilter f = hrv::design_bandpass(c.fs, c.fl, c.fh);
        // Unusable parameters fall back to one identity section rather than failing.
        ASSERT_EQ(f.sections.size(), 1u);
        const BiquadSection &s = f.sections[0];
        EXPECT_EQ(s.b0, 1.0);
        EXPECT_EQ(s.b1, 0.0);
        EXPECT_EQ(s.b2, 0.0);
        EXPECT_EQ(s.a1, 0.0);
        EXPECT_EQ(s.a2, 0.0);
        // filtfilt with the identity section returns its input unchanged, padding included.
        const hrv::Vec<double> y = hrv::filtfilt(f, x.data(), x.size());
        EXPECT_EQ(std::vector<double>(y.begin(), y.end()), x);
    }
}

// --- Filtering ---------------------------------------------------------------------------------

TEST(Filtering, ForwardPassDelaysASineByTheFilterPhase) {
    // Steady state of one pass: gain |H| and phase arg H (0.99624, -0.42851 rad at 0.25 Hz,
    // from the same hand-derived coefficients).
    const BandpassFilter f = hrv::design_bandpass(25, 0.06, 0.5);
    // 3000 samples at 25 Hz is 120 s of a 0.25 Hz sine.
    std::vector<double> x(3000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2 * M_PI * 0.25 * static_cast<double>(i) / 25);
    // A single forward pass, so the output carries the filter's phase.
    const hrv::Vec<double> y = hrv::filter_forward(f, x.data(), x.size());
    ASSERT_EQ(y.size(), x.size());
    // The window from 50 to 70 s lies long after the start-up transient, in the steady state.
    for (std::size_t i = 1250; i < 1750; ++i) {
        const double t = static_cast<double>(i) / 25;
        // The expected output is the input scaled by |H| and shifted by arg H at 0.25 Hz.
        ASSERT_NEAR(y[i], 0.9962384642237114 * std::sin(2 * M_PI * 0.25 * t - 0.4285134951446232), 1e-4) << i;
    }
}

TEST(Filtering, ZeroPhaseKeepsASineInPlace) {
    const BandpassFilter f = hrv::design_bandpass(25, 0.06, 0.5);
    // Forward and backward passes square the gain and cancel the phase.
    const double gain = 0.9962384642237114 * 0.9962384642237114;
    for (double hz : {0.1, 0.25, 0.4}) {
        SCOPED_TRACE(hz);
        std::vector<double> x(3000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2 * M_PI * hz * static_cast<double>(i) / 25);
        const hrv::Vec<double> y = hrv::filtfilt(f, x.data(), x.size());
        ASSERT_EQ(y.size(), x.size());
        // Projection on sine and cosine over whole periods in the settled middle: no cosine part.
        double s = 0, c = 0;
        const std::size_t from = 1000, count = 1000; // 4, 10 and 16 whole periods
        for (std::size_t i = from; i < from + count; ++i) {
            const double phase = 2 * M_PI * hz * static_cast<double>(i) / 25;
            s += y[i] * std::sin(phase);
            c += y[i] * std::cos(phase);
        }
        // atan2(c, s) near 0 means the settled output has no cosine component, so it is not
        // shifted against the input.
        EXPECT_NEAR(std::atan2(c, s), 0.0, 1e-4);
        // At 0.25 Hz the output is also compared sample by sample with gain² times the input.
        if (hz == 0.25) {
            for (std::size_t i = 1000; i < 2000; ++i)
                ASSERT_NEAR(y[i], gain * x[i], 1e-4) << i;
        }
    }
}

TEST(Filtering, ShortSeriesAndPadding) {
    // One section with plain coefficients; expected values follow the padding and double-pass
    // rules step by step (short Python script).
    BandpassFilter f;
    // A rate of 1 Hz, since the design step is bypassed and only the coefficients matter.
    f.fs = 1;
    f.sections.push_back(BiquadSection{0.5, 0.1, -0.3, -0.6, 0.25});

    // Three samples are returned unchanged, as they are too short to filter.
    const std::vector<double> three = {1, 3, -2};
    const hrv::Vec<double> y3 = hrv::filtfilt(f, three.data(), three.size());
    EXPECT_EQ(std::vector<double>(y3.begin(), y3.end()), three);
    // Empty input with a null pointer gives an empty result rather than a read.
    EXPECT_TRUE(hrv::filtfilt(f, nullptr, 0).empty());

    const std::vector<double> four = {1, 3, -2, 5}; // pads 3 on each side
    const double want4[] = {-0.082326824857258091, -1.6969131843424301, -3.0336403429928001,
                            1.2705173141870003};
    const hrv::Vec<double> y4 = hrv::filtfilt(f, four.data(), four.size());
    // The padding is stripped again, so the output has the input's length.
    ASSERT_EQ(y4.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(y4[i], want4[i], 1e-12) << i;

    std::vector<double> twenty(20); // pads 16 on each side
    for (std::size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = std::sin(0.7 * static_cast<double>(i)) + 0.1 * static_cast<double>(i);
    const double want20[] = {
        -3.6791817190628961e-06, 0.61077052003477117,  0.94430270164309449,   0.85374994433607854,
        0.39171359614628531,     -0.21449134194778785, -0.66972412976050189,  -0.74980339045662303,
        -0.40696535099655118,    0.2075247372010377,   0.81425013138855307,   1.1370096617529306,
        1.0336657470832253,      0.56545293311226708,  -0.029705130354928451, -0.45385119572403565,
        -0.50900962332364919,    -0.21898725317822509, 0.19249273898964314,   0.54737728028489707};
    const hrv::Vec<double> y20 = hrv::filtfilt(f, twenty.data(), twenty.size());
    ASSERT_EQ(y20.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(y20[i], want20[i], 1e-12) << i;
}

// --- Spectral peak -----------------------------------------------------------------------------

void expect_all_zero(const hrv::SpectralPeakResult &r) {
    // Every figure is zero when no peak can be reported.
    EXPECT_EQ(r.peak_frequency, 0);
    EXPECT_EQ(r.peak_power, 0);
    EXPECT_EQ(r.band_power, 0);
    EXPECT_EQ(r.noise_floor, 0);
    EXPECT_EQ(r.prominence, 0);
    EXPECT_EQ(r.snr_db, 0);
}

TEST(SpectralPeak, NothingWithoutEnoughSamplesOrABand) {
    // 0.3 rad per sample at 25 Hz is about 1.19 Hz, which lies outside the breathing band.
    std::vector<double> x(600);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * static_cast<double>(i));
    struct Case {
        const char *why;
        std::size_t n;
        double fs, lo, hi;
    };
    // 31 samples is one short of the minimum: SampleCountsAndApnea passes with 32. Each case
    // reports samples_used 0 and no band.
    for (const Case c : {Case{"31 samples", 31, 25, 0.06, 0.5}, Case{"band reversed", 600, 25, 0.5, 0.06},
                         Case{"rate zero", 600, 0, 0.06, 0.5}, Case{"edge NaN", 600, 25, kNaN, 0.5}}) {
        SCOPED_TRACE(c.why);
        const hrv::SpectralPeakResult r = hrv::spectral_peak(x.data(), c.n, c.fs, c.lo, c.hi);
        expect_all_zero(r);
        EXPECT_EQ(r.samples_used, 0u);
        EXPECT_FALSE(r.band_found);
    }
    // 0.06-0.07 Hz lies between bins 2 and 3 of a 1024-point transform at 25 Hz (df 0.0244 Hz).
    const hrv::SpectralPeakResult narrow = hrv::spectral_peak(x.data(), 600, 25, 0.06, 0.07);
    EXPECT_FALSE(narrow.band_found);
    // Here the samples were used, and only the band was missing.
    EXPECT_EQ(narrow.samples_used, 600u);
    expect_all_zero(narrow);
    // A flat signal has a band but no power in it.
    const std::vector<double> flat(100, 7.0);
    // 100 samples at 10 Hz give a transform whose bins cover 0.06 … 0.5 Hz.
    const hrv::SpectralPeakResult none = hrv::spectral_peak(flat.data(), flat.size(), 10, 0.06, 0.5);
    EXPECT_TRUE(none.band_found);
    expect_all_zero(none);
    // Infinite band edges reach the first and the last bin instead of overflowing a bin index.
    const hrv::SpectralPeakResult wide = hrv::spectral_peak(x.data(), 600, 25, -kInf, kInf);
    EXPECT_TRUE(wide.band_found);
    // With the whole spectrum open, the 1.19 Hz tone is found to within 0.01 Hz.
    EXPECT_NEAR(wide.peak_frequency, 0.3 * 25 / (2 * M_PI), 0.01);
}

TEST(SpectralPeak, FiguresOfATwoToneSignal) {
    // Direct DFT of the windowed 600 samples at the band bins of a 1024-point transform,
    // computed independently in Python.
    std::vector<double> x(600);
    // 600 samples at 10 Hz hold tones at 0.23 and 0.41 Hz and a 0.05 Hz tone below the band. They
    // also carry a deterministic integer pattern as noise.
    for (std::size_t j = 0; j < x.size(); ++j) {
        const double t = static_cast<double>(j) / 10;
        x[j] = std::sin(2 * M_PI * 0.23 * t) + 0.3 * std::sin(2 * M_PI * 0.41 * t + 0.5) +
               0.2 * std::cos(2 * M_PI * 0.05 * t) +
               0.05 * static_cast<double>(static_cast<int>((j * 37) % 11) - 5);
    }
    const hrv::SpectralPeakResult r = hrv::spectral_peak(x.data(), x.size(), 10, 0.06, 0.5);
    EXPECT_TRUE(r.band_found);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.samples_used, 600u);
    // The bins are 10/1024 ≈ 0.00977 Hz apart, so 0.22998 Hz is bin 23.55. The reported frequency
    // lies between bins, not on one.
    EXPECT_NEAR(r.peak_frequency, 0.22998265555234212, 1e-9);
    EXPECT_NEAR(r.peak_power, 20519.582629173914, 1e-6);
    EXPECT_NEAR(r.band_power, 62850.425502553568, 1e-5);
    EXPECT_NEAR(r.noise_floor, 0.34894545223950224, 1e-9);
    EXPECT_NEAR(r.prominence, 0.32648279570263561, 1e-12);
    EXPECT_NEAR(r.snr_db, 47.694109803310532, 1e-8);
}

TEST(SpectralPeak, ToneOnABinIsFoundExactly) {
    // 1024 samples at 10 Hz: bin 25 is 0.244140625 Hz. The Hann main lobe holds powers
    // 1/4, 1, 1/4 of the peak, so the prominence is about 2/3.
    std::vector<double> x(1024);
    // 25 · 10 / 1024 = 0.244140625 Hz falls exactly on bin 25.
    const double hz = 25 * 10.0 / 1024;
    for (std::size_t j = 0; j < x.size(); ++j)
        x[j] = 3 * std::cos(2 * M_PI * hz * static_cast<double>(j) / 10);
    const hrv::SpectralPeakResult r = hrv::spectral_peak(x.data(), x.size(), 10, 0.06, 0.5);
    // The tolerance is 1 % of the bin spacing.
    EXPECT_NEAR(r.peak_frequency, hz, 0.01 * 10.0 / 1024);
    EXPECT_NEAR(r.prominence, 2.0 / 3.0, 0.01);
    EXPECT_GT(r.snr_db, 40);
}

TEST(SpectralPeak, OverlongSignalUsesItsEnd) {
    // The first part carries a strong 0.1 Hz tone, the last 2^20 samples a weak 0.3 Hz one:
    // only the end may enter the spectrum.
    const std::size_t n = 2000000, used = std::size_t{1} << 20;
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double t = static_cast<double>(j) / 25;
        x[j] = j < n - used ? 10 * std::sin(2 * M_PI * 0.1 * t) : std::sin(2 * M_PI * 0.3 * t);
    }
    const hrv::SpectralPeakResult r = hrv::spectral_peak(x.data(), n, 25, 0.06, 0.5);
    // truncated reports that the beginning was dropped, and samples_used gives how much remained.
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.samples_used, used);
    EXPECT_NEAR(r.peak_frequency, 0.3, 1e-4);
}

// --- Accelerometer -----------------------------------------------------------------------------

struct AxisMotion {
    // These amplitudes are added to the gravity offsets before rounding.
    double x = 0, y = 0, z = 0; // breathing amplitude per axis, raw units
};

// Gravity sits mostly on z; without it the three axes differ only in motion, so ties are exact.
std::vector<hrv_core_acc_sample> acc_stream(std::size_t n, AxisMotion m, double hz = 0.25, double noise = 0,
                                            bool gravity = true) {
    std::vector<hrv_core_acc_sample> s(n);
    Noise rng;
    // A large arbitrary start time, so times must come out relative to the first sample.
    const uint64_t t0 = 1000000000000ULL;
    const double gx = gravity ? -200 : 0, gy = gravity ? 50 : 0, gz = gravity ? 1000 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double breath = std::sin(2 * M_PI * hz * static_cast<double>(i) / 25);
        // Samples sit 40 ms apart, which is 25 Hz.
        s[i].timestamp_ns = t0 + i * 40000000ULL;
        // Rounding to int16 mimics raw sensor units, which is why ties between axes need
        // integer-exact motion.
        s[i].x = static_cast<int16_t>(std::lround(gx + m.x * breath + noise * rng.next()));
        s[i].y = static_cast<int16_t>(std::lround(gy + m.y * breath + noise * rng.next()));
        s[i].z = static_cast<int16_t>(std::lround(gz + m.z * breath + noise * rng.next()));
    }
    return s;
}

TEST(AccelerometerRespiration, BreathingAxisOnNoise) {
    // 1500 samples is 60 s. The breathing sits on z with amplitude 20 and noise of ±3.
    const auto samples = acc_stream(1500, {0, 0, 20}, 0.25, 6);
    hrv::AccRespiration out;
    ASSERT_TRUE(hrv::accelerometer_respiration(samples.data(), samples.size(), 0.06, 0.5, out));
    // Axis 2 is z, the one that carries the breathing.
    EXPECT_EQ(out.selected_axis, 2);
    // 1500 samples: a 2048-point transform at 25 Hz, bins 0.0122 Hz apart.
    EXPECT_NEAR(out.peak.peak_frequency, 0.25, 25.0 / 2048);
    EXPECT_EQ(out.peak.samples_used, 1500u);
    ASSERT_EQ(out.times.size(), 1500u);
    ASSERT_EQ(out.values.size(), 1500u);
    // Times start at 0 on the first sample: 1499 · 0.04 s = 59.96 s.
    EXPECT_DOUBLE_EQ(out.times[0], 0.0);
    EXPECT_NEAR(out.times[1499], 59.96, 1e-9);
    // Peak-to-peak of a 20-unit sine kept at |H|² ≈ 0.99; noise and rounding add a little.
    EXPECT_NEAR(out.amplitude, 40, 5);
    EXPECT_FALSE(out.apnea);
    EXPECT_FALSE(out.sigh);
}

TEST(AccelerometerRespiration, AxisChoice) {
    struct Case {
        const char *why;
        AxisMotion motion;
        int32_t axis;
    };
    // Ties go to the lower axis index, and otherwise the axis with the most motion wins.
    const Case cases[] = {
        {"all equal: x first", {10, 10, 10}, 0},
        {"y and z equal, x still: y", {0, 10, 10}, 1},
        {"z strongest", {5, 8, 12}, 2},
        {"x strongest", {30, 8, 12}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Gravity is off, so equal motion on two axes gives identical samples.
        const auto samples = acc_stream(750, c.motion, 0.25, 0, false);
        hrv::AccRespiration out;
        ASSERT_TRUE(hrv::accelerometer_respiration(samples.data(), samples.size(), 0.06, 0.5, out));
        EXPECT_EQ(out.selected_axis, c.axis);
    }
}

TEST(AccelerometerRespiration, SampleCountsAndApnea) {
    struct Case {
        const char *why;
        std::size_t n;
        double motion;
        bool ok, apnea;
    };
    // 250 samples is 10 s at 25 Hz, the least for which the apnea test runs. 32 samples is the
    // least for the spectrum.
    const Case cases[] = {
        {"24 samples", 24, 10, false, false},
        {"25 samples: too short for the spectrum", 25, 10, false, false},
        {"32 samples", 32, 10, true, false},
        {"249 still samples: no apnea test", 249, 0, true, false},
        {"250 still samples", 250, 0, true, true},
        {"60 s of breathing", 1500, 10, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto samples = acc_stream(c.n, {0, 0, c.motion});
        hrv::AccRespiration out;
        // Stale values are seeded so that a failed call must visibly reset the output.
        out.amplitude = 99; // must be cleared
        out.selected_axis = 1;
        const bool ok = hrv::accelerometer_respiration(samples.data(), samples.size(), 0.06, 0.5, out);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(out.apnea, c.apnea);
        if (!ok) {
            // On failure, -1 marks that no axis was chosen.
            EXPECT_EQ(out.selected_axis, -1);
            EXPECT_EQ(out.amplitude, 0);
            EXPECT_TRUE(out.values.empty());
        }
    }
}

TEST(AccelerometerRespiration, QuietSecondsMakeApnea) {
    // Each second alternates 0 and range, so its spread, maximum minus minimum, equals range.
    auto waveform = [](std::initializer_list<std::pair<int, double>> runs) {
        // Runs of whole seconds (25 values) with the given range.
        std::vector<double> w;
        for (const auto &[seconds, range] : runs)
            for (int i = 0; i < seconds * 25; ++i)
                w.push_back(i % 2 == 0 ? 0 : range);
        return w;
    };
    struct Case {
        const char *why;
        std::vector<double> w;
        bool apnea;
    };
    // A second is quiet when its spread is below 4. Ten quiet seconds in a row give apnea, and a
    // moving second restarts the count.
    const Case cases[] = {
        {"ten quiet seconds", waveform({{10, 3.99}}), true},
        {"range 4 is not quiet", waveform({{10, 4}}), false},
        {"nine quiet, one moving, nine quiet", waveform({{9, 1}, {1, 50}, {9, 1}}), false},
        {"moving, then ten quiet", waveform({{3, 50}, {10, 1}}), true},
        {"nine quiet, moving, ten quiet", waveform({{9, 1}, {1, 50}, {10, 1}}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hrv::detect_apnea(c.w.data(), c.w.size()), c.apnea);
    }
    // A trailing partial block is not walked, even when it would be the tenth quiet one.
    std::vector<double> partial = waveform({{9, 1}, {1, 50}, {9, 1}});
    // 24 extra values are one short of a 25-value block, so they are never examined.
    partial.insert(partial.end(), 24, 0.0);
    EXPECT_FALSE(hrv::detect_apnea(partial.data(), partial.size()));
}

TEST(AccelerometerRespiration, Sigh) {
    // Period 100 samples, amplitude 1.
    auto sine = [](std::size_t n) {
        std::vector<double> w(n);
        for (std::size_t i = 0; i < n; ++i)
            w[i] = std::sin(2 * M_PI * static_cast<double>(i) / 100);
        return w;
    };
    // One value x among 99 zeros: standard deviation x/10, the value 9.9 deviations out.
    auto spike = [](double x) {
        std::vector<double> w(100, 0.0);
        w[40] = x;
        return w;
    };
    std::vector<double> deep = sine(500);
    // A value of 4 in a unit sine is about 5.7 standard deviations out.
    deep[250] = 4; // about 5.7 deviations
    struct Case {
        const char *why;
        std::vector<double> w;
        bool sigh;
    };
    // Both spikes lie 9.9 deviations out, so their different outcomes come from the size of the
    // deviation alone. A floor on it lies between 1e-5 and 1e-3.
    const Case cases[] = {
        {"plain sine stays within 1.42 deviations", sine(500), false},
        {"one deep breath", deep, true},
        {"spike with deviation 1e-3", spike(1e-2), true},
        {"spike with deviation 1e-5", spike(1e-4), false},
        {"one value", {5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hrv::detect_sigh(c.w.data(), c.w.size()), c.sigh);
    }
}

// Each time is the running maximum timestamp minus the first one. In "one step back" the running
// maximum stays at 10 s through the 5 s sample, so 20 s follows, not 25 s.
TEST(SampleTimes, BackwardsOrRepeatedTimestampsAddNoTime) {
    struct Case {
        const char *why;
        std::vector<uint64_t> ns;
        std::vector<double> seconds;
    };
    const Case cases[] = {
        {"increasing", {5000000000, 6000000000, 8500000000}, {0, 1, 3.5}},
        {"one step back", {0, 10000000000, 5000000000, 20000000000}, {0, 10, 10, 20}},
        {"repeated", {7, 7, 1000000007}, {0, 0, 1}},
        {"first sample late", {100000000000, 50000000000, 150000000000}, {0, 0, 50}},
        {"from zero to the top of the range", {0, UINT64_MAX}, {0, 18446744073.709551615}},
        {"from the top back to zero", {UINT64_MAX, 0, 1}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<hrv_core_ecg_sample> s;
        for (uint64_t ns : c.ns)
            s.push_back({ns, 0});
        const hrv::Vec<double> t = hrv::seconds_since_first(s.data(), s.size());
        ASSERT_EQ(t.size(), c.seconds.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.seconds[i], 1e-6) << i;
    }
}

TEST(AccelerometerRespiration, BackwardsTimestampsKeepTimesInRange) {
    // Every 50th sample from index 7 is shifted 3 s back, and one stamp repeats its predecessor.
    auto samples = acc_stream(1500, {0, 0, 20});
    for (std::size_t i = 7; i < samples.size(); i += 50)
        samples[i].timestamp_ns -= 3000000000ULL; // 3 s back
    samples[500].timestamp_ns = samples[499].timestamp_ns;
    hrv::AccRespiration out;
    ASSERT_TRUE(hrv::accelerometer_respiration(samples.data(), samples.size(), 0.06, 0.5, out));
    // Times must never decrease and must stay within the 60 s the samples span.
    for (std::size_t i = 1; i < out.times.size(); ++i) {
        ASSERT_GE(out.times[i], out.times[i - 1]) << i;
        ASSERT_LE(out.times[i], 60) << i;
    }
}

// --- ECG: R waves ------------------------------------------------------------------------------

struct Spike {
    // Sample index of the spike.
    std::size_t at;
    double height;
    // Sets an S dip this many samples after the peak, for the amplitude rule.
    std::size_t dip_after = 0; // an S dip this many samples after the peak (0: none)
    double dip = 0;
};

std::vector<double> spikes_ecg(std::size_t n, std::initializer_list<Spike> spikes) {
    // A zero baseline, so only the listed spikes can be beats.
    std::vector<double> v(n, 0.0);
    for (const Spike &s : spikes) {
        v[s.at] = s.height;
        if (s.dip_after > 0) v[s.at + s.dip_after] = s.dip;
    }
    return v;
}

TEST(RWaves, AcceptanceRules) {
    struct Case {
        const char *why;
        std::vector<double> ecg;
        std::vector<std::size_t> beats;
        std::vector<double> amplitudes;
    };
    // An amplitude above 50 µV is needed. The next beat must come at least 32 samples later, and
    // nothing before sample 32 counts. An S dip within 8 samples adds to the amplitude: 30 − (−25)
    // = 55. Beats at index n − 9 or earlier are searched, so 391 counts in 400 samples and 392
    // does not.
    const Case cases[] = {
        {"exactly 50 µV is not a beat", spikes_ecg(400, {{40, 50}, {120, 50}, {200, 50}, {280, 50}}), {}, {}},
        {"51 µV is",
         spikes_ecg(400, {{40, 51}, {120, 51}, {200, 51}, {280, 51}}),
         {40, 120, 200, 280},
         {51, 51, 51, 51}},
        {"30 samples after a beat is ignored",
         spikes_ecg(400, {{40, 100}, {70, 100}, {120, 100}, {200, 100}}),
         {40, 120, 200},
         {100, 100, 100}},
        {"32 samples after a beat counts",
         spikes_ecg(400, {{40, 100}, {72, 100}, {200, 100}}),
         {40, 72, 200},
         {100, 100, 100}},
        {"nothing before sample 32",
         spikes_ecg(400, {{20, 100}, {120, 100}, {200, 100}}),
         {120, 200},
         {100, 100}},
        {"an S dip 8 samples later deepens the trough",
         spikes_ecg(400, {{40, 30, 8, -25}, {120, 30, 8, -25}}),
         {40, 120},
         {55, 55}},
        {"9 samples later it does not", spikes_ecg(400, {{40, 30, 9, -25}, {120, 30, 9, -25}}), {}, {}},
        {"a beat near the end is still read in bounds",
         spikes_ecg(400, {{120, 100}, {391, 100}}),
         {120, 391},
         {100, 100}},
        {"a beat too close to the end is not searched",
         spikes_ecg(400, {{120, 100}, {392, 100}}),
         {120},
         {100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Copied to the heap at its exact size so that a read past the end is caught by ASan.
        const std::vector<double> v(c.ecg.begin(), c.ecg.end());
        const hrv::RWaves w = hrv::detect_r_waves(v.data(), v.size());
        EXPECT_EQ(std::vector<std::size_t>(w.indices.begin(), w.indices.end()), c.beats);
        EXPECT_EQ(std::vector<double>(w.amplitudes.begin(), w.amplitudes.end()), c.amplitudes);
    }
}

// ECG at 100 samples per second (10 ms apart) so that beat times are round numbers.
std::vector<hrv_core_ecg_sample> ecg_with_beats(std::size_t n, std::initializer_list<std::size_t> beats) {
    // Samples 10 ms apart start at 3 s, so beat k sits at 0.01·k s after the first sample.
    std::vector<hrv_core_ecg_sample> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = {3000000000ULL + i * 10000000ULL, 0};
    // Beat heights rise 400, 550, 700, and so on.
    int32_t height = 400;
    for (std::size_t b : beats) {
        s[b].microvolts = height;
        height += 150;
    }
    return s;
}

TEST(EcgDerivedRespiration, BeatsAndSpan) {
    struct Case {
        const char *why;
        std::vector<hrv_core_ecg_sample> ecg;
        bool ok;
        std::size_t points;
    };
    // Beats at 0.40, 1.10, 1.80 and 2.45 s span 2.05 s. The 10 Hz grid runs from 0.4 to 2.4 s,
    // which is 21 points. 259 samples, three beats, or a span of 1.9 s each fail.
    const Case cases[] = {
        {"259 samples", ecg_with_beats(259, {40, 110, 180, 245}), false, 0},
        {"260 samples, beats spanning 2.05 s", ecg_with_beats(260, {40, 110, 180, 245}), true, 21},
        {"three beats", ecg_with_beats(300, {40, 110, 245}), false, 0},
        {"beats spanning 1.9 s", ecg_with_beats(300, {40, 100, 160, 230}), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        hrv::EcgRespiration out;
        // Seeded, so a failed call must reset the amplitude to 0.
        out.amplitude = 5;
        const bool ok = hrv::ecg_derived_respiration(c.ecg.data(), c.ecg.size(), 0.06, 0.5, out);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(out.values.size(), c.points);
        ASSERT_EQ(out.times.size(), c.points);
        if (!ok) {
            EXPECT_EQ(out.amplitude, 0);
        }
        for (std::size_t k = 0; k < c.points; ++k)
            EXPECT_NEAR(out.times[k], 0.4 + 0.1 * static_cast<double>(k), 1e-9);
    }
}

TEST(EcgDerivedRespiration, AbsurdTimestampGapFailsWithoutHugeGrid) {
    // The last beat 10^9 s later: a 10 Hz grid would need 10^10 points.
    auto ecg = ecg_with_beats(300, {40, 110, 180, 245});
    // From the last beat on, every stamp moves 10^18 ns, which is 10^9 s, later.
    for (std::size_t i = 245; i < ecg.size(); ++i)
        ecg[i].timestamp_ns += 1000000000000000000ULL;
    hrv::EcgRespiration out;
    EXPECT_FALSE(hrv::ecg_derived_respiration(ecg.data(), ecg.size(), 0.06, 0.5, out));
    EXPECT_TRUE(out.values.empty());
}

TEST(EcgDerivedRespiration, TimestampsBackwardsGiveNoWrappedGap) {
    // Before the fix the sample stamped earlier than the first one sat 1.8e10 s away.
    auto ecg = ecg_with_beats(300, {40, 110, 180, 245});
    // This beat is stamped before the first sample, and the next one repeats its predecessor's
    // stamp.
    ecg[110].timestamp_ns = 0; // a beat stamped before the first sample
    ecg[180].timestamp_ns = ecg[179].timestamp_ns;
    hrv::EcgRespiration out;
    ASSERT_TRUE(hrv::ecg_derived_respiration(ecg.data(), ecg.size(), 0.06, 0.5, out));
    ASSERT_EQ(out.times.size(), 21u);
    // The grid still ends at 2.4 s, so the backward stamps neither stretch nor wrap the span.
    EXPECT_NEAR(out.times.back(), 2.4, 1e-9);
}

} // namespace
