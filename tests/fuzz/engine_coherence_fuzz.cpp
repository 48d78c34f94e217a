// Fuzzes hrv_core_respiration_coherence. The input bytes choose the clock, rates, window and sizes
// of a strap recording and then perturb it sample by sample: clocks that stall or jump back,
// intervals that are zero, negative or not numbers, extreme rates and durations. Every call must
// give status 0 or 1, a result within its ranges, and a clean release.
#include "engine_sanitizer_options.h"
#include "hrv_core.h"
#include "input_array.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The sample loops run thousands of times per input; traced, their comparisons cost more than
// the engine's work and guide nothing the engine's own coverage does not.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

struct Reader {
    const uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(u8()) << (8 * i);
        return v;
    }
    double raw_double() {
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // The perturbation stream cycles through the remaining bytes.
    std::size_t tail_start = 0;
    NO_COVERAGE uint8_t cyclic(std::size_t i) const {
        const std::size_t n = size - tail_start;
        return n == 0 ? 0 : data[tail_start + i % n];
    }
};

double pick(uint8_t selector, Reader &r, const double (&choices)[8]) {
    const uint8_t k = selector & 7;
    return k == 7 ? r.raw_double() : choices[k];
}

// Some bytes stall or rewind the clock, wrapping round when the origin is near either end of the
// unsigned range.
NO_COVERAGE void advance(uint64_t &clock, uint64_t step, uint8_t b) {
    if (b == 0xFF)
        clock -= 20 * step;
    else if (b != 0xFE)
        clock += step;
}

// The chest's breathing at each accelerometer sample depends on the breathing byte alone; its sines
// are kept per byte rather than evaluated again for every input.
NO_COVERAGE const double *chest_wave(uint8_t breath_byte, double breath_hz, std::size_t count) {
    static std::vector<double> waves[256];
    std::vector<double> &wave = waves[breath_byte];
    for (std::size_t i = wave.size(); i < count; ++i) {
        const double t = static_cast<double>(i) * 0.04;
        wave.push_back(std::sin(2 * M_PI * breath_hz * t));
    }
    return wave.data();
}

// Clocks: 40 ms (accelerometer) and ~7.7 ms (ECG) steps.
NO_COVERAGE void fill_samples(const Reader &r, uint64_t origin, uint8_t breath_byte, double breath_hz,
                              double chest, double swing, hrv_core_acc_sample *acc, std::size_t acc_count,
                              hrv_core_ecg_sample *ecg, std::size_t ecg_count, std::vector<double> &rr) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double *wave = chest_wave(breath_byte, breath_hz, acc_count);
    uint64_t clock = origin;
    for (std::size_t i = 0; i < acc_count; ++i) {
        const uint8_t b = r.cyclic(i);
        acc[i].timestamp_ns = clock;
        acc[i].x = static_cast<int16_t>(b % 7);
        acc[i].y = static_cast<int16_t>(-200 + b % 5);
        acc[i].z = static_cast<int16_t>(1000 + std::lround(chest * wave[i]) + b % 3);
        advance(clock, 40000000ull, b);
    }
    clock = origin;
    for (std::size_t i = 0; i < ecg_count; ++i) {
        const uint8_t b = r.cyclic(i + 7);
        const double t = static_cast<double>(i) / 130;
        ecg[i].timestamp_ns = clock;
        // An R wave every 117 samples whose height follows the breathing.
        const double height = i % 117 == 0 ? 1000 + 4 * swing * std::sin(2 * M_PI * breath_hz * t) : 0;
        ecg[i].microvolts = static_cast<int32_t>(std::lround(height)) + (b % 21) - 10;
        advance(clock, 7692308ull, b);
    }
    double beat = 0;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        const uint8_t b = r.cyclic(i + 13);
        double v = 900 + swing * std::sin(2 * M_PI * breath_hz * (beat + 0.45)) + (b % 17);
        if (b == 0xFD) v = 0;
        if (b == 0xFC) v = -700;
        if (b == 0xFB) v = nan;
        if (b == 0xFA) v = inf;
        if (b == 0xF9) v = 1e300;
        rr[i] = v;
        if (std::isfinite(v) && v > 0 && v < 1e4) beat += v / 1000;
    }
}

void check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    Reader r{data, size};
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double rates[8] = {4, 4, 4, 25, 1, 0.05, nan, 0};
    const double durations[8] = {0, 0, 300, 60, 30, nan, inf, -1};
    const double shifts[8] = {0, 0, 0.3, -2, 5, nan, inf, 1e7};

    const uint8_t selectors = r.u8();
    const double fs = pick(selectors, r, rates);
    const double duration = pick(static_cast<uint8_t>(selectors >> 3), r, durations);
    const uint8_t more = r.u8();
    const double shift = pick(more, r, shifts);
    const bool raw_origin = (more & 0x80) != 0;
    const uint64_t origin = raw_origin ? r.u64() : 750000000ull * 1000000000ull;

    const std::size_t acc_count = r.u16() % 9000;
    const std::size_t ecg_count = r.u16() % 9000;
    const std::size_t rr_count = r.u16() % 1200;
    const uint8_t breath_byte = r.u8();
    const double breath_hz = 0.02 + breath_byte / 255.0 * 0.6;
    const double chest = r.u8();
    const double swing = r.u8();
    r.tail_start = r.at;

    static InputArray<hrv_core_acc_sample> acc;
    static InputArray<hrv_core_ecg_sample> ecg;
    std::vector<double> rr(rr_count);
    fill_samples(r, origin, breath_byte, breath_hz, chest, swing, acc.resize(acc_count), acc_count,
                 ecg.resize(ecg_count), ecg_count, rr);

    hrv_core_coherence_input in{};
    in.acc_samples = acc.data();
    in.acc_count = acc_count;
    in.ecg_samples = ecg.data();
    in.ecg_count = ecg_count;
    in.rr_ms = rr.empty() ? nullptr : rr.data();
    in.rr_count = rr_count;
    in.start_seconds = (std::isfinite(shift) ? static_cast<double>(origin) * 1e-9 : 0) + shift;
    in.sample_rate_hz = fs;
    in.duration_seconds = duration;

    hrv_core_coherence_result result;
    std::memset(&result, 0x5A, sizeof result);
    const hrv_core_status status = hrv_core_respiration_coherence(&in, &result);
    if (!(fs > 0)) {
        check(status == HRV_CORE_INVALID_ARGUMENT);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&result);
        for (std::size_t i = 0; i < sizeof result; ++i)
            check(bytes[i] == 0x5A);
        return 0;
    }
    check(status == HRV_CORE_OK);
    check(result.method >= 0 && result.method <= 2);
    check(result.is_degraded == 0 || result.is_degraded == 1);
    check(result.has_coherence == 0 || result.has_coherence == 1);
    check(result.segment_count >= 0);
    check((result.bin_count > 0) == (result.frequencies_hz != nullptr));
    check((result.bin_count > 0) == (result.rr_psd != nullptr && result.resp_psd != nullptr));
    check((result.has_coherence == 1) == (result.coherence != nullptr));
    check(!result.has_coherence || !result.is_degraded);
    for (uint64_t j = 0; j < result.bin_count; ++j) {
        if (result.coherence) check(result.coherence[j] >= 0 && result.coherence[j] <= 1);
        check(j == 0 || result.frequencies_hz[j] > result.frequencies_hz[j - 1]);
    }
    check(result.coherence_lf_max >= 0 && result.coherence_lf_max <= 1);
    check(result.resp_lf_ratio >= 0 && !(result.resp_lf_ratio > 1 + 1e-9));
    hrv_core_respiration_coherence_free(&result);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&result);
    for (std::size_t i = 0; i < sizeof result; ++i)
        check(bytes[i] == 0);
    return 0;
}
