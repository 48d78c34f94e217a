/*
 * Tests RespirationCoherence. The synthesis verdict comes from the LF energy ratio and the
 * coherence against its threshold. The header block holds summary lines plus an optional Base64
 * spectrum, and parsing either refuses the summary or drops only the spectrum. The JSON form
 * requires every key. sample() builds one full value, kSummaryLines and spectrumLines() give the
 * exact text the writer must produce for it, and replaced() and without() edit that text into the
 * faulty headers the parser must survive.
 */
#include "model/respiration_coherence.h"

#include "model/header_lines.h"
#include "model/json_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;

namespace {

// Base64 texts and widened values: Python struct.pack('<4f', …) and struct.unpack.
const QString kFrequencies64 = "AAAAAAAAADwAAIA8AADAPA==";
const QString kRrPsd64 = "zcyMP83MDEAzM1NAzcyMQA==";
const QString kRespPsd64 = "AAAAPwAAgD4AAAA+lb/WMw==";
const QString kCoherence64 = "zczMPc3MTD6amZk+zczMPg==";

// segments sets both the count and the bias floor 1/segments, so 5 gives 0.2. Every spectrum list
// has four bins.
RespirationCoherence sample(int64_t segments = 5) {
    RespirationCoherence c;
    c.method = RespirationExtractionMethod::accelerometer;
    c.segmentSeconds = 128.04;
    c.segmentCount = segments;
    c.coherenceBiasFloor = 1.0 / double(segments);
    c.significanceLevel95 = 0.35;
    c.isDegraded = false;
    c.hasCoherence = true;
    c.respirationLfPower = 7;
    c.respirationTotalPower = 50;
    c.respirationLfPowerRatio = 0.123456;
    c.coherenceLf = 0.456789;
    c.coherenceLfMax = 0.8;
    c.coherenceLfMaxFrequencyHz = 0.1;
    c.respirationPeakFrequencyHz = 0.25;
    c.respirationPeakPower = 123.456789;
    c.analyzedSeconds = 600;
    c.isStale = false;
    c.frequencies = {0.0, 0.0078125, 0.015625, 0.0234375};
    c.rrPsd = {1.1, 2.2, 3.3, 4.4};
    c.respirationPsd = {0.5, 0.25, 0.125, 1e-7};
    c.coherence = {0.1, 0.2, 0.3, 0.4};
    return c;
}

// Summary numbers are written rounded: ratio and coherence to four decimals (0.123456 becomes
// 0.1235, 0.456789 becomes 0.4568), segment length to one (128.04 becomes 128.0), segments as an
// integer, plus algorithm version 1.
const QStringList kSummaryLines = {
    "# RespirationLFEnergyRatio: 0.1235",      "# RespirationCoherenceLF: 0.4568",
    "# RespirationCoherenceThreshold: 0.3500", "# RespirationSegments: 5",
    "# RespirationSegmentSeconds: 128.0",      "# RespirationAlgorithmVersion: 1",
};

// Peak power is written to six significant digits, so 123.456789 becomes 123.457. bins replaces
// the count text so that faulty counts can be tried.
QStringList spectrumLines(const QString &bins = "4", const QString &coherence = kCoherence64) {
    QStringList lines = {"# RespirationSpectrumFormat: 1",
                         "# RespirationSpectrumBins: " + bins,
                         "# RespirationSpectrumPeakPower: 123.457",
                         "# RespirationSpectrumFrequenciesBase64: " + kFrequencies64,
                         "# RespirationSpectrumRRPsdBase64: " + kRrPsd64,
                         "# RespirationSpectrumRespPsdBase64: " + kRespPsd64};
    // An empty coherence argument leaves the coherence line out, matching the writer's output for
    // a value with an empty coherence list.
    if (!coherence.isEmpty()) lines.append("# RespirationSpectrumCoherenceBase64: " + coherence);
    return lines;
}

// Matching "# key:" with its colon keeps "RespirationSegments" from also hitting
// "RespirationSegmentSeconds". Every matching line is replaced in place, and order is kept.
QStringList replaced(QStringList lines, const QString &key, const QString &line) {
    for (QString &l : lines)
        if (l.startsWith("# " + key + ":")) l = line;
    return lines;
}

// Removes every line for that key, using the same colon-terminated prefix as replaced().
QStringList without(QStringList lines, const QString &key) {
    lines.removeIf([&](const QString &l) { return l.startsWith("# " + key + ":"); });
    return lines;
}

TEST(RespirationCoherenceTest, Synthesis) {
    struct Case {
        const char *name;
        double ratio, coherence, threshold;
        bool stale, degraded, has;
        RespirationSynthesis expected;
    };
    const double nan = std::nan("");
    // The cases show the rules. Stale, degraded or no coherence gives inconclusive. Otherwise a
    // ratio of at least 0.1 with coherence strictly above the threshold is influence, and an equal
    // or NaN coherence gives energy without a linear link. A ratio below 0.1, or NaN, gives no
    // influence.
    const Case cases[] = {
        {"ratio at threshold, coupled", 0.1, 0.40, 0.35, false, false, true,
         RespirationSynthesis::respiratoryInfluence},
        {"ratio just below", 0.0999, 0.40, 0.35, false, false, true,
         RespirationSynthesis::noRespiratoryInfluence},
        {"coherence equal to threshold", 0.5, 0.35, 0.35, false, false, true,
         RespirationSynthesis::energyWithoutLinearLink},
        {"NaN ratio", nan, 0.40, 0.35, false, false, true, RespirationSynthesis::noRespiratoryInfluence},
        {"NaN coherence", 0.5, nan, 0.35, false, false, true, RespirationSynthesis::energyWithoutLinearLink},
        {"stale", 0.5, 0.9, 0.35, true, false, true, RespirationSynthesis::inconclusive},
        {"degraded", 0.5, 0.9, 0.35, false, true, true, RespirationSynthesis::inconclusive},
        {"no coherence", 0.5, 0.9, 0.35, false, false, false, RespirationSynthesis::inconclusive},
    };
    for (const Case &c : cases) {
        RespirationCoherence v;
        v.respirationLfPowerRatio = c.ratio;
        v.coherenceLf = c.coherence;
        v.significanceLevel95 = c.threshold;
        v.isStale = c.stale;
        v.isDegraded = c.degraded;
        v.hasCoherence = c.has;
        EXPECT_EQ(v.synthesis(), c.expected) << c.name;
    }
    // Stored text is the enumerator name.
    EXPECT_EQ(storedText(RespirationSynthesis::energyWithoutLinearLink), "energyWithoutLinearLink");
}

TEST(RespirationCoherenceTest, ResolutionAndSegmentLabel) {
    RespirationCoherence c;
    c.segmentSeconds = 128;
    c.segmentCount = 5;
    // Resolution is 1/segmentSeconds, so 1/128 = 0.015625. A length of 0 gives 0, not infinity.
    EXPECT_EQ(c.resolutionHz(), 0.015625);
    EXPECT_EQ(c.segmentLabel(), QString::fromUtf8("Welch 128 s · 5 segment(s)"));
    c.segmentSeconds = 0;
    EXPECT_EQ(c.resolutionHz(), 0);
    c.segmentSeconds = 63.9;
    // The label truncates the length: 63.9 shows as 63, not 64.
    EXPECT_EQ(c.segmentLabel(), QString::fromUtf8("Welch 63 s · 5 segment(s)"));
    // Values no engine gives but a header can carry: a label, not a crash.
    const double inf = std::numeric_limits<double>::infinity();
    // Only a non-empty label is required for these values; its text is not checked.
    for (double odd : {std::nan(""), inf, -inf, 1e300, -1e300}) {
        c.segmentSeconds = odd;
        EXPECT_FALSE(c.segmentLabel().isEmpty());
    }
}

TEST(RespirationCoherenceHeader, WritesSummaryAndSpectrumBlock) {
    // An empty coherence list drops only the coherence line. Empty frequencies drop the whole
    // spectrum block even though the other lists are filled.
    EXPECT_EQ(formattedHeaderLines(sample()), kSummaryLines + spectrumLines());
    RespirationCoherence noCoherence = sample();
    noCoherence.coherence.clear();
    EXPECT_EQ(formattedHeaderLines(noCoherence), kSummaryLines + spectrumLines("4", QString()));
    RespirationCoherence noSpectrum = sample();
    noSpectrum.frequencies.clear();
    EXPECT_EQ(formattedHeaderLines(noSpectrum), kSummaryLines);
}

TEST(RespirationCoherenceHeader, RoundTripRoundsAndFillsTheUnwrittenFields) {
    // Fields the header does not carry keep the defaults of a fresh RespirationCoherence, and
    // method reads as none. Summary values come back rounded, and the bias floor is rebuilt as
    // 1/5. Spectrum values come back widened from 32-bit floats, hence 1.100000023841858 for 1.1.
    const auto back = parseRespirationCoherenceFromHeader(formattedHeaderLines(sample()));
    ASSERT_TRUE(back);
    RespirationCoherence expected;
    expected.method = RespirationExtractionMethod::none;
    expected.segmentSeconds = 128.0;
    expected.segmentCount = 5;
    expected.coherenceBiasFloor = 0.2;
    expected.significanceLevel95 = 0.35;
    expected.isDegraded = false;
    expected.hasCoherence = true;
    expected.respirationLfPowerRatio = 0.1235;
    expected.coherenceLf = 0.4568;
    expected.respirationPeakPower = 123.457;
    expected.isStale = false;
    expected.frequencies = {0.0, 0.0078125, 0.015625, 0.0234375};
    expected.rrPsd = {1.100000023841858, 2.200000047683716, 3.299999952316284, 4.400000095367432};
    expected.respirationPsd = {0.5, 0.25, 0.125, 1.0000000116860974e-07};
    expected.coherence = {0.10000000149011612, 0.20000000298023224, 0.30000001192092896, 0.4000000059604645};
    EXPECT_EQ(*back, expected);
    EXPECT_EQ(back->synthesis(), RespirationSynthesis::respiratoryInfluence);

    // Three segments parse with no coherence and as degraded, so synthesis is inconclusive. Four,
    // in the next test, keep coherence.
    const auto three = parseRespirationCoherenceFromHeader(formattedHeaderLines(sample(3)));
    ASSERT_TRUE(three);
    EXPECT_FALSE(three->hasCoherence);
    EXPECT_TRUE(three->isDegraded);
    EXPECT_EQ(three->synthesis(), RespirationSynthesis::inconclusive);
}

TEST(RespirationCoherenceHeader, VersionsAndRequiredLines) {
    const QStringList full = kSummaryLines + spectrumLines();
    struct Case {
        const char *name;
        QStringList lines;
        bool present, stale, has;
    };
    // A missing, newer or unreadable version still parses but is stale without coherence. A
    // missing threshold or ratio, non-integer segments, or a non-finite ratio or LF coherence
    // refuses the whole block.
    const Case cases[] = {
        {"no version", without(full, "RespirationAlgorithmVersion"), true, true, false},
        {"version 2", replaced(full, "RespirationAlgorithmVersion", "# RespirationAlgorithmVersion: 2"), true,
         true, false},
        {"unreadable version",
         replaced(full, "RespirationAlgorithmVersion", "# RespirationAlgorithmVersion: one"), true, true,
         false},
        {"no threshold", without(full, "RespirationCoherenceThreshold"), false, false, false},
        {"segments not an integer", replaced(full, "RespirationSegments", "# RespirationSegments: 4.0"),
         false, false, false},
        {"no ratio", without(full, "RespirationLFEnergyRatio"), false, false, false},
        {"infinite LF coherence", replaced(full, "RespirationCoherenceLF", "# RespirationCoherenceLF: inf"),
         false, false, false},
        {"NaN ratio", replaced(full, "RespirationLFEnergyRatio", "# RespirationLFEnergyRatio: nan"), false,
         false, false},
        {"4 segments", replaced(full, "RespirationSegments", "# RespirationSegments: 4"), true, false, true},
        {"no lines", {}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = parseRespirationCoherenceFromHeader(c.lines);
        ASSERT_EQ(v.has_value(), c.present);
        if (!v) continue;
        EXPECT_EQ(v->isStale, c.stale);
        EXPECT_EQ(v->hasCoherence, c.has);
        // In every parsed case, isDegraded is exactly the negation of hasCoherence.
        EXPECT_EQ(v->isDegraded, !c.has);
        if (c.stale) {
            EXPECT_EQ(v->synthesis(), RespirationSynthesis::inconclusive);
        }
    }
    // Zero segments still parse, with a bias floor of 0 instead of 1/0.
    const auto zeroSegments = parseRespirationCoherenceFromHeader(
        replaced(full, "RespirationSegments", "# RespirationSegments: 0"));
    ASSERT_TRUE(zeroSegments);
    EXPECT_EQ(zeroSegments->coherenceBiasFloor, 0);
    // A NaN segment length reads as 0.
    const auto noLength = parseRespirationCoherenceFromHeader(
        replaced(full, "RespirationSegmentSeconds", "# RespirationSegmentSeconds: nan"));
    ASSERT_TRUE(noLength);
    EXPECT_EQ(noLength->segmentSeconds, 0);
}

TEST(RespirationCoherenceHeader, UnusableSpectrumLeavesEmptyListsAndTheSummary) {
    const QString wrongLength = "AAAAAAAAADwAAIA8"; // three values
    const QStringList spectrum = spectrumLines();
    struct Case {
        const char *name;
        QStringList lines;
    };
    // Any fault in the spectrum block, whether a zero, negative, oversized, overflowing or
    // non-integer bin count, a wrong or missing format, a wrong list length, a missing PSD, broken
    // Base64 or a NaN sample, empties all four lists and zeroes the peak power. The summary still
    // reads.
    const Case cases[] = {
        {"zero bins", spectrumLines("0")},
        {"negative bins", spectrumLines("-4")},
        {"huge bins", spectrumLines("4611686018427387904")},
        {"bins beyond 64 bits", spectrumLines("99999999999999999999")},
        {"bins not an integer", spectrumLines("4.0")},
        {"other format", replaced(spectrum, "RespirationSpectrumFormat", "# RespirationSpectrumFormat: 2")},
        {"no format", without(spectrum, "RespirationSpectrumFormat")},
        {"frequencies of another length", replaced(spectrum, "RespirationSpectrumFrequenciesBase64",
                                                   "# RespirationSpectrumFrequenciesBase64: " + wrongLength)},
        {"missing breathing PSD", without(spectrum, "RespirationSpectrumRespPsdBase64")},
        {"space inside Base64", replaced(spectrum, "RespirationSpectrumRRPsdBase64",
                                         "# RespirationSpectrumRRPsdBase64: zcyMP83M DEAzM1NAzcyMQA==")},
        {"NaN inside a PSD", replaced(spectrum, "RespirationSpectrumRRPsdBase64",
                                      "# RespirationSpectrumRRPsdBase64: AADAfwAAwH8AAMB/AADAfw==")},
        {"later unreadable format line clears the format",
         spectrum + QStringList{"# RespirationSpectrumFormat: x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = parseRespirationCoherenceFromHeader(kSummaryLines + c.lines);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->frequencies.isEmpty());
        EXPECT_TRUE(v->rrPsd.isEmpty());
        EXPECT_TRUE(v->respirationPsd.isEmpty());
        EXPECT_TRUE(v->coherence.isEmpty());
        EXPECT_EQ(v->respirationPeakPower, 0);
        EXPECT_EQ(v->coherenceLf, 0.4568);
        EXPECT_EQ(v->segmentCount, 5);
    }

    // A bad coherence list drops only the coherence. The other three lists keep their four bins.
    const auto badCoherence =
        parseRespirationCoherenceFromHeader(kSummaryLines + spectrumLines("4", wrongLength));
    ASSERT_TRUE(badCoherence);
    EXPECT_EQ(badCoherence->frequencies.size(), 4);
    EXPECT_EQ(badCoherence->rrPsd.size(), 4);
    EXPECT_EQ(badCoherence->respirationPsd.size(), 4);
    EXPECT_TRUE(badCoherence->coherence.isEmpty());

    // The peak power line is optional. Without it the spectrum is kept and the peak reads 0.
    const auto noPeak = parseRespirationCoherenceFromHeader(
        kSummaryLines + without(spectrum, "RespirationSpectrumPeakPower"));
    ASSERT_TRUE(noPeak);
    EXPECT_EQ(noPeak->frequencies.size(), 4);
    EXPECT_EQ(noPeak->respirationPeakPower, 0);
}

TEST(RespirationCoherenceJson, RoundTripAndEveryKeyRequired) {
    const RespirationCoherence c = sample();
    const QJsonObject object = toJson(c);
    // One key per field, 21 in all. The loop below removes each one in turn and also replaces it
    // with a string, and both must be refused.
    ASSERT_EQ(object.size(), 21);
    EXPECT_EQ(respirationCoherenceFromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object()),
              c);
    EXPECT_EQ(object.value("method").toString(), "accelerometer");
    for (const QString &key : object.keys()) {
        QJsonObject missing = object;
        missing.remove(key);
        EXPECT_THROW(respirationCoherenceFromJson(missing), json::JsonError) << key.toStdString();
        QJsonObject mistyped = object;
        mistyped.insert(key, QJsonValue("x"));
        EXPECT_THROW(respirationCoherenceFromJson(mistyped), json::JsonError) << key.toStdString();
    }
    QJsonObject badElement = object;
    // Each array element is type-checked too, so a string inside the coherence list is refused.
    badElement.insert("coherence", QJsonArray{0.1, "0.2"});
    EXPECT_THROW(respirationCoherenceFromJson(badElement), json::JsonError);
    RespirationCoherence nonFinite = c;
    // The writer refuses a non-finite spectrum value instead of saving it.
    nonFinite.rrPsd[2] = INFINITY;
    EXPECT_THROW(toJson(nonFinite), json::JsonError);
}

TEST(RespirationCoherenceTest, EqualityComparesTheLists) {
    RespirationCoherence a = sample();
    RespirationCoherence b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Equality compares the lists element by element, so changing one bin breaks it. isStale
    // counts as well.
    b.coherence[3] = 0.41;
    EXPECT_NE(a, b);
    b = a;
    b.isStale = true;
    EXPECT_NE(a, b);
}

} // namespace
