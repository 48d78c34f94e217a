/*
 * Tests ProcessedBeat and BeatClassification, plus the thresholds of SignalDiagnosticSummary. It
 * checks that the beat id stays out of equality and hashing while other fields count, and that
 * display titles are in French. Stored names must parse exactly, and unknown engine codes fall
 * back to normal. A summary counts as anomalous or severe according to its dropout count and
 * artifact percentage.
 */
#include "model/processed_beat.h"
#include "model/signal_diagnostic_summary.h"

#include "engine/hrv_core.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Each call draws a fresh id but otherwise gives identical values: index 3, time 2.4 s, two
// interval values and the given classification.
ProcessedBeat beat(BeatClassification classification = BeatClassification::extra) {
    return {QUuid::createUuid(), 3, 2.4, 812.0, 805.5, classification};
}

} // namespace

TEST(ProcessedBeatTest, IdentifierTakesNoPartInEqualityOrHash) {
    const ProcessedBeat a = beat();
    const ProcessedBeat b = beat();
    // If the two ids collided, the equality check below would prove nothing, so the test stops
    // here.
    ASSERT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 11), qHash(b, 11));
}

// Changing any one of classification, index, raw RR or time breaks equality on its own.
TEST(ProcessedBeatTest, EveryOtherFieldCounts) {
    const ProcessedBeat base = beat();
    ProcessedBeat other = base;
    other.classification = BeatClassification::missed;
    EXPECT_NE(base, other);
    other = base;
    other.index = 4;
    EXPECT_NE(base, other);
    other = base;
    other.rawRRMs = 812.5;
    EXPECT_NE(base, other);
    other = base;
    other.timeSeconds = 2.5;
    EXPECT_NE(base, other);
}

TEST(BeatClassificationTest, TitlesAreFixedFrench) {
    EXPECT_EQ(displayTitle(BeatClassification::missed), QString::fromUtf8("Manqu\xC3\xA9"));
    EXPECT_EQ(displayTitle(BeatClassification::generalArtifact), QStringLiteral("Artefact"));
    EXPECT_EQ(displayTitle(BeatClassification::ectopic), QStringLiteral("Ectopique"));
}

TEST(BeatClassificationTest, StoredNamesParseExactly) {
    EXPECT_EQ(beatClassificationFromStoredText(QStringLiteral("generalArtifact")),
              BeatClassification::generalArtifact);
    for (const char *text : {"general", "GeneralArtifact", "generalartifact", "artifact", ""})
        EXPECT_EQ(beatClassificationFromStoredText(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(BeatClassificationTest, EngineCodesAndArtifactFlag) {
    EXPECT_EQ(beatClassificationFromEngineCode(HRV_CORE_BEAT_EXTRA), BeatClassification::extra);
    EXPECT_EQ(beatClassificationFromEngineCode(HRV_CORE_BEAT_GENERAL_ARTIFACT),
              BeatClassification::generalArtifact);
    // Codes other than the named ones, such as 5 or -1, map to normal.
    EXPECT_EQ(beatClassificationFromEngineCode(5), BeatClassification::normal);
    EXPECT_EQ(beatClassificationFromEngineCode(-1), BeatClassification::normal);
    // Every classification except normal counts as an artifact, and the beat's own isArtifact
    // agrees.
    for (BeatClassification c : kAllBeatClassifications)
        EXPECT_EQ(isArtifact(c), c != BeatClassification::normal);
    EXPECT_TRUE(beat(BeatClassification::ectopic).isArtifact());
}

TEST(SignalDiagnosticSummaryTest, AnomalyAndSeverityThresholds) {
    struct Row {
        const char *name;
        int64_t artifacts;
        double percentage;
        int64_t dropouts;
        bool anomalies;
        bool severe;
    };
    // With 100 beats, a single extreme dropout is already both an anomaly and severe. An artifact
    // percentage of exactly 5.0 is an anomaly but not severe, while 5.01 is severe, so the
    // severity threshold is strictly above five percent.
    const Row rows[] = {
        {"zero", 0, 0, 0, false, false},
        {"one dropout, no artifact", 0, 0, 1, true, true},
        {"exactly five percent", 5, 5.0, 0, true, false},
        {"just above five percent", 5, 5.01, 0, true, true},
    };
    for (const Row &row : rows) {
        SignalDiagnosticSummary s = SignalDiagnosticSummary::zero();
        s.totalBeats = 100;
        s.artifactBeatsCount = row.artifacts;
        s.artifactPercentage = row.percentage;
        s.extremeDropoutCount = row.dropouts;
        EXPECT_EQ(s.hasAnomalies(), row.anomalies) << row.name;
        EXPECT_EQ(s.isSevere(), row.severe) << row.name;
    }
}

TEST(SignalDiagnosticSummaryTest, EqualityAndHashCoverEveryField) {
    SignalDiagnosticSummary a = SignalDiagnosticSummary::zero();
    SignalDiagnosticSummary b = a;
    // -0.0 has different bits from 0.0 but compares equal, and the test requires the hash to
    // follow equality.
    b.maxIntervalMs = -0.0; // numerically equal
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.suggestedFilterLevel = ArtifactCorrectionLevel::medium;
    EXPECT_NE(a, b);
    b = a;
    b.unclassifiedCount = 1;
    EXPECT_NE(a, b);
}
