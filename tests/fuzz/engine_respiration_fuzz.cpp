// Feeds hrv_core_respiration_analyze what a strap could send over a recording: accelerometer axes
// and ECG samples anywhere in their int16 and 24-bit ranges, stuck at either end or swinging from
// one to the other, with clocks that stall, jump or wrap and windows of any length; and asks the
// built-in normal ranges of any subject. Every call must answer status 0 with a result that keeps
// its documented rules, and release to zero.
//
// Input layout: byte 0 selects the shape of each stream and the window, bytes 1-2 the sample
// counts, byte 3 the breathing frequency and bytes 4-5 the subject; the rest, cycled, perturbs
// the samples one by one.
#include "engine_sanitizer_options.h"
#include "hrv_core.h"
#include "input_array.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The failing line is printed: the targets are built without line tables in their stacks.
void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

bool zero_filled(const void *record, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

constexpr int32_t kEcgMax = (1 << 23) - 1;
constexpr int32_t kEcgMin = -(1 << 23);

int16_t clamp16(double v) {
    return static_cast<int16_t>(std::lround(std::fmin(std::fmax(v, INT16_MIN), INT16_MAX)));
}

// The sample loops run thousands of times per input; traced, their comparisons cost more than
// the engine's work and guide nothing the engine's own coverage does not.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

struct Shape {
    const uint8_t *tail; // the perturbations, cycled through
    std::size_t tail_size;
    double breath_hz, acc_amplitude, ecg_amplitude;
    uint64_t origin;
    NO_COVERAGE uint8_t perturb(std::size_t i) const { return tail_size ? tail[i % tail_size] : 0; }
};

NO_COVERAGE void fill_samples(const Shape &s, hrv_core_acc_sample *acc, std::size_t acc_count,
                              hrv_core_ecg_sample *ecg, std::size_t ecg_count) {
    uint64_t clock = s.origin;
    for (std::size_t i = 0; i < acc_count; ++i) {
        const uint8_t b = s.perturb(i);
        const double t = static_cast<double>(i) / 25;
        const double breath = s.acc_amplitude * std::sin(2 * M_PI * s.breath_hz * t);
        acc[i].timestamp_ns = clock;
        acc[i].x = clamp16(b == 0xF0 ? INT16_MIN : b == 0xF1 ? INT16_MAX : (b % 9) - 4.0);
        acc[i].y = clamp16(-200 + breath * 0.3);
        acc[i].z = clamp16(1000 + breath);
        if (b == 0xF2) clock -= 400'000'000; // the clock steps back
        if (b != 0xF3) clock += 40'000'000;  // or stands still
    }
    clock = s.origin;
    for (std::size_t i = 0; i < ecg_count; ++i) {
        const uint8_t b = s.perturb(i + 3);
        const double t = static_cast<double>(i) / 130;
        const double height =
            i % 117 == 0 ? s.ecg_amplitude * (1 + 0.2 * std::sin(2 * M_PI * s.breath_hz * t)) : 0;
        int64_t v = std::llround(std::fmin(height, kEcgMax)) + (b % 41) - 20;
        if (b == 0xE0) v = kEcgMin;
        if (b == 0xE1) v = kEcgMax;
        ecg[i].timestamp_ns = clock;
        ecg[i].microvolts = static_cast<int32_t>(v);
        if (b == 0xE2) clock -= 100'000'000;
        if (b != 0xE3) clock += 7'692'308;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 6) return 0;
    const uint8_t shape = data[0];
    const std::size_t acc_count = static_cast<std::size_t>(data[1]) * 12; // up to 2 min at 25 Hz
    const std::size_t ecg_count = static_cast<std::size_t>(data[2]) * 40; // up to 78 s at 130 Hz
    const double breath_hz = 0.05 + data[3] / 255.0 * 0.6;
    const hrv_core_demographics subject{static_cast<int8_t>(data[4]), data[5], data[5] & 1};

    // The amplitude of each stream: small, large, or the far end of its range.
    const double acc_amplitudes[4] = {5, 200, 20000, 40000};
    const double ecg_amplitudes[4] = {30, 1000, 4e6, 1e7};
    const double acc_amplitude = acc_amplitudes[shape & 3];
    const double ecg_amplitude = ecg_amplitudes[(shape >> 2) & 3];
    const double windows[4] = {0, 60, 12.5, -1};
    const double window = windows[(shape >> 4) & 3];
    const bool wrap = shape & 0x40; // the clock starts just short of its end
    const uint64_t origin =
        wrap ? std::numeric_limits<uint64_t>::max() - 30'000'000'000ull : 5'000'000'000ull;

    static InputArray<hrv_core_acc_sample> acc;
    static InputArray<hrv_core_ecg_sample> ecg;
    const Shape sh{data + 6, size - 6, breath_hz, acc_amplitude, ecg_amplitude, origin};
    fill_samples(sh, acc.resize(acc_count), acc_count, ecg.resize(ecg_count), ecg_count);

    hrv_core_respiration_input in{acc.data(), acc_count, ecg.data(), ecg_count, window};
    hrv_core_respiration_result r;
    std::memset(&r, 0x5A, sizeof r);
    check(hrv_core_respiration_analyze(&in, &r) == HRV_CORE_OK);
    check(r.method >= HRV_CORE_RESPIRATION_NONE && r.method <= HRV_CORE_RESPIRATION_EDR);
    check((r.waveform_count > 0) == (r.waveform_values != nullptr));
    check((r.waveform_count > 0) == (r.waveform_time_seconds != nullptr));
    if (r.method == HRV_CORE_RESPIRATION_NONE) check(r.waveform_count == 0);
    if (r.method == HRV_CORE_RESPIRATION_ACCELEROMETER)
        check(r.selected_axis >= 0 && r.selected_axis <= 2);
    else
        check(r.selected_axis == -1);
    check(std::isfinite(r.rate_hz) && r.rate_hz >= 0);
    check(r.rate_cpm == 60 * r.rate_hz);
    // Without a waveform long enough for a spectrum the call stops before the rates and the bias.
    if (r.waveform_count >= 32)
        check(r.slow_breathing_bias == (r.rate_hz < 0.15 ? 1 : 0));
    else
        check(r.rate_hz == 0 && r.temporal_rate_cpm == 0 && r.slow_breathing_bias == 0);
    check(r.apnea_detected == 0 || r.apnea_detected == 1);
    check(r.sigh_detected == 0 || r.sigh_detected == 1);
    check(r.truncated == 0 || r.truncated == 1);
    check(r.analyzed_seconds >= 0);
    check(r.temporal_rate_cpm == 0 ||
          (r.temporal_rate_cpm >= 60.0 / 18 && r.temporal_rate_cpm <= 60.0 / 1.8));
    for (uint64_t i = 0; i < r.waveform_count; ++i)
        check(std::isfinite(r.waveform_time_seconds[i]) && std::isfinite(r.waveform_values[i]));
    hrv_core_respiration_free(&r);
    check(zero_filled(&r, sizeof r));

    // The built-in normal ranges of any subject, age bracket out of range included.
    double bounds[4][2];
    check(hrv_core_normative_bounds_for(subject, bounds[0], bounds[1], bounds[2], bounds[3]) == HRV_CORE_OK);
    for (const auto &pair : bounds)
        check(std::isfinite(pair[0]) && std::isfinite(pair[1]) && pair[0] >= 0 && pair[0] < pair[1]);
    return 0;
}
