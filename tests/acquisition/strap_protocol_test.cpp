// The byte level of the strap, checked against values worked out by hand from the layouts:
// 16-bit little-endian fields, 1/1024 s R-R units, 24-bit two's complement ECG, 10^9/130 ns
// ECG spacing truncated, 40 ms accelerometer spacing.
#include "acquisition/strap_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace rythmora;
using namespace rythmora::strap;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PMD frame: type, timestamp (little-endian), frame type, then the payload.
Bytes pmdFrame(std::uint8_t type, std::uint64_t timestamp, std::uint8_t frameType, const Bytes &payload) {
    // Byte 0 is the measurement type, bytes 1 to 8 the timestamp, byte 9 the frame type. A payload
    // therefore always starts at offset 10, and an empty payload gives exactly the 10-byte header.
    Bytes frame{type};
    // Shifting by 8k and narrowing to uint8_t takes byte k, low byte first, so 0x0807060504030201
    // is written as 01 02 03 04 05 06 07 08.
    for (int k = 0; k < 8; ++k)
        frame.push_back(static_cast<std::uint8_t>(timestamp >> (8 * k)));
    frame.push_back(frameType);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// The default filler 0x11 makes every 3-byte ECG sample read as 0x111111, which some tests check.
Bytes repeated(std::size_t count, std::uint8_t value = 0x11) { return Bytes(count, value); }

} // namespace

// Parsing each text into a QUuid and comparing values means the check does not depend on how the
// constant itself was spelled.
TEST(StrapGattLayoutTest, IdentifiersAreTheSigNumbersOnTheBaseUuidAndThePmdUuids) {
    struct Row {
        QUuid uuid;
        const char *text;
    };
    const Row rows[] = {
        {heartRateServiceUuid, "{0000180d-0000-1000-8000-00805f9b34fb}"},
        {heartRateMeasurementUuid, "{00002a37-0000-1000-8000-00805f9b34fb}"},
        {bodySensorLocationUuid, "{00002a38-0000-1000-8000-00805f9b34fb}"},
        {batteryServiceUuid, "{0000180f-0000-1000-8000-00805f9b34fb}"},
        {batteryLevelUuid, "{00002a19-0000-1000-8000-00805f9b34fb}"},
        {pmdServiceUuid, "{fb005c80-02e7-f387-1cad-8acd2d8df0c8}"},
        {pmdControlPointUuid, "{fb005c81-02e7-f387-1cad-8acd2d8df0c8}"},
        {pmdDataUuid, "{fb005c82-02e7-f387-1cad-8acd2d8df0c8}"},
    };
    // The streamed text names which identifier failed.
    for (const Row &row : rows)
        EXPECT_EQ(row.uuid, QUuid(QString::fromLatin1(row.text))) << row.text;
}

// Each command is compared as a whole byte array through toByteArray, so an extra, missing or
// reordered byte fails the check.
TEST(StrapGattLayoutTest, ControlPointCommandsAreTheExactBytes) {
    EXPECT_EQ(toByteArray(pmdStartAccCommand), QByteArray::fromHex("0202000119000101100002010200"));
    EXPECT_EQ(toByteArray(pmdStartEcgCommand), QByteArray::fromHex("02000001820001010e00"));
    EXPECT_EQ(toByteArray(pmdStopEcgCommand), QByteArray::fromHex("0300"));
    EXPECT_EQ(toByteArray(pmdStopAccCommand), QByteArray::fromHex("0302"));
}

// The argument is a characteristic property mask. Only bit 0x08 decides the result: it is true
// whenever that bit is set, and false for 0xF7, which sets every other bit.
TEST(StrapGattLayoutTest, ControlPointIsWrittenWithResponseOnlyWhenItOffersPlainWrite) {
    EXPECT_TRUE(pmdWriteWithResponse(0x08));
    EXPECT_TRUE(pmdWriteWithResponse(0x08 | 0x04 | 0x20)); // write, write-without-response, indicate
    EXPECT_FALSE(pmdWriteWithResponse(0x04));
    EXPECT_FALSE(pmdWriteWithResponse(0x00));
    EXPECT_FALSE(pmdWriteWithResponse(0xF7));
}

// The rows show how the flags byte is read. Bit 0 selects a 16-bit rate, bit 3 adds two energy
// bytes to skip, and bit 4 enables the R-R list. Each interval is raw/1024 s in milliseconds, e.g.
// raw 0x0300 = 768 gives 750 ms.
TEST(HeartRateMeasurementTest, DecodesTheStandardLayouts) {
    struct Row {
        const char *name;
        Bytes value;
        int bpm;
        QList<double> intervalsMs;
    };
    // Short values yield 0 bpm or fewer intervals rather than reading past the end. A 16-bit rate
    // with one byte gives 0, and an interval needs both of its bytes.
    const std::vector<Row> rows = {
        {"8-bit rate, one interval of 1024/1024 s", {0x10, 0x3C, 0x00, 0x04}, 60, {1000.0}},
        {"contact bits are not read", {0x16, 0x48, 0x00, 0x03}, 72, {750.0}},
        {"16-bit rate and energy bytes skipped", {0x19, 0x48, 0x00, 0x11, 0x22, 0x00, 0x04}, 72, {1000.0}},
        {"odd trailing byte dropped", {0x10, 0x3C, 0x00, 0x04, 0x01}, 60, {1000.0}},
        {"16-bit flag with only two bytes", {0x01, 0x3C}, 0, {}},
        {"flags alone", {0x00}, 0, {}},
        {"empty", {}, 0, {}},
        {"R-R flag clear", {0x00, 0x3C}, 60, {}},
        {"R-R flag clear ignores following bytes", {0x00, 0x3C, 0x00, 0x04}, 60, {}},
        // An 8-bit rate is unsigned: 0xC8 is 200, not -56.
        {"8-bit rate above 127", {0x10, 0xC8, 0x2C, 0x01}, 200, {300 / 1024.0 * 1000.0}},
        {"8-bit rate 255", {0x00, 0xFF}, 255, {}},
        {"16-bit rate above 32767", {0x01, 0xFF, 0xFF}, 65535, {}},
        {"16-bit rate, no interval bytes", {0x11, 0x3C, 0x01}, 316, {}},
        // Raw 0 is kept; 0xFFFF is 65535/1024 s.
        {"zero and largest raw interval",
         {0x10, 0x3C, 0x00, 0x00, 0xFF, 0xFF},
         60,
         {0.0, 65535 / 1024.0 * 1000.0}},
        {"three intervals", {0x10, 0x50, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01}, 80, {750.0, 500.0, 250.0}},
        {"energy without R-R", {0x08, 0x3C, 0x11, 0x22, 0x00, 0x04}, 60, {}},
        {"energy and R-R, energy cut short", {0x18, 0x3C, 0x11}, 60, {}},
        {"energy and R-R, energy bytes only", {0x18, 0x3C, 0x11, 0x22}, 60, {}},
        {"energy and R-R, one byte after the energy", {0x18, 0x3C, 0x11, 0x22, 0x00}, 60, {}},
    };
    // Wrapping the vector in a span tests the span overload; the QByteArray overload is checked
    // separately below.
    for (const Row &row : rows) {
        const HeartRateMeasurement m = parseHeartRateMeasurement(std::span<const std::uint8_t>(row.value));
        EXPECT_EQ(m.bpm, row.bpm) << row.name;
        EXPECT_EQ(m.intervalsMs, row.intervalsMs) << row.name;
    }
}

// Exercises the QByteArray overload with the same bytes as the "above 127" row.
TEST(HeartRateMeasurementTest, QByteArrayFormReadsTheSameBytes) {
    // The byte 0xC8 in a char array is negative: the conversion must not sign-extend it.
    const auto m = parseHeartRateMeasurement(QByteArray::fromHex("10c80004"));
    EXPECT_EQ(m.bpm, 200);
    EXPECT_EQ(m.intervalsMs, (QList<double>{1000.0}));
}

// Intervals start at offset 5: one flags byte, two rate bytes and two energy bytes.
TEST(HeartRateMeasurementTest, EveryLengthUpTo40BytesIsReadWithinTheValue) {
    // All flags set: 16-bit rate, energy, R-R. Past the 5 header bytes every complete pair is
    // one interval of raw 0x0404 = 1028, i.e. 1028/1024 s.
    for (std::size_t length = 0; length <= 40; ++length) {
        Bytes value(length, 0x04);
        // 0x19 sets bits 0, 3 and 4; a zero-length value has no flags byte at all.
        if (length > 0) value[0] = 0x19;
        const auto m = parseHeartRateMeasurement(std::span<const std::uint8_t>(value));
        // Length 2 has only one rate byte, so bpm is 0.
        const int expectedBpm = length >= 3 ? 0x0404 : 0;
        // For example, length 10 leaves 5 bytes past the header, giving 2 intervals with one byte
        // dropped, and length 6 gives 0.
        const std::size_t expectedCount = length > 5 ? (length - 5) / 2 : 0;
        EXPECT_EQ(m.bpm, expectedBpm) << length;
        ASSERT_EQ(static_cast<std::size_t>(m.intervalsMs.size()), expectedCount) << length;
        for (double v : m.intervalsMs)
            EXPECT_EQ(v, 1028 / 1024.0 * 1000.0);
    }
}

// The first byte is read unsigned, an empty value gives nullopt, and later bytes are ignored, so
// 2a64 yields 42.
TEST(BatteryLevelTest, FirstByteUnsignedOrNothing) {
    EXPECT_EQ(batteryLevelFromValue(QByteArray()), std::nullopt);
    EXPECT_EQ(batteryLevelFromValue(QByteArray::fromHex("64")), 100);
    EXPECT_EQ(batteryLevelFromValue(QByteArray::fromHex("00")), 0);
    EXPECT_EQ(batteryLevelFromValue(QByteArray::fromHex("ff")), 255); // not clamped, not negative
    EXPECT_EQ(batteryLevelFromValue(QByteArray::fromHex("2a64")), 42);
}

// Each row is one 3-byte little-endian sample with bit 23 as the sign. For example, 34 12 F0 is
// 0xF01234, and 0xF01234 − 2^24 = −0xFEDCC.
TEST(PmdDataTest, EcgSamplesAreSignExtended24BitValues) {
    struct Row {
        const char *name;
        Bytes sample;
        std::int32_t microvolts;
    };
    const Row rows[] = {
        {"minus one", {0xFF, 0xFF, 0xFF}, -1},
        {"most negative", {0x00, 0x00, 0x80}, -8388608},
        {"most positive", {0xFF, 0xFF, 0x7F}, 8388607},
        {"little-endian order", {0x01, 0x02, 0x03}, 0x030201},
        {"sign bit only in the top byte", {0x34, 0x12, 0xF0}, -(0x100000 - 0x1234)},
        {"zero", {0x00, 0x00, 0x00}, 0},
    };
    // A timestamp this large fills most of the 64-bit field; the first sample carries t0
    // unchanged.
    const std::uint64_t t0 = 599'000'000'123'456'789ULL;
    for (const Row &row : rows) {
        // Type 0 with frame type 0 is an uncompressed ECG frame.
        const PmdSamples s = parsePMDData(std::span<const std::uint8_t>(pmdFrame(0, t0, 0, row.sample)));
        ASSERT_EQ(s.ecgSamples.size(), 1) << row.name;
        EXPECT_TRUE(s.accSamples.isEmpty()) << row.name;
        EXPECT_EQ(s.ecgSamples[0], (EcgSample{t0, row.microvolts})) << row.name;
    }
}

TEST(PmdDataTest, EcgSampleTimesStepBy1e9Over130Truncated) {
    // i × 7692307.692307692 truncated: 0, 7692307, 15384615, 23076923, ..., and exactly 10^8 at i = 13.
    const std::uint64_t t0 = 1'000'000'000ULL;
    const auto s =
        parsePMDData(std::span<const std::uint8_t>(pmdFrame(0, t0, 0, repeated(std::size_t{14} * 3))));
    ASSERT_EQ(s.ecgSamples.size(), 14);
    const std::pair<int, std::uint64_t> expected[] = {{0, 0},        {1, 7692307},   {2, 15384615},
                                                      {3, 23076923}, {12, 92307692}, {13, 100000000}};
    for (const auto &[i, offset] : expected)
        EXPECT_EQ(s.ecgSamples[i].timestampNs, t0 + offset) << i;
    // Sample values come from the 0x11 filler.
    EXPECT_EQ(s.ecgSamples[5].microvolts, 0x111111);
}

// Each sample is 6 bytes, three signed 16-bit little-endian axes. The second sample is t0 +
// 40,000,000 ns.
TEST(PmdDataTest, AccelerometerSamplesAreThreeSigned16BitAxes40msApart) {
    const Bytes payload{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80,  // 1, -1, -32768
                        0xFF, 0x7F, 0x34, 0x12, 0xCC, 0xFE}; // 32767, 0x1234, -308
    const std::uint64_t t0 = 42;
    const auto s = parsePMDData(std::span<const std::uint8_t>(pmdFrame(2, t0, 1, payload)));
    EXPECT_TRUE(s.ecgSamples.isEmpty());
    ASSERT_EQ(s.accSamples.size(), 2);
    EXPECT_EQ(s.accSamples[0], (AccSample{42, 1, -1, -32768}));
    EXPECT_EQ(s.accSamples[1], (AccSample{40'000'042, 32767, 0x1234, -308}));
}

// ECG yields floor(payload/3) samples and ACC floor(payload/6), with leftover bytes dropped. For
// example, 229 − 10 = 219 gives 73 ECG samples, and 21 − 10 = 11 gives 1 ACC sample. Types other
// than 0 and 2, frames under 10 bytes and frame types with the top bit set yield none.
TEST(PmdDataTest, FrameLengthsAndTypesTable) {
    // Lengths are whole frames, header of 10 included.
    struct Row {
        const char *name;
        std::uint8_t type;
        std::size_t length;
        std::uint8_t frameType;
        int ecg;
        int acc;
    };
    const Row rows[] = {
        {"ECG 13 bytes", 0, 13, 0x00, 1, 0},
        {"ECG 15 bytes, two left over", 0, 15, 0x00, 1, 0},
        {"ECG 16 bytes", 0, 16, 0x00, 2, 0},
        {"ECG 12 bytes", 0, 12, 0x00, 0, 0},
        {"ECG 10 bytes", 0, 10, 0x00, 0, 0},
        {"ECG 229 bytes, the strap's usual frame", 0, 229, 0x00, 73, 0},
        {"ACC 16 bytes", 2, 16, 0x01, 0, 1},
        {"ACC 21 bytes", 2, 21, 0x01, 0, 1},
        {"ACC 22 bytes", 2, 22, 0x01, 0, 2},
        {"ACC 15 bytes", 2, 15, 0x01, 0, 0},
        {"type 1", 1, 40, 0x00, 0, 0},
        {"type 3", 3, 40, 0x00, 0, 0},
        {"type 255", 255, 40, 0x00, 0, 0},
        {"9 bytes", 0, 9, 0x00, 0, 0},
        // Raw frames ignore the frame-type byte unless its top bit marks delta compression.
        {"ECG frame type 0x7F is raw", 0, 13, 0x7F, 1, 0},
        {"ECG delta-compressed", 0, 40, 0x80, 0, 0},
        {"ACC delta-compressed", 2, 40, 0x81, 0, 0},
        {"ACC compressed, all bits", 2, 40, 0xFF, 0, 0},
    };
    for (const Row &row : rows) {
        // Guards the subtraction below; every row is at least 9 bytes.
        ASSERT_GE(row.length, 9u);
        // Below 10 bytes there is no complete header, so the frame is just copies of the type
        // byte.
        Bytes frame = row.length >= 10 ? pmdFrame(row.type, 7, row.frameType, repeated(row.length - 10))
                                       : Bytes(row.length, row.type);
        ASSERT_EQ(frame.size(), row.length);
        const auto s = parsePMDData(std::span<const std::uint8_t>(frame));
        EXPECT_EQ(s.ecgSamples.size(), row.ecg) << row.name;
        EXPECT_EQ(s.accSamples.size(), row.acc) << row.name;
    }
}

// Sweeps types 0, 1 and 2 across every length from 0 to 40 with filler 0xA5.
TEST(PmdDataTest, EveryLengthUpTo40GivesOnlyWholeSamples) {
    for (std::uint8_t type : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            Bytes frame(length, 0xA5);
            if (length > 0) frame[0] = type;
            // Byte 9 is zeroed so the frame type marks a raw frame.
            if (length > 9) frame[9] = 0x00;
            const auto s = parsePMDData(std::span<const std::uint8_t>(frame));
            // A payload of −1 marks a frame too short for a header, which must give no samples.
            const int payload = length >= 10 ? static_cast<int>(length) - 10 : -1;
            const int ecg = type == 0 && payload >= 0 ? payload / 3 : 0;
            const int acc = type == 2 && payload >= 0 ? payload / 6 : 0;
            EXPECT_EQ(s.ecgSamples.size(), ecg) << int(type) << "/" << length;
            EXPECT_EQ(s.accSamples.size(), acc) << int(type) << "/" << length;
        }
    }
}

// Offsets that would pass 2^64 − 1 are clamped to it rather than wrapping round to small values.
TEST(PmdDataTest, TimestampsNear2To64SaturateInsteadOfWrapping) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // ECG: t0 = max − 10^7 fits sample 1 (+7692307) but not sample 2 (+15384615).
    const std::uint64_t e0 = max - 10'000'000;
    const auto ecg = parsePMDData(std::span<const std::uint8_t>(pmdFrame(0, e0, 0, repeated(9))));
    ASSERT_EQ(ecg.ecgSamples.size(), 3);
    EXPECT_EQ(ecg.ecgSamples[0].timestampNs, e0);
    EXPECT_EQ(ecg.ecgSamples[1].timestampNs, e0 + 7'692'307);
    // e0 + 15,384,615 exceeds max, so the third sample is clamped.
    EXPECT_EQ(ecg.ecgSamples[2].timestampNs, max);

    // Accelerometer: t0 = max − 1 is the first sample; every later one stops at max.
    const auto acc = parsePMDData(std::span<const std::uint8_t>(pmdFrame(2, max - 1, 1, repeated(18))));
    ASSERT_EQ(acc.accSamples.size(), 3);
    EXPECT_EQ(acc.accSamples[0].timestampNs, max - 1);
    // max − 1 + 40,000,000 overflows, so this and every later sample stay at max.
    EXPECT_EQ(acc.accSamples[1].timestampNs, max);
    EXPECT_EQ(acc.accSamples[2].timestampNs, max);
}

// Bytes 1 to 8 (01 to 08) must read as 0x0807060504030201. The 6-byte payload gives one ACC
// sample.
TEST(PmdDataTest, TimestampIsLittleEndian) {
    const Bytes frame{0x02, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0, 0, 0, 0, 0, 0};
    const auto s = parsePMDData(std::span<const std::uint8_t>(frame));
    ASSERT_EQ(s.accSamples.size(), 1);
    EXPECT_EQ(s.accSamples[0].timestampNs, 0x0807060504030201ULL);
}
