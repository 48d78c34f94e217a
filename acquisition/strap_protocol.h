// What crosses the air between us and the chest strap: its GATT services and characteristics, the
// commands written to its measurement-data (PMD) control point, and the decoding of the values it
// notifies. Pure functions over bytes, so they run without any Bluetooth stack.
#pragma once

#include "model/respiration_metrics.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace rythmora::strap {

// 16-bit SIG numbers expanded on the Bluetooth base UUID 0000xxxx-0000-1000-8000-00805F9B34FB.
constexpr QUuid sigUuid(std::uint16_t shortId) {
    return QUuid(shortId, 0x0000, 0x1000, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB);
}

inline constexpr QUuid heartRateServiceUuid = sigUuid(0x180D);
inline constexpr QUuid heartRateMeasurementUuid = sigUuid(0x2A37);
inline constexpr QUuid bodySensorLocationUuid = sigUuid(0x2A38);
inline constexpr QUuid batteryServiceUuid = sigUuid(0x180F);
inline constexpr QUuid batteryLevelUuid = sigUuid(0x2A19);
inline constexpr QUuid pmdServiceUuid{0xFB005C80, 0x02E7, 0xF387, 0x1C, 0xAD, 0x8A,
                                      0xCD,       0x2D,   0x8D,   0xF0, 0xC8};
inline constexpr QUuid pmdControlPointUuid{0xFB005C81, 0x02E7, 0xF387, 0x1C, 0xAD, 0x8A,
                                           0xCD,       0x2D,   0x8D,   0xF0, 0xC8};
inline constexpr QUuid pmdDataUuid{0xFB005C82, 0x02E7, 0xF387, 0x1C, 0xAD, 0x8A,
                                   0xCD,       0x2D,   0x8D,   0xF0, 0xC8};

// Start accelerometer: 25 Hz, 16 bits per axis, range 2 G.
inline constexpr std::array<std::uint8_t, 14> pmdStartAccCommand{0x02, 0x02, 0x00, 0x01, 0x19, 0x00, 0x01,
                                                                 0x01, 0x10, 0x00, 0x02, 0x01, 0x02, 0x00};
// Start ECG: 130 Hz, 14 bits.
inline constexpr std::array<std::uint8_t, 10> pmdStartEcgCommand{0x02, 0x00, 0x00, 0x01, 0x82,
                                                                 0x00, 0x01, 0x01, 0x0E, 0x00};
// Stop ECG and stop accelerometer. A strap left streaming keeps doing so after we let go of it,
// until its battery runs out, so a disconnection we chose sends these first.
inline constexpr std::array<std::uint8_t, 2> pmdStopEcgCommand{0x03, 0x00};
inline constexpr std::array<std::uint8_t, 2> pmdStopAccCommand{0x03, 0x02};

template <std::size_t N> QByteArray toByteArray(const std::array<std::uint8_t, N> &bytes) {
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(N));
}

inline std::span<const std::uint8_t> bytesOf(const QByteArray &value) {
    return {reinterpret_cast<const std::uint8_t *>(value.constData()),
            static_cast<std::size_t>(value.size())};
}

// GATT characteristic property bit "write" (with response).
inline constexpr std::uint8_t characteristicPropertyWrite = 0x08;

// The control point is written with response when it offers plain writes, else without.
constexpr bool pmdWriteWithResponse(std::uint8_t characteristicProperties) {
    return (characteristicProperties & characteristicPropertyWrite) != 0;
}

struct HeartRateMeasurement {
    int bpm = 0;
    QList<double> intervalsMs; // in arrival order; 0 is kept, nothing is filtered here

    bool operator==(const HeartRateMeasurement &) const = default;
};

struct PmdSamples {
    QList<AccSample> accSamples;
    QList<EcgSample> ecgSamples; // at most one of the two lists is non-empty

    bool operator==(const PmdSamples &) const = default;
};

// The standard Heart Rate Measurement value. Never fails: a value too short gives 0 bpm and no
// interval; a trailing odd byte is dropped.
HeartRateMeasurement parseHeartRateMeasurement(std::span<const std::uint8_t> value);
inline HeartRateMeasurement parseHeartRateMeasurement(const QByteArray &value) {
    return parseHeartRateMeasurement(bytesOf(value));
}

// One PMD data frame (type, 64-bit nanosecond timestamp of its first sample, frame type, samples).
// Never fails: a frame it cannot use gives two empty lists. Delta-compressed frames (frame type
// with bit 7 set) are not read, so they give no samples rather than raw-misread ones. Sample
// times that would pass 2^64 - 1 ns saturate there, so times within a frame never go backwards.
PmdSamples parsePMDData(std::span<const std::uint8_t> value);
inline PmdSamples parsePMDData(const QByteArray &value) { return parsePMDData(bytesOf(value)); }

// The Battery Level value: its first byte, 0–255 unclamped; nothing for an empty value.
std::optional<int> batteryLevelFromValue(std::span<const std::uint8_t> value);
inline std::optional<int> batteryLevelFromValue(const QByteArray &value) {
    return batteryLevelFromValue(bytesOf(value));
}

} // namespace rythmora::strap
