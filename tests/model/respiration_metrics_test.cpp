/*
 * Tests the respiration metrics model in four parts: the extraction-method enum's stored texts,
 * JSON values and display names; value equality and hashing of the metrics record; the seven "#
 * Key: value" header lines it writes, and how reading them rounds figures, resets other fields and
 * treats bad or missing values; and the JSON object codec with its required and optional keys.
 * sample() sets every field to a non-default value, so round trips and field-by-field comparisons
 * cover them all. read() builds the narrower record that a header read can produce.
 */
#include "model/respiration_metrics.h"

#include "model/json_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace rythmora;

namespace {

// Every field holds a non-default value, so a codec or an equality that drops a field makes some
// test below fail.
RespirationMetrics sample() {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::edr;
    m.respirationRateCpm = 14.4567;
    m.respirationRateHz = 0.240945;
    m.peakToPeakAmplitude = 3.14159;
    m.isSlowBreathingBias = false;
    m.apneaDetected = true;
    m.sighDetected = true;
    m.waveformPoints = {{0.0, 0.5}, {0.04, -0.25}};
    m.temporalRateCpm = 14.1;
    m.spectralTemporalDeltaCpm = 0.3567;
    m.selectedAxis = 2;
    m.peakPower = 12.5;
    m.peakProminence = 4.25;
    m.bandPower = 30;
    m.snrDb = 6.5;
    m.analyzedSeconds = 300;
    m.truncated = true;
    return m;
}

// The texts array must follow the order of kAllRespirationExtractionMethods, since index i pairs
// the i-th method with its expected stored text.
TEST(RespirationExtractionMethodTest, TextsAndNames) {
    const char *texts[] = {"none", "accelerometer", "edr"};
    for (size_t i = 0; i < kAllRespirationExtractionMethods.size(); ++i) {
        EXPECT_EQ(storedText(kAllRespirationExtractionMethods[i]), texts[i]);
        EXPECT_EQ(respirationExtractionMethodFromJson(toJson(kAllRespirationExtractionMethods[i])),
                  kAllRespirationExtractionMethods[i]);
    }
    // Method text matching is case-sensitive. "EDR" gives no method from stored text and makes the
    // JSON reader throw JsonError, while "edr" reads as edr.
    EXPECT_EQ(respirationExtractionMethodFromStoredText("EDR"), std::nullopt);
    EXPECT_THROW(respirationExtractionMethodFromJson(QJsonValue("EDR")), json::JsonError);
    EXPECT_EQ(respirationExtractionMethodFromJson(QJsonValue("edr")), RespirationExtractionMethod::edr);
    EXPECT_EQ(displayName(RespirationExtractionMethod::accelerometer), "Mechanical (Accelerometer)");
    EXPECT_EQ(displayName(RespirationExtractionMethod::edr), "Electrical (EDR)");
    EXPECT_EQ(displayName(RespirationExtractionMethod::none), "None");
}

TEST(RespirationMetricsTest, EqualityComparesEveryFieldAndTheWaveform) {
    const RespirationMetrics a = sample();
    RespirationMetrics b = a;
    EXPECT_EQ(a, b);
    // Equal records must hash alike, so the hash may only use what equality compares.
    EXPECT_EQ(qHash(a), qHash(b));
    // Changing a single waveform value makes the records unequal, so the waveform is compared
    // point by point.
    b.waveformPoints[1].value = -0.26;
    EXPECT_NE(a, b);
    b = a;
    b.truncated = false;
    EXPECT_NE(a, b);
    b = a;
    b.respirationRateCpm = -0.0; // IEEE equality: 0 and −0 are equal, so must hash alike
    // c carries +0.0 to pair with b's −0.0, and the two must compare and hash as equal.
    RespirationMetrics c = a;
    c.respirationRateCpm = 0.0;
    EXPECT_EQ(b, c);
    EXPECT_EQ(qHash(b), qHash(c));
    // AccSample and EcgSample compare every component: a change in the fourth of four, or the
    // first of two, makes them unequal.
    EXPECT_EQ(AccSample({1, 2, 3, 4}), AccSample({1, 2, 3, 4}));
    EXPECT_NE(AccSample({1, 2, 3, 4}), AccSample({1, 2, 3, 5}));
    EXPECT_NE(EcgSample({1, 2}), EcgSample({2, 2}));
}

// Worked rounding: 14.4567 cpm becomes "14.46" (two decimals), 0.240945 Hz becomes "0.2409" (four
// decimals) and 3.14159 becomes "3.14". Flags are written as lower-case true or false.
TEST(RespirationMetricsHeader, WritesSevenLines) {
    EXPECT_EQ(
        formattedHeaderLines(sample()),
        (QStringList{"# RespirationMethod: edr", "# RespirationRateCpm: 14.46", "# RespirationRateHz: 0.2409",
                     "# RespirationAmplitude: 3.14", "# RespirationSlowBreathingBias: false",
                     "# RespirationApneaDetected: true", "# RespirationSighDetected: true"}));
}

TEST(RespirationMetricsHeader, RoundTripRoundsTheFiguresAndResetsTheRest) {
    const auto back = parseRespirationMetricsFromHeader(formattedHeaderLines(sample()));
    ASSERT_TRUE(back);
    RespirationMetrics expected; // neutral values of everything the header does not carry
    expected.method = RespirationExtractionMethod::edr;
    expected.respirationRateCpm = 14.46;
    expected.respirationRateHz = 0.2409;
    expected.peakToPeakAmplitude = 3.14;
    expected.apneaDetected = true;
    expected.sighDetected = true;
    EXPECT_EQ(*back, expected);
    // These two defaults are −1 rather than 0; they are checked on their own to pin that value.
    EXPECT_EQ(back->spectralTemporalDeltaCpm, -1);
    EXPECT_EQ(back->selectedAxis, -1);
}

// One header-reading case: a name for the trace, the input lines, and the expected record, where
// nullopt means the header is rejected.
struct ReadCase {
    const char *name;
    QStringList lines;
    std::optional<RespirationMetrics> expected;
};

// Builds the record a header read yields: only the seven header fields are set, and everything
// else keeps its default.
RespirationMetrics read(RespirationExtractionMethod method, double cpm, double hz, double amplitude = 0,
                        bool slow = false, bool apnea = false, bool sigh = false) {
    RespirationMetrics m;
    m.method = method;
    m.respirationRateCpm = cpm;
    m.respirationRateHz = hz;
    m.peakToPeakAmplitude = amplitude;
    m.isSlowBreathingBias = slow;
    m.apneaDetected = apnea;
    m.sighDetected = sigh;
    return m;
}

// The cases show the reader's rules. Both rates are needed, and a per-minute rate alone is
// rejected. The short keys are accepted as aliases. An absent or unreadable method falls back to
// accelerometer, and a later method line overrides an earlier one. Flags match "true"
// case-insensitively, but "yes" and "1" read as false. A later unreadable rate rejects the header.
// An unreadable, NaN or overflowing amplitude becomes 0.
TEST(RespirationMetricsHeader, ReadsRatesMethodAndFlags) {
    const auto acc = RespirationExtractionMethod::accelerometer;
    const ReadCase cases[] = {
        {"rate per minute only", {"# RespirationRateCpm: 12.00"}, std::nullopt},
        {"short keys", {"# RespirationRate: 12", "# RespirationFrequency: 0.2"}, read(acc, 12, 0.2)},
        {"upper-case method unset",
         {"# RespirationMethod: EDR", "# RespirationRate: 12", "# RespirationFrequency: 0.2"},
         read(acc, 12, 0.2)},
        {"method none",
         {"# RespirationMethod: none", "# RespirationRate: 12", "# RespirationFrequency: 0.2"},
         read(RespirationExtractionMethod::none, 12, 0.2)},
        {"later bad method unsets",
         {"# RespirationMethod: edr", "# RespirationMethod: ecg", "# RespirationRate: 12",
          "# RespirationRateHz: 0.2"},
         read(acc, 12, 0.2)},
        {"flag in upper case",
         {"# RespirationRate: 12", "# RespirationFrequency: 0.2", "# RespirationSighDetected: TRUE"},
         read(acc, 12, 0.2, 0, false, false, true)},
        {"yes and 1 are not true",
         {"# RespirationRate: 12", "# RespirationFrequency: 0.2", "# RespirationSighDetected: yes",
          "# RespirationApneaDetected: 1"},
         read(acc, 12, 0.2)},
        {"later unreadable rate",
         {"# RespirationRateCpm: 12", "# RespirationRateHz: 0.2", "# RespirationRateHz: -"},
         std::nullopt},
        {"unreadable amplitude is 0",
         {"# RespirationRateCpm: 12", "# RespirationRateHz: 0.2", "# RespirationAmplitude: 1,5"},
         read(acc, 12, 0.2)},
        // Non-finite figures cannot be stored: they count as missing.
        {"infinite rate", {"# RespirationRateCpm: inf", "# RespirationRateHz: 0.2"}, std::nullopt},
        {"NaN rate", {"# RespirationRateCpm: 12", "# RespirationRateHz: nan"}, std::nullopt},
        {"NaN amplitude",
         {"# RespirationRateCpm: 12", "# RespirationRateHz: 0.2", "# RespirationAmplitude: nan"},
         read(acc, 12, 0.2)},
        {"overflowing amplitude",
         {"# RespirationRateCpm: 12", "# RespirationRateHz: 0.2", "# RespirationAmplitude: 1e400"},
         read(acc, 12, 0.2)},
    };
    for (const ReadCase &c : cases) {
        // Tags any failure with the case name, so one failing row is identifiable in the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRespirationMetricsFromHeader(c.lines), c.expected);
    }
}

TEST(RespirationMetricsJson, RoundTripAndOptionalKeys) {
    const RespirationMetrics m = sample();
    const QJsonObject object = toJson(m);
    // The sample writes 17 keys, optional ones included. The round trip goes through serialized
    // JSON text, not just the in-memory object.
    EXPECT_EQ(object.size(), 17);
    EXPECT_EQ(respirationMetricsFromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object()),
              m);

    // Removing the optional keys and nulling selectedAxis must give neutral values: −1 for the
    // axis and the delta, 0 for the temporal rate, and false for truncated. An absent selectedAxis
    // also gives −1.
    QJsonObject trimmed = object;
    for (const char *key : {"temporalRateCpm", "spectralTemporalDeltaCpm", "peakPower", "peakProminence",
                            "bandPower", "snrDb", "analyzedSeconds", "truncated"})
        trimmed.remove(key);
    trimmed.insert("selectedAxis", QJsonValue());
    const RespirationMetrics neutral = respirationMetricsFromJson(trimmed);
    EXPECT_EQ(neutral.selectedAxis, -1);
    EXPECT_EQ(neutral.spectralTemporalDeltaCpm, -1);
    EXPECT_EQ(neutral.temporalRateCpm, 0);
    EXPECT_FALSE(neutral.truncated);
    trimmed.remove("selectedAxis");
    EXPECT_EQ(respirationMetricsFromJson(trimmed).selectedAxis, -1);

    // These eight keys are required, and dropping any one of them makes reading throw.
    for (const char *key : {"method", "respirationRateCpm", "respirationRateHz", "peakToPeakAmplitude",
                            "isSlowBreathingBias", "apneaDetected", "sighDetected", "waveformPoints"}) {
        QJsonObject bad = object;
        bad.remove(key);
        EXPECT_THROW(respirationMetricsFromJson(bad), json::JsonError) << key;
    }
    // Wrong types are rejected rather than converted: a string or 1.5 for the integer axis, a
    // number for a boolean, a string for a double, an upper-case method, a waveform point without
    // a value, and a bare number instead of a point.
    const std::pair<const char *, QJsonValue> mistyped[] = {
        {"selectedAxis", "2"},
        {"selectedAxis", 1.5},
        {"truncated", 1},
        {"snrDb", "6.5"},
        {"method", "EDR"},
        {"waveformPoints", QJsonArray{QJsonObject{{"timeSeconds", 1}}}},
        {"waveformPoints", QJsonArray{1}}};
    for (const auto &[key, value] : mistyped) {
        QJsonObject bad = object;
        bad.insert(key, value);
        EXPECT_THROW(respirationMetricsFromJson(bad), json::JsonError) << key;
    }
    // A NaN waveform value makes toJson throw JsonError instead of writing the object.
    RespirationMetrics nonFinite = m;
    nonFinite.waveformPoints[0].value = std::nan("");
    EXPECT_THROW(toJson(nonFinite), json::JsonError);
}

} // namespace
