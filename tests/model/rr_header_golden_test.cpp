// One complete R-R file header, written by every codec and read back from the whole file.
#include "model/chronogram_marker.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Reads the golden file as UTF-8 and splits it on newlines, dropping the empty piece left by the
// final newline. If the file cannot be opened it returns an empty list, which the size and
// emptiness assertions below then report.
QStringList goldenLines() {
    QFile file(QStringLiteral(RYTHMORA_MODEL_TEST_DATA "/golden_header.rr.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Waveform and selectedAxis are set but are not header fields, so the reading test below expects
// them at their defaults.
RespirationMetrics metrics() {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::accelerometer;
    m.respirationRateCpm = 14.4567;
    m.respirationRateHz = 0.240945;
    m.peakToPeakAmplitude = 3.14159;
    m.sighDetected = true;
    m.waveformPoints = {{0, 1}};
    m.selectedAxis = 1;
    return m;
}

// Several values carry more digits than the header keeps, so the reading test sees rounding:
// 0.123456 becomes 0.1235, 128.04 becomes 128.0 and 1.2345678e-05 becomes 1.23457e-05.
RespirationCoherence coherence() {
    RespirationCoherence c;
    c.method = RespirationExtractionMethod::accelerometer;
    c.segmentSeconds = 128.04;
    c.segmentCount = 5;
    c.coherenceBiasFloor = 0.2;
    c.significanceLevel95 = 0.35;
    c.hasCoherence = true;
    c.respirationLfPowerRatio = 0.123456;
    c.coherenceLf = 0.456789;
    c.respirationPeakPower = 1.2345678e-05;
    c.frequencies = {0.0, 0.0078125, 0.015625, 0.0234375};
    c.rrPsd = {1.1, 2.2, 3.3, 4.4};
    c.respirationPsd = {0.5, 0.25, 0.125, 1e-7};
    c.coherence = {0.1, 0.2, 0.3, 0.4};
    return c;
}

// After an intended change of what the codecs write: run
//   RYTHMORA_UPDATE_GOLDEN=1 build/tests/model/model_tests --gtest_filter=RRHeaderGolden.*
// which rewrites the header lines of tests/model/data/golden_header.rr.txt (its first two lines and
// the intervals stay), then read the file's diff, fix the line count below and the expectations of
// the reading test, and commit the file with the change.
TEST(RRHeaderGolden, WrittenLinesMatchTheGoldenFile) {
    const QStringList golden = goldenLines();

    QStringList written;
    // The codecs' lines are concatenated in a fixed order, which must match the order of the
    // header lines in the golden file.
    written += formattedHeaderLines(DemographicProfile(QUuid::createUuid(), 52, BiologicalSex::female));
    written += formattedHeaderLines(ConfoundingFactors{true, false, false, true, false});
    written += formattedHeaderLines(metrics());
    written += formattedHeaderLines(coherence());
    // The labels include a newline and surrounding spaces with ';' and ':' to exercise how labels
    // are written. The reading test expects "Deep breath" and "a;b: c" back.
    written +=
        formattedHeaderLines(QList<ChronogramMarker>{{QUuid::createUuid(), 12.3456, 17, "Standing"},
                                                     {QUuid::createUuid(), 30, std::nullopt, "Deep\nbreath"},
                                                     {QUuid::createUuid(), 45.5, std::nullopt, " a;b: c "}});
    // Update mode rebuilds the file as its first two lines, then the new header lines, then the
    // old body, and skips the comparison.
    if (qEnvironmentVariableIsSet("RYTHMORA_UPDATE_GOLDEN")) {
        ASSERT_GE(golden.size(), 2) << "the golden file's first two lines are kept: restore them first";
        QFile file(QStringLiteral(RYTHMORA_MODEL_TEST_DATA "/golden_header.rr.txt"));
        // The intervals start at the first line after the header that is not a comment.
        qsizetype body = 2;
        // Skips every old '#' line after the first two, however many there were, so the new header
        // replaces them all.
        while (body < golden.size() && golden[body].startsWith(u'#'))
            ++body;
        const QStringList lines = golden.mid(0, 2) + written + golden.mid(body);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
        GTEST_SKIP() << "golden file rewritten: review its diff";
    }
    // 37 is the total line count: the two leading lines, the written header, and the body with its
    // intervals and trailing lines.
    ASSERT_EQ(golden.size(), 37) << "golden file missing, or changed without the count here (see above)";
    // The written lines are compared with the golden lines that follow the two leading ones.
    EXPECT_EQ(written, golden.mid(2, written.size()));
}

TEST(RRHeaderGolden, EveryCodecReadsItsLinesFromTheWholeFile) {
    const QStringList lines = goldenLines();
    ASSERT_FALSE(lines.isEmpty());

    // Each parser gets the whole file, so it must pick out its own keys among other codecs' lines
    // and the intervals.
    const auto profile = parseDemographicProfileFromHeader(lines);
    ASSERT_TRUE(profile);
    // The bracket line wins over the explicit age.
    EXPECT_EQ(profile->ageBracket(), AgeBracket::age45_54);
    EXPECT_EQ(profile->age(), 50);
    EXPECT_EQ(profile->sex(), BiologicalSex::female);

    EXPECT_EQ(parseConfoundingFactorsFromHeader(lines),
              (ConfoundingFactors{true, false, false, true, false}));

    RespirationMetrics expectedMetrics;
    expectedMetrics.method = RespirationExtractionMethod::accelerometer;
    expectedMetrics.respirationRateCpm = 14.46;
    expectedMetrics.respirationRateHz = 0.2409;
    expectedMetrics.peakToPeakAmplitude = 3.14;
    expectedMetrics.sighDetected = true;
    EXPECT_EQ(parseRespirationMetricsFromHeader(lines), expectedMetrics);

    const auto c = parseRespirationCoherenceFromHeader(lines);
    ASSERT_TRUE(c);
    // Values come back rounded as the header wrote them, for example 0.456789 as 0.4568 and the
    // peak power to six significant digits.
    EXPECT_EQ(c->respirationLfPowerRatio, 0.1235);
    EXPECT_EQ(c->coherenceLf, 0.4568);
    EXPECT_EQ(c->significanceLevel95, 0.35);
    EXPECT_EQ(c->segmentCount, 5);
    EXPECT_EQ(c->segmentSeconds, 128.0);
    EXPECT_EQ(c->respirationPeakPower, 1.23457e-05);
    EXPECT_EQ(c->frequencies, (QList<double>{0.0, 0.0078125, 0.015625, 0.0234375}));
    EXPECT_EQ(c->coherence.size(), 4);
    // The synthesis is computed from the values read back, not stored in the header.
    EXPECT_EQ(c->synthesis(), RespirationSynthesis::respiratoryInfluence);

    const QList<ChronogramMarker> markers = parseChronogramMarkersFromHeader(lines);
    // There are four markers: the three written ones plus one placed after the intervals in the
    // file, so marker lines are read anywhere in the file.
    ASSERT_EQ(markers.size(), 4);
    const ChronogramMarker expected[] = {{QUuid(), 12.346, 17, "Standing"},
                                         {QUuid(), 30, std::nullopt, "Deep breath"},
                                         {QUuid(), 45.5, std::nullopt, "a;b: c"},
                                         {QUuid(), 60, 42, "after the intervals"}};
    // hasSameContent is used because the expected markers carry null identifiers. Time 12.3456
    // comes back as 12.346.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(markers[i].hasSameContent(expected[i])) << i;
}

} // namespace
