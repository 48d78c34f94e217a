/*
 * Decodes raw strap characteristic values: a heart-rate measurement into bpm and R-R intervals, a
 * measurement-data frame into timestamped ECG or accelerometer samples, and a battery value into a
 * level. Each function reads only within the span's size; a value too short for its header yields
 * an empty result.
 */
#include "acquisition/strap_protocol.h"

#include <limits>

namespace rythmora::strap {

namespace {

// Flag bits of the first byte of a standard Bluetooth Heart Rate Measurement value.
constexpr std::uint8_t hrFlag16BitRate = 0x01;
constexpr std::uint8_t hrFlagEnergyExpended = 0x08;
constexpr std::uint8_t hrFlagRRPresent = 0x10;

constexpr std::uint8_t pmdTypeEcg = 0;
constexpr std::uint8_t pmdTypeAcc = 2;
constexpr std::size_t pmdHeaderSize = 10;
constexpr std::uint8_t pmdFrameTypeCompressed = 0x80;
constexpr std::size_t ecgSampleSize = 3;
constexpr std::size_t accSampleSize = 6;
// 130 ECG samples per second, so consecutive samples are about 7,692,307.7 ns apart.
constexpr double ecgPeriodNs = 1e9 / 130.0;
constexpr std::uint64_t accPeriodNs = 40'000'000; // 1/25 s

std::uint16_t u16le(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::int16_t s16le(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(u16le(bytes, at));
}

std::uint64_t u64le(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k)
        value |= static_cast<std::uint64_t>(bytes[at + k]) << (8 * k);
    return value;
}

std::int32_t s24le(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint32_t raw =
        bytes[at] | (bytes[at + 1] << 8) | (static_cast<std::uint32_t>(bytes[at + 2]) << 16);
    // Bit 23 is the sign: extend it over the top byte.
    return static_cast<std::int32_t>((raw & 0x800000u) ? (raw | 0xFF000000u) : raw);
}

// Keeps a sample timestamp from wrapping round to a small value near zero.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// i × 10^9/130 in double precision, truncated toward zero. The product is finite and far below
// 2^64 for any frame that fits in memory, but the conversion is guarded all the same.
std::uint64_t ecgOffsetNs(std::size_t index) {
    const double offset = static_cast<double>(index) * ecgPeriodNs;
    // Converting a double at or above 2^64 (about 1.845e19) to uint64 is undefined; NaN also fails
    // this test.
    if (!(offset < 1.8e19)) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(offset);
}

} // namespace

// Example: bytes 0x10, 72, 0x00, 0x04 give bpm 72 and one interval of 1024/1024 × 1000 = 1000 ms.
// A trailing odd byte is ignored.
HeartRateMeasurement parseHeartRateMeasurement(std::span<const std::uint8_t> value) {
    HeartRateMeasurement result;
    if (value.empty()) return result;
    const std::uint8_t flags = value[0];
    std::size_t at = 0;
    int bpm = 0;
    if (flags & hrFlag16BitRate) {
        if (value.size() < 3) return result;
        bpm = u16le(value, 1);
        at = 3;
    } else {
        if (value.size() < 2) return result;
        bpm = value[1];
        at = 2;
    }
    result.bpm = bpm;
    if (flags & hrFlagEnergyExpended) at += 2;
    if (!(flags & hrFlagRRPresent)) return result;
    // The guard is needed because at can pass the end, for instance when the energy flag is set on
    // a three-byte value; size − at would then wrap round.
    if (at < value.size()) result.intervalsMs.reserve(static_cast<qsizetype>((value.size() - at) / 2));
    for (; at + 1 < value.size(); at += 2) {
        // 1/1024 s units; 1024 is exactly 1000.0 ms.
        result.intervalsMs.append(static_cast<double>(u16le(value, at)) / 1024.0 * 1000.0);
    }
    return result;
}

PmdSamples parsePMDData(std::span<const std::uint8_t> value) {
    PmdSamples result;
    if (value.size() < pmdHeaderSize) return result;
    const std::uint8_t type = value[0];
    const std::uint64_t timestamp = u64le(value, 1);
    // Compressed frames yield no samples, and so do types other than ECG and accelerometer.
    if (value[9] & pmdFrameTypeCompressed) return result;
    const std::size_t payload = value.size() - pmdHeaderSize;

    if (type == pmdTypeEcg) {
        // A partial sample at the end is dropped. Example: a 10-byte payload gives 3 ECG samples
        // and 1 unused byte.
        const std::size_t count = payload / ecgSampleSize;
        result.ecgSamples.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) {
            result.ecgSamples.append(EcgSample{saturatingAdd(timestamp, ecgOffsetNs(i)),
                                               s24le(value, pmdHeaderSize + i * ecgSampleSize)});
        }
    } else if (type == pmdTypeAcc) {
        const std::size_t count = payload / accSampleSize;
        result.accSamples.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = pmdHeaderSize + i * accSampleSize;
            result.accSamples.append(
                AccSample{saturatingAdd(timestamp, static_cast<std::uint64_t>(i) * accPeriodNs),
                          s16le(value, at), s16le(value, at + 2), s16le(value, at + 4)});
        }
    }
    return result;
}

std::optional<int> batteryLevelFromValue(std::span<const std::uint8_t> value) {
    if (value.empty()) return std::nullopt;
    // The first byte is taken as the level with no clamping, so values above 100 pass through
    // unchanged.
    return static_cast<int>(value[0]);
}

} // namespace rythmora::strap
