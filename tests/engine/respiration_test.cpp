// hrv_core_respiration_analyze: source choice, rates, window and the record's ownership rules.
#include "hrv_core.h"
#include "respiration.h"

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Tests for the respiration analysis entry point and the helpers behind it. Synthetic 25 Hz
// accelerometer and 130 Hz ECG streams with a known breathing frequency feed the C entry point
// through analyze, and Result frees each returned record when a test ends. The entry tests cover
// argument checks, too-short input, source choice and the release rules. The window tests check
// hrv::respiration_window directly and through a full analysis. The choice tests drive
// hrv::combine_extractions and hrv::zero_crossing_rate_cpm with hand-built waveforms, and a
// recorded chest-strap ECG checks only the shape of the result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint64_t kSecond = 1000000000ULL;

// A linear congruential generator with a fixed seed, so every stream is the same on every run;
// each stream builder makes its own Noise, so all builders start from the same sequence.
struct Noise {
    uint32_t state = 777;
    double next() { // [-0.5, 0.5)
        // The unsigned 32-bit arithmetic wraps modulo 2^32, which serves as the generator's
        // modulus.
        state = state * 1664525u + 1013904223u;
        // Shifting off 8 bits leaves 24, and dividing by 2^24 maps them to [0, 1) before the shift
        // to [-0.5, 0.5).
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
};

// 25 Hz chest movement: breathing on z over gravity, noise on all axes.
std::vector<hrv_core_acc_sample> acc_stream(double seconds, double breath_hz, double amplitude,
                                            uint64_t t0 = 2000 * kSecond) {
    // The count is rounded from seconds times 25: 24.0/25 s gives 24 samples, and 120.04 s gives
    // 3001 samples with the last at 120 s.
    const std::size_t n = static_cast<std::size_t>(std::lround(seconds * 25));
    std::vector<hrv_core_acc_sample> s(n);
    Noise rng;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 25;
        // 40,000,000 ns is exactly 1/25 s, so timestamps are integer multiples with no drift.
        s[i].timestamp_ns = t0 + i * 40000000ULL;
        // x and y sit near -150 and 30 with only ±4 of noise, while z carries 1000 plus the
        // breathing sine, so the breathing appears only on axis 2.
        s[i].x = static_cast<int16_t>(std::lround(-150 + 8 * rng.next()));
        s[i].y = static_cast<int16_t>(std::lround(30 + 8 * rng.next()));
        s[i].z = static_cast<int16_t>(
            std::lround(1000 + amplitude * std::sin(2 * M_PI * breath_hz * t) + 8 * rng.next()));
    }
    return s;
}

// 130 Hz ECG, one beat every 104 samples (0.8 s): a narrow R wave whose height follows breathing.
std::vector<hrv_core_ecg_sample> ecg_stream(double seconds, double breath_hz, double modulation_uv,
                                            uint64_t t0 = 2000 * kSecond) {
    // 90 s gives 11700 samples, and 259.0/130 s gives exactly 259.
    const std::size_t n = static_cast<std::size_t>(std::lround(seconds * 130));
    std::vector<hrv_core_ecg_sample> s(n);
    Noise rng;
    for (std::size_t i = 0; i < n; ++i) {
        // k is the position inside the 104-sample beat, and beat_time is the time of that beat's
        // peak sample (i - k + 50). For example, i = 160 gives k = 56 and peak sample 154 at
        // 1.1846 s, so every sample of one beat shares one breathing-modulated height.
        const std::size_t k = i % 104;
        const double beat_time = static_cast<double>(i - k + 50) / 130;
        const double r = 1000 + modulation_uv * std::sin(2 * M_PI * breath_hz * beat_time);
        // The peak is at k = 50, half-height shoulders at 49 and 51, and a -150 µV dip at 54, with
        // zero elsewhere. Noise of ±5 µV is then added.
        double v = k == 50 ? r : (k == 49 || k == 51) ? 0.5 * r : k == 54 ? -150 : 0;
        v += 10 * rng.next();
        // 1e9/130 is not an integer, so each stamp is rounded from the exact time rather than
        // accumulated; 100.01 s gives 13001 samples with the last at 100 s.
        s[i].timestamp_ns = t0 + static_cast<uint64_t>(std::llround(static_cast<double>(i) * 1e9 / 130));
        s[i].microvolts = static_cast<int32_t>(std::lround(v));
    }
    return s;
}

// Keeps the status and the result record together so tests can check both.
struct Call {
    hrv_core_status status;
    hrv_core_respiration_result r;
};

// Empty vectors become null pointers with a zero count. A duration of 0 asks for the whole
// recording, as the window tests show.
Call analyze(const std::vector<hrv_core_acc_sample> &acc, const std::vector<hrv_core_ecg_sample> &ecg,
             double duration = 0) {
    hrv_core_respiration_input in{};
    in.acc_samples = acc.empty() ? nullptr : acc.data();
    in.acc_count = acc.size();
    in.ecg_samples = ecg.empty() ? nullptr : ecg.data();
    in.ecg_count = ecg.size();
    in.duration_seconds = duration;
    // The record starts zeroed, so the Result destructor always frees a defined record.
    Call c{};
    c.status = hrv_core_respiration_analyze(&in, &c.r);
    return c;
}

// Owns a result for the length of a test.
struct Result {
    Call call;
    explicit Result(Call c) : call(c) {}
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ~Result() { hrv_core_respiration_free(&call.r); }
    const hrv_core_respiration_result *operator->() const { return &call.r; }
};

// Checks every byte, padding included, so it proves the whole record was cleared rather than just
// its named fields.
bool is_zero_filled(const void *record, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// --- Entry point -------------------------------------------------------------------------------

TEST(RespirationEntry, InvalidArgumentsLeaveTheResultUntouched) {
    // Only the data() pointer of these five default samples is used, to give one stream a non-null
    // pointer.
    const std::vector<hrv_core_ecg_sample> ecg(5);
    struct Case {
        const char *why;
        bool with_input, with_result;
        hrv_core_respiration_input in;
    };
    // The input braces fill accelerometer pointer, accelerometer count, ECG pointer, ECG count and
    // duration in that order. The last two cases each pair a nonzero count with a null pointer.
    const Case cases[] = {
        {"null input", false, true, {}},
        {"null result", true, false, {}},
        {"ECG count without samples", true, true, {nullptr, 0, nullptr, 5, 0}},
        {"accelerometer count without samples", true, true, {nullptr, 3, ecg.data(), 5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        hrv_core_respiration_result r;
        // The 0xAB pattern means any write, even zeroing, changes the bytes, and the snapshot is
        // compared after the call.
        std::memset(&r, 0xAB, sizeof r);
        const auto before = std::bit_cast<std::array<unsigned char, sizeof r>>(r);
        EXPECT_EQ(hrv_core_respiration_analyze(c.with_input ? &c.in : nullptr, c.with_result ? &r : nullptr),
                  HRV_CORE_INVALID_ARGUMENT);
        EXPECT_EQ(before, (std::bit_cast<std::array<unsigned char, sizeof r>>(r)));
    }
}

TEST(RespirationEntry, TooLittleDataIsMethodNone) {
    struct Case {
        const char *why;
        std::vector<hrv_core_acc_sample> acc;
        std::vector<hrv_core_ecg_sample> ecg;
    };
    // The cases stop at 24 accelerometer and 259 ECG samples. Each must still return OK with the
    // empty NONE record: -1 for axis and delta, null arrays, and zero everywhere else.
    const Case cases[] = {
        {"no samples", {}, {}},
        {"24 accelerometer samples", acc_stream(24.0 / 25, 0.25, 20), {}},
        {"259 ECG samples", {}, ecg_stream(259.0 / 130, 0.2, 200)},
        {"both too short", acc_stream(24.0 / 25, 0.25, 20), ecg_stream(259.0 / 130, 0.2, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const Result res(analyze(c.acc, c.ecg));
        ASSERT_EQ(res.call.status, HRV_CORE_OK);
        EXPECT_EQ(res->method, HRV_CORE_RESPIRATION_NONE);
        EXPECT_EQ(res->selected_axis, -1);
        EXPECT_EQ(res->spectral_temporal_delta_cpm, -1);
        EXPECT_EQ(res->waveform_count, 0u);
        EXPECT_EQ(res->waveform_time_seconds, nullptr);
        EXPECT_EQ(res->waveform_values, nullptr);
        EXPECT_EQ(res->rate_cpm, 0);
        EXPECT_EQ(res->amplitude, 0);
        EXPECT_EQ(res->slow_breathing_bias, 0);
        EXPECT_EQ(res->apnea_detected, 0);
        EXPECT_EQ(res->analyzed_seconds, 0);
    }
}

TEST(RespirationEntry, AccelerometerBreathingAtFifteenPerMinute) {
    // 60 s at 25 Hz is 1500 samples, and 0.25 Hz breathing is 15 cycles per minute.
    const auto acc = acc_stream(60, 0.25, 20);
    const Result res(analyze(acc, {}));
    ASSERT_EQ(res.call.status, HRV_CORE_OK);
    EXPECT_EQ(res->method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    EXPECT_EQ(res->selected_axis, 2);
    // 1500 samples: 2048-point transform at 25 Hz, one bin is 0.73 cycles per minute.
    EXPECT_NEAR(res->rate_cpm, 15, 60 * 25.0 / 2048);
    // The per-minute rate is exactly 60 times the per-second rate.
    EXPECT_DOUBLE_EQ(res->rate_cpm, 60 * res->rate_hz);
    EXPECT_NEAR(res->temporal_rate_cpm, 15, 0.3);
    EXPECT_NEAR(res->spectral_temporal_delta_cpm, std::fabs(res->rate_cpm - res->temporal_rate_cpm), 1e-12);
    EXPECT_EQ(res->slow_breathing_bias, 0);
    // A 20-count sine has a peak-to-peak near 40, inside the accelerometer's 8…150 range.
    EXPECT_GT(res->amplitude, 8);
    EXPECT_LT(res->amplitude, 150);
    ASSERT_EQ(res->waveform_count, 1500u);
    EXPECT_EQ(res->waveform_time_seconds[0], 0);
    // Times are relative to the first sample, not to t0 at 2000 s: 1499/25 = 59.96.
    EXPECT_NEAR(res->waveform_time_seconds[1499], 59.96, 1e-9);
    // analyzed_seconds is the count over the rate, 1500/25 = 60, not last minus first (59.96).
    EXPECT_DOUBLE_EQ(res->analyzed_seconds, 60);
    EXPECT_EQ(res->truncated, 0);
    EXPECT_GT(res->peak_power, 0);
    // The band power includes the peak, so prominence is the peak's share, below 1.
    EXPECT_GT(res->band_power, res->peak_power);
    EXPECT_NEAR(res->peak_prominence, res->peak_power / res->band_power, 1e-12);
    EXPECT_GT(res->snr_db, 10);
    EXPECT_EQ(res->apnea_detected, 0);
}

TEST(RespirationEntry, EcgDerivedBreathingAtTwelvePerMinute) {
    // Beats are 0.8 s apart, and a 0.2 Hz height modulation of ±200 µV gives 12 cycles per minute.
    const auto ecg = ecg_stream(90, 0.2, 200);
    const Result res(analyze({}, ecg));
    ASSERT_EQ(res.call.status, HRV_CORE_OK);
    EXPECT_EQ(res->method, HRV_CORE_RESPIRATION_EDR);
    EXPECT_EQ(res->selected_axis, -1);
    // About 890 grid points at 10 Hz: 1024-point transform, one bin is 0.59 cycles per minute.
    EXPECT_NEAR(res->rate_cpm, 12, 60 * 10.0 / 1024);
    EXPECT_NEAR(res->temporal_rate_cpm, 12, 0.5);
    EXPECT_GT(res->amplitude, 20);
    ASSERT_GT(res->waveform_count, 850u);
    EXPECT_DOUBLE_EQ(res->analyzed_seconds, static_cast<double>(res->waveform_count) / 10);
    // The grid starts at the first accepted beat (sample 50) and steps by 0.1 s.
    EXPECT_NEAR(res->waveform_time_seconds[0], 50.0 / 130, 1e-6);
    // At 10 Hz, ten grid steps are 1.0 s.
    EXPECT_NEAR(res->waveform_time_seconds[10] - res->waveform_time_seconds[0], 1.0, 1e-9);
    EXPECT_EQ(res->slow_breathing_bias, 0);
}

TEST(RespirationEntry, StrongChestMovementDefersToTheEcg) {
    // Accelerometer peak-to-peak near 400 is outside 8…150, so a usable ECG is preferred;
    // a deep breath in the accelerometer still reports its sigh.
    auto acc = acc_stream(90, 0.25, 200);
    // Forty samples from 40 s on get +1500 on z, a 1.6 s surge.
    for (std::size_t i = 1000; i < 1040; ++i)
        acc[i].z = static_cast<int16_t>(acc[i].z + 1500);
    const Result res(analyze(acc, ecg_stream(90, 0.2, 200)));
    ASSERT_EQ(res.call.status, HRV_CORE_OK);
    EXPECT_EQ(res->method, HRV_CORE_RESPIRATION_EDR);
    EXPECT_EQ(res->selected_axis, -1);
    EXPECT_NEAR(res->rate_cpm, 12, 60 * 10.0 / 1024);
    EXPECT_EQ(res->sigh_detected, 1);
}

// After release the record reads all zero. A second release, a release of nullptr and a release of
// an already-zeroed record must each simply return and leave zeros.
TEST(RespirationEntry, ReleaseZeroFillsAndIsRepeatable) {
    Call c = analyze(acc_stream(30, 0.25, 20), {});
    ASSERT_EQ(c.status, HRV_CORE_OK);
    ASSERT_NE(c.r.waveform_values, nullptr);
    hrv_core_respiration_free(&c.r);
    EXPECT_TRUE(is_zero_filled(&c.r, sizeof c.r));
    hrv_core_respiration_free(&c.r);
    EXPECT_TRUE(is_zero_filled(&c.r, sizeof c.r));
    hrv_core_respiration_free(nullptr);
    hrv_core_respiration_result zeroed{};
    hrv_core_respiration_free(&zeroed);
    EXPECT_TRUE(is_zero_filled(&zeroed, sizeof zeroed));
}

// --- Window ------------------------------------------------------------------------------------

TEST(RespirationWindow, TrailingWindowBounds) {
    // The accelerometer stream is 3001 samples and the ECG stream is 13001, both starting at clock
    // 0.
    const auto acc120 = acc_stream(120.04, 0.25, 20, 0); // last sample at 120 s
    const auto ecg100 = ecg_stream(100.01, 0.2, 200, 0); // last sample at 100 s
    std::vector<hrv_core_acc_sample> acc_top(2);
    // Two samples 5 s apart at the very top of the 64-bit nanosecond clock.
    acc_top[0].timestamp_ns = UINT64_MAX - 5 * kSecond;
    acc_top[1].timestamp_ns = UINT64_MAX;
    const uint64_t ecg_end = ecg100.back().timestamp_ns;
    ASSERT_NEAR(static_cast<double>(ecg_end), 100e9, 1e7);
    struct Case {
        const char *why;
        const std::vector<hrv_core_acc_sample> *acc;
        const std::vector<hrv_core_ecg_sample> *ecg;
        double duration;
        uint64_t start, end;
    };
    const std::vector<hrv_core_acc_sample> no_acc;
    const std::vector<hrv_core_ecg_sample> no_ecg;
    // The expected window ends at the earlier stream end and starts duration seconds before it,
    // clamped to 0. A zero, negative or NaN duration, or no samples, gives the full 0…UINT64_MAX
    // range. The huge near-the-top case expects start 0 instead of a wrapped start.
    const Case cases[] = {
        {"ends at the earlier stream end", &acc120, &ecg100, 60, ecg_end - 60 * kSecond, ecg_end},
        {"accelerometer alone", &acc120, &no_ecg, 60, 60 * kSecond, 120 * kSecond},
        {"longer than the recording", &acc120, &ecg100, 500, 0, ecg_end},
        {"huge", &acc120, &ecg100, 1e300, 0, ecg_end},
        {"infinite", &acc120, &ecg100, kInf, 0, ecg_end},
        {"near the top of the clock", &acc_top, &no_ecg, 1, UINT64_MAX - kSecond, UINT64_MAX},
        {"huge near the top of the clock", &acc_top, &no_ecg, 1e300, 0, UINT64_MAX},
        {"zero means everything", &acc120, &ecg100, 0, 0, UINT64_MAX},
        {"negative", &acc120, &ecg100, -5, 0, UINT64_MAX},
        {"NaN", &acc120, &ecg100, kNaN, 0, UINT64_MAX},
        {"no samples", &no_acc, &no_ecg, 60, 0, UINT64_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const hrv::SampleWindow w =
            hrv::respiration_window(c.acc->data(), c.acc->size(), c.ecg->data(), c.ecg->size(), c.duration);
        EXPECT_EQ(w.start, c.start);
        EXPECT_EQ(w.end, c.end);
    }
}

TEST(RespirationWindow, AnalysisKeepsOnlyTheWindow) {
    // Accelerometer to 120 s, ECG to 100 s: a 60 s window is 40…100 s, 1501 accelerometer samples.
    const auto acc = acc_stream(120.04, 0.25, 20, 0);
    const auto ecg = ecg_stream(100.01, 0.2, 200, 0);
    // The window 40…100 s keeps samples 1000 through 2500, which is 1501, so the last relative
    // time is 60 and the analyzed length is 1501/25 = 60.04.
    const Result res(analyze(acc, ecg, 60));
    ASSERT_EQ(res.call.status, HRV_CORE_OK);
    ASSERT_EQ(res->method, HRV_CORE_RESPIRATION_ACCELEROMETER);
    ASSERT_EQ(res->waveform_count, 1501u);
    EXPECT_NEAR(res->waveform_time_seconds[1500], 60, 1e-9);
    EXPECT_DOUBLE_EQ(res->analyzed_seconds, 1501.0 / 25);
    // A window beyond any clock keeps every sample instead of wrapping its start.
    for (double duration : {1e300, kInf, kNaN}) {
        const Result all(analyze(acc, {}, duration));
        EXPECT_EQ(all->waveform_count, acc.size()) << duration;
    }
}

TEST(RespirationEntry, TimestampsGoingBackwards) {
    // Every 40th sample stamped 2 s early, one stamped 0, some repeated: the analysis still runs,
    // times never run backwards and stay within the recording.
    auto acc = acc_stream(60, 0.25, 20);
    // Samples 5, 45, 85 and onward are moved 2 s earlier than their neighbours.
    for (std::size_t i = 5; i < acc.size(); i += 40)
        acc[i].timestamp_ns -= 2 * kSecond;
    acc[300].timestamp_ns = 0;
    // Samples 600…699 all share sample 599's stamp.
    for (std::size_t i = 600; i < 700; ++i)
        acc[i].timestamp_ns = acc[599].timestamp_ns;
    auto ecg = ecg_stream(60, 0.2, 200);
    // Every 33rd ECG sample from 7 on is stamped half a second before its predecessor.
    for (std::size_t i = 7; i < ecg.size(); i += 33)
        ecg[i].timestamp_ns = ecg[i - 1].timestamp_ns - kSecond / 2;
    // Sample 362 is the fourth beat's peak.
    ecg[104 * 3 + 50].timestamp_ns = 0; // an R-wave peak
    // Each disorder runs with the whole recording and a 30 s window, with and without the
    // accelerometer.
    for (const double duration : {0.0, 30.0}) {
        for (bool with_acc : {true, false}) {
            SCOPED_TRACE(std::to_string(duration) + (with_acc ? " accelerometer" : " ECG"));
            const Result res(analyze(with_acc ? acc : std::vector<hrv_core_acc_sample>{}, ecg, duration));
            ASSERT_EQ(res.call.status, HRV_CORE_OK);
            EXPECT_EQ(res->method, with_acc ? HRV_CORE_RESPIRATION_ACCELEROMETER : HRV_CORE_RESPIRATION_EDR);
            for (uint64_t i = 0; i < res->waveform_count; ++i) {
                ASSERT_GE(res->waveform_time_seconds[i], 0) << i;
                ASSERT_LE(res->waveform_time_seconds[i], 60) << i;
                if (i > 0) {
                    ASSERT_GE(res->waveform_time_seconds[i], res->waveform_time_seconds[i - 1]) << i;
                }
            }
        }
    }
}

// --- Source choice and rates -------------------------------------------------------------------

hrv::Vec<double> sine(std::size_t n, double hz, double fs, double amplitude = 1) {
    hrv::Vec<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / fs);
    return v;
}

// Times i/fs starting at 0, matching sine's sampling.
hrv::Vec<double> grid(std::size_t n, double fs) {
    hrv::Vec<double> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<double>(i) / fs;
    return t;
}

TEST(RespirationChoice, MethodTable) {
    struct Case {
        const char *why;
        bool acc_ok;
        double acc_amplitude;
        bool ecg_ok;
        double ecg_amplitude;
        int32_t method;
        double amplitude;
    };
    // The expected choice: a usable accelerometer strictly inside 8…150 wins. Otherwise a usable
    // ECG with amplitude above 20 wins, then any usable accelerometer, then any usable ECG, else
    // NONE. The reported amplitude is always the chosen source's.
    const Case cases[] = {
        {"accelerometer too strong, ECG usable", true, 200, true, 30, HRV_CORE_RESPIRATION_EDR, 30},
        {"weak accelerometer, no ECG", true, 5, false, 0, HRV_CORE_RESPIRATION_ACCELEROMETER, 5},
        {"accelerometer exactly 8", true, 8, true, 30, HRV_CORE_RESPIRATION_EDR, 30},
        {"accelerometer exactly 150", true, 150, true, 30, HRV_CORE_RESPIRATION_EDR, 30},
        {"accelerometer just inside", true, 8.5, true, 30, HRV_CORE_RESPIRATION_ACCELEROMETER, 8.5},
        {"accelerometer in range beats ECG", true, 149, true, 3000, HRV_CORE_RESPIRATION_ACCELEROMETER, 149},
        {"ECG exactly 20 is not preferred", true, 200, true, 20, HRV_CORE_RESPIRATION_ACCELEROMETER, 200},
        {"weak ECG alone", false, 50, true, 20, HRV_CORE_RESPIRATION_EDR, 20},
        {"nothing", false, 50, false, 50, HRV_CORE_RESPIRATION_NONE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        hrv::AccRespiration acc;
        acc.times = grid(250, 25);
        acc.values = sine(250, 0.25, 25);
        acc.amplitude = c.acc_amplitude;
        acc.apnea = true; // flags count only when the accelerometer succeeded
        acc.sigh = true;
        acc.selected_axis = 1;
        // The accelerometer rate comes from this 0.25 Hz peak (15 per minute). The ECG gets no
        // peak set, so its rate must come from its 600-point 10 Hz waveform, which the test checks
        // to one 1024-point bin.
        acc.peak.peak_frequency = 0.25;
        acc.peak.samples_used = 250;
        hrv::EcgRespiration ecg;
        ecg.times = grid(600, 10);
        ecg.values = sine(600, 0.2, 10);
        ecg.amplitude = c.ecg_amplitude;
        const hrv::RespirationOutcome o = hrv::combine_extractions(c.acc_ok, acc, c.ecg_ok, ecg);
        EXPECT_EQ(o.method, c.method);
        EXPECT_EQ(o.amplitude, c.amplitude);
        EXPECT_EQ(o.apnea, c.acc_ok);
        EXPECT_EQ(o.sigh, c.acc_ok);
        EXPECT_EQ(o.selected_axis, c.method == HRV_CORE_RESPIRATION_ACCELEROMETER ? 1 : -1);
        switch (c.method) {
        case HRV_CORE_RESPIRATION_ACCELEROMETER:
            EXPECT_EQ(o.values.size(), 250u);
            EXPECT_DOUBLE_EQ(o.rate_cpm, 15);
            // 250 points at 25 Hz is 10 s, and for the ECG 600 points at 10 Hz is 60 s.
            EXPECT_DOUBLE_EQ(o.analyzed_seconds, 10);
            break;
        case HRV_CORE_RESPIRATION_EDR:
            EXPECT_EQ(o.values.size(), 600u);
            EXPECT_NEAR(o.rate_cpm, 12, 60 * 10.0 / 1024);
            EXPECT_DOUBLE_EQ(o.analyzed_seconds, 60);
            break;
        default:
            EXPECT_TRUE(o.values.empty());
            EXPECT_EQ(o.spectral_temporal_delta_cpm, -1);
        }
    }
}

TEST(RespirationChoice, RatesAndSlowBreathing) {
    struct Case {
        const char *why;
        std::size_t points;
        double waveform_hz;
        double peak_hz;
        double rate_cpm, temporal_cpm, delta;
        bool slow;
    };
    // rate_cpm is 60 times peak_hz, e.g. 0.14 gives 8.4 and a delta of |8.4 - 15| = 6.6. Slow
    // breathing means a peak below 0.15 Hz, a zero peak included. A zero temporal rate gives delta
    // -1, and 31 points give no rates at all.
    const Case cases[] = {
        {"0.14 Hz is slow", 500, 0.25, 0.14, 8.4, 15, 6.6, true},
        {"0.15 Hz is not", 500, 0.25, 0.15, 9, 15, 6, false},
        {"no peak counts as slow", 500, 0.25, 0, 0, 15, 15, true},
        {"crossings 20 s apart give no temporal rate", 2500, 0.05, 0.25, 15, 0, -1, false},
        {"31 points: no rates at all", 31, 0.25, 0.25, 0, 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        hrv::AccRespiration acc;
        acc.times = grid(c.points, 25);
        // The ±30 sine is the waveform whose zero crossings give the temporal rate, independent of
        // the peak frequency.
        acc.values = sine(c.points, c.waveform_hz, 25, 30);
        acc.amplitude = 60;
        acc.selected_axis = 0;
        acc.peak.peak_frequency = c.peak_hz;
        hrv::EcgRespiration ecg;
        const hrv::RespirationOutcome o = hrv::combine_extractions(true, acc, false, ecg);
        EXPECT_EQ(o.method, HRV_CORE_RESPIRATION_ACCELEROMETER);
        EXPECT_EQ(o.values.size(), c.points);
        EXPECT_NEAR(o.rate_cpm, c.rate_cpm, 1e-12);
        EXPECT_NEAR(o.temporal_rate_cpm, c.temporal_cpm, 1e-6);
        EXPECT_NEAR(o.spectral_temporal_delta_cpm, c.delta, 1e-6);
        EXPECT_EQ(o.slow_breathing_bias, c.slow);
    }
}

TEST(RespirationChoice, ZeroCrossingRate) {
    // Builds a 10 Hz sine of the given length, optionally adding ±ripple with sign alternating
    // every sample to test the crossing hysteresis.
    auto rate = [](double hz, double seconds, double ripple = 0) {
        const std::size_t n = static_cast<std::size_t>(seconds * 10);
        hrv::Vec<double> t = grid(n, 10), x = sine(n, hz, 10);
        for (std::size_t i = 0; i < n; ++i)
            x[i] += ripple * (i % 2 == 0 ? 1 : -1);
        return hrv::zero_crossing_rate_cpm(t.data(), x.data(), n);
    };
    EXPECT_NEAR(rate(0.25, 60), 15, 1e-6);       // crossings 4 s apart
    EXPECT_NEAR(rate(0.5, 60), 30, 1e-6);        // 2 s apart
    // Together with the 0.5 and 0.1 Hz cases, accepted crossing spacings run from 2 s (30 per
    // minute) to 10 s (6 per minute).
    EXPECT_EQ(rate(0.6, 60), 0);                 // 1.67 s apart: too fast to be breathing
    EXPECT_EQ(rate(0.05, 100), 0);               // 20 s apart: too slow
    EXPECT_NEAR(rate(0.1, 60), 6, 1e-6);         // 10 s apart
    EXPECT_NEAR(rate(0.25, 60, 0.05), 15, 0.05); // ripple below the hysteresis adds no crossing
    const hrv::Vec<double> flat(100, 3.0), t = grid(100, 10);
    // A constant signal never crosses, so the rate is 0.
    EXPECT_EQ(hrv::zero_crossing_rate_cpm(t.data(), flat.data(), 100), 0);
}

// --- A real chest-strap ECG --------------------------------------------------------------------

TEST(RespirationRecording, ChestStrapEcg) {
    const auto recorded = rythmora::testsupport::readRecordingEcg("polar_h10_detectPVC_ecg_130hz.csv");
    // The test skips rather than fails when the recording file cannot be read.
    if (recorded.empty()) GTEST_SKIP() << "recording not available";
    std::vector<hrv_core_ecg_sample> ecg;
    for (const auto &sample : recorded)
        ecg.push_back({static_cast<uint64_t>(std::llround(sample.seconds * 1e9)),
                       static_cast<int32_t>(std::lround(sample.millivolts * 1000))});
    ASSERT_GT(ecg.size(), 70000u);
    // total is the recording's span in seconds, from first to last stamp.
    const double total = static_cast<double>(ecg.back().timestamp_ns - ecg.front().timestamp_ns) * 1e-9;

    const Result all(analyze({}, ecg));
    ASSERT_EQ(all.call.status, HRV_CORE_OK);
    EXPECT_EQ(all->method, HRV_CORE_RESPIRATION_EDR);
    // No reference rate exists for this recording (its frequent ectopic beats also modulate the
    // R-wave height), so only the shape of the result is checked: the grid covers nearly the
    // whole ten minutes at 10 Hz and the rate lies in the breathing band.
    EXPECT_GE(all->rate_cpm, 3.6);
    EXPECT_LE(all->rate_cpm, 30);
    EXPECT_NEAR(all->analyzed_seconds, static_cast<double>(all->waveform_count) / 10, 1e-9);
    // The grid must cover all but the last 5 s at 10 Hz and hold at most one point per 0.1 s plus
    // one.
    EXPECT_GT(all->waveform_count, static_cast<uint64_t>((total - 5) * 10));
    EXPECT_LE(all->waveform_count, static_cast<uint64_t>(total * 10) + 1);

    const Result minute(analyze({}, ecg, 60));
    ASSERT_EQ(minute.call.status, HRV_CORE_OK);
    EXPECT_EQ(minute->method, HRV_CORE_RESPIRATION_EDR);
    // With a 60 s window the last relative time is at most 60, and over 550 points means more than
    // 55 s of grid.
    EXPECT_LE(minute->waveform_time_seconds[minute->waveform_count - 1], 60);
    EXPECT_GT(minute->waveform_count, 550u);
}

} // namespace
