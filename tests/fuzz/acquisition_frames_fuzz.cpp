// Strap notifications are bytes from a radio link: any value must decode without reading past its
// end, into exactly the samples its layout holds (a decoder that drops or invents any fails), with
// times that start at the frame's own and never go backwards.
//
// The layouts, read here on their own: Heart Rate Measurement — flags (bit 0 16-bit rate, bit 3
// energy expended, bit 4 intervals), the rate, two bytes of energy, then 1/1024 s intervals;
// measurement data — type (0 ECG, 2 accelerometer), 8-byte timestamp, frame type (bit 7 compressed,
// not taken), then 3-byte ECG or 3×2-byte accelerometer samples, little-endian and signed.
#include "acquisition/strap_protocol.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using namespace rythmora;

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

unsigned u16(const uint8_t *p) { return p[0] | (p[1] << 8); }
int s16(const uint8_t *p) { return static_cast<int16_t>(u16(p)); }
int s24(const uint8_t *p) {
    const int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return v >= (1 << 23) ? v - (1 << 24) : v;
}

void checkHeartRate(const uint8_t *data, size_t size) {
    const strap::HeartRateMeasurement hr = strap::parseHeartRateMeasurement(std::span(data, size));
    const bool wide = size > 0 && (data[0] & 1);
    const size_t rateEnd = wide ? 3 : 2;
    if (size < rateEnd) {
        check(hr.bpm == 0 && hr.intervalsMs.isEmpty());
        return;
    }
    check(hr.bpm == static_cast<int>(wide ? u16(data + 1) : data[1]));
    const size_t start = rateEnd + ((data[0] & 8) ? 2 : 0);
    const size_t expected = (data[0] & 0x10) && size > start ? (size - start) / 2 : 0;
    check(static_cast<size_t>(hr.intervalsMs.size()) == expected);
    for (size_t i = 0; i < expected; ++i) {
        const double ms = hr.intervalsMs[static_cast<qsizetype>(i)];
        // Whole 1/1024 s: exact in binary, so the comparison is exact too.
        check(ms == u16(data + start + 2 * i) * 1000.0 / 1024.0);
    }
}

void checkMeasurementData(const uint8_t *data, size_t size) {
    const strap::PmdSamples pmd = strap::parsePMDData(std::span(data, size));
    const bool framed = size >= 10 && !(data[9] & 0x80);
    const size_t payload = framed ? size - 10 : 0;
    uint64_t stamp = 0;
    for (int i = 8; i >= 1 && framed; --i)
        stamp = (stamp << 8) | data[i];
    const size_t ecg = framed && data[0] == 0 ? payload / 3 : 0;
    const size_t acc = framed && data[0] == 2 ? payload / 6 : 0;
    check(static_cast<size_t>(pmd.ecgSamples.size()) == ecg);
    check(static_cast<size_t>(pmd.accSamples.size()) == acc);
    for (size_t i = 0; i < ecg; ++i) {
        const EcgSample &s = pmd.ecgSamples[static_cast<qsizetype>(i)];
        check(s.microvolts == s24(data + 10 + 3 * i));
        check(i > 0 ? s.timestampNs >= pmd.ecgSamples[static_cast<qsizetype>(i - 1)].timestampNs
                    : s.timestampNs == stamp);
    }
    for (size_t i = 0; i < acc; ++i) {
        const AccSample &s = pmd.accSamples[static_cast<qsizetype>(i)];
        const uint8_t *p = data + 10 + 6 * i;
        check(s.x == s16(p) && s.y == s16(p + 2) && s.z == s16(p + 4));
        check(i > 0 ? s.timestampNs >= pmd.accSamples[static_cast<qsizetype>(i - 1)].timestampNs
                    : s.timestampNs == stamp);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    checkHeartRate(data, size);
    checkMeasurementData(data, size);
    const auto level = strap::batteryLevelFromValue(std::span(data, size));
    check(level.has_value() == (size > 0));
    if (level) check(*level == data[0]);
    return 0;
}
