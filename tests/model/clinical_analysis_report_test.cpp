/*
 * Checks ClinicalAnalysisReport: the shared zero report, the empty report built from raw
 * intervals, what equality compares, the corrected-interval list, the respiration peak on the
 * spectrum, and withRespiration. sample builds a report with an entry in every list, and
 * breathingAt builds respiration results at one rate. Equality skips identifiers and the breathing
 * results, so two samples made with fresh UUIDs still compare equal.
 */
#include "model/clinical_analysis_report.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Each beat gets a new UUID and uses rr for both of its interval fields. Classification defaults
// to normal.
ProcessedBeat beat(int64_t index, double t, double rr, BeatClassification c = BeatClassification::normal) {
    return {QUuid::createUuid(), index, t, rr, rr, c};
}

// A small report with beats, a segment, a band slice and an evaluation, so that equality has
// something to compare in every list.
ClinicalAnalysisReport sample(std::optional<RespirationMetrics> respiration = std::nullopt,
                              QUuid profileId = QUuid::createUuid()) {
    // Three beats with an ectopic one in the middle. The same beats are reused as the segment's
    // beats.
    const QList<ProcessedBeat> beats{beat(0, 0.8, 800), beat(1, 1.3, 500, BeatClassification::ectopic),
                                     beat(2, 2.1, 800)};
    const RawArtifactSegment segment{1, beats};
    const SpectralBandSlice slice{"LF", "LF", {{0.04, 1}, {0.1, 3}, {0.15, 2}}};
    const MetricNormativeEvaluation rmssd{.id = QUuid::createUuid(),
                                          .metricName = "RMSSD",
                                          .metricIdentifier = "rmssd",
                                          .measuredValue = 37.26,
                                          .unit = "ms",
                                          .expectedMean = 37,
                                          .expectedSD = 14.5,
                                          .lowerNormalBound = 27.2,
                                          .upperNormalBound = 46.85,
                                          .zScore = 0.0179,
                                          .status = NormativeStatus::normal,
                                          .normalizedGaugePosition = 0.5};
    // Arguments follow the constructor's order. Only the respiration argument and the profile id
    // vary between callers.
    return ClinicalAnalysisReport(
        {800, 500, 800}, ArtifactCorrectionLevel::medium,
        DemographicProfile(profileId, AgeBracket::age25_34, BiologicalSex::female), beats, 1, 33.3, {segment},
        TimeDomainMetrics{700, 85.7, 150, 300, 50, 1, 3}, FrequencyDomainMetrics::zero(), {slice},
        FrequencyBandCutoffs::taskForceStandard(), {rmssd}, ClosedRange{450, 850}, 2.1, respiration);
}

// Sets only the method and the rate. Cycles per minute is the rate in Hz times 60, so 0.25 Hz
// gives 15.
RespirationMetrics breathingAt(double hz) {
    RespirationMetrics r;
    r.method = RespirationExtractionMethod::accelerometer;
    r.respirationRateHz = hz;
    r.respirationRateCpm = hz * 60;
    return r;
}

} // namespace

TEST(ClinicalAnalysisReportTest, ZeroIsTheNeutralReport) {
    const ClinicalAnalysisReport &zero = ClinicalAnalysisReport::zero();
    // zero() returns a reference to a single shared object, so both calls give the same address.
    EXPECT_EQ(&zero, &ClinicalAnalysisReport::zero()); // built once
    EXPECT_TRUE(zero.rawRRIntervals().isEmpty());
    EXPECT_TRUE(zero.beats().isEmpty());
    EXPECT_TRUE(zero.correctedRRMs().isEmpty());
    EXPECT_EQ(zero.filterLevel(), ArtifactCorrectionLevel::none);
    EXPECT_EQ(zero.profile().ageBracket(), AgeBracket::age35_44);
    EXPECT_EQ(zero.profile().age(), 40);
    EXPECT_EQ(zero.profile().sex(), BiologicalSex::male);
    EXPECT_EQ(zero.bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.15, 0.40}));
    // The neutral spectrum has 513 bins from 0 to 2 Hz, all with zero power.
    EXPECT_EQ(zero.frequencyDomain().frequencies.size(), 513);
    EXPECT_EQ(zero.frequencyDomain().frequencies.first(), 0.0);
    EXPECT_EQ(zero.frequencyDomain().frequencies.last(), 2.0);
    EXPECT_EQ(zero.frequencyDomain().powerSpectralDensity, QList<double>(513, 0.0));
    EXPECT_EQ(zero.yAxisDomain(), (ClosedRange{400, 1400}));
    EXPECT_EQ(zero.totalDurationSeconds(), 0);
    EXPECT_FALSE(zero.respiration());
    EXPECT_FALSE(zero.respirationCoherence());
    EXPECT_FALSE(zero.lfPeakPoint()); // peak frequencies 0 lie outside their bands
    EXPECT_FALSE(zero.hfPeakPoint());
}

TEST(ClinicalAnalysisReportTest, EmptyKeepsRequestedCutoffsButTheStandardSpectrum) {
    const auto report =
        ClinicalAnalysisReport::empty({812, 790}, ArtifactCorrectionLevel::strong,
                                      DemographicProfile::defaultProfile(), {0.04, 0.11, 0.40});
    EXPECT_EQ(report.bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.11, 0.40}));
    // The report keeps the caller's cutoffs, with the middle edge moved to 0.11, but its spectrum
    // uses the task-force standard. No artifacts are counted.
    EXPECT_EQ(report.frequencyDomain().cutoffs, FrequencyBandCutoffs::taskForceStandard());
    EXPECT_EQ(report.rawRRIntervals(), (QList<double>{812, 790}));
    EXPECT_EQ(report.artifactCount(), 0);
}

TEST(ClinicalAnalysisReportTest, EqualityLeavesOutBreathingAndIdentifiers) {
    const ClinicalAnalysisReport withBreathing = sample(breathingAt(0.25));
    const ClinicalAnalysisReport without = sample();
    // Every call of sample() makes new beat, evaluation and profile identifiers.
    EXPECT_EQ(withBreathing, without);
    // Profiles with different UUIDs still compare equal, so the profile id is also left out of
    // equality.
    EXPECT_EQ(sample(std::nullopt, QUuid::createUuid()), sample(std::nullopt, QUuid::createUuid()));

    const ClinicalAnalysisReport other = ClinicalAnalysisReport::empty(
        without.rawRRIntervals(), without.filterLevel(), without.profile(), without.bandCutoffs());
    // An empty report built from the same inputs lacks the beats and metrics, so it must differ.
    EXPECT_NE(other, without);
    // Outcome equality follows report equality but also compares the diagnostic summary, so
    // changing only totalBeats makes two outcomes differ.
    EXPECT_EQ((ClinicalAnalysisOutcome{without, SignalDiagnosticSummary::zero()}),
              (ClinicalAnalysisOutcome{withBreathing, SignalDiagnosticSummary::zero()}));
    SignalDiagnosticSummary diagnostic;
    diagnostic.totalBeats = 3;
    EXPECT_NE((ClinicalAnalysisOutcome{without, SignalDiagnosticSummary::zero()}),
              (ClinicalAnalysisOutcome{without, diagnostic}));
}

TEST(ClinicalAnalysisReportTest, CorrectedIntervalsFollowBeatOrder) {
    // Corrected intervals are taken beat by beat in order, the ectopic 500 included.
    EXPECT_EQ(sample().correctedRRMs(), (QList<double>{800, 500, 800}));
}

TEST(ClinicalAnalysisReportTest, RespirationPeakPoint) {
    // There is no peak without respiration or with a zero rate. Otherwise the peak's frequency is
    // the breathing rate in Hz, and the sample's spectrum gives a power of 0 at 0.25 Hz.
    EXPECT_FALSE(sample().respirationPeakPoint());
    EXPECT_FALSE(sample(breathingAt(0)).respirationPeakPoint());
    EXPECT_EQ(sample(breathingAt(0.25)).respirationPeakPoint(), (SpectralPoint{0.25, 0}));

    // Above the last bin the PSD is the last bin's.
    FrequencyDomainMetrics spectrum;
    spectrum.frequencies = {0.0, 0.2, 0.4};
    spectrum.powerSpectralDensity = {1, 2, 6};
    // A three-bin spectrum ends at 0.4 Hz, with breathing at 0.45 Hz beyond it, so the peak takes
    // the last bin's power, which is 6.
    const ClinicalAnalysisReport report({}, ArtifactCorrectionLevel::none,
                                        DemographicProfile::defaultProfile(), {}, 0, 0, {}, {}, spectrum, {},
                                        {}, {}, {400, 1400}, 0, breathingAt(0.45));
    EXPECT_EQ(report.respirationPeakPoint(), (SpectralPoint{0.45, 6}));
}

TEST(ClinicalAnalysisReportTest, WithRespirationReplacesBothBreathingResultsOnly) {
    RespirationCoherence coherence;
    coherence.hasCoherence = true;
    coherence.coherenceLf = 0.7;
    const ClinicalAnalysisReport original = sample(breathingAt(0.3));

    const ClinicalAnalysisReport replaced = original.withRespiration(breathingAt(0.2), coherence);
    EXPECT_EQ(replaced.respiration(), breathingAt(0.2));
    EXPECT_EQ(replaced.respirationCoherence(), coherence);
    // Everything else is the original's, field by field: equality leaves breathing out.
    EXPECT_EQ(replaced, original);
    // The profile id is checked on its own because equality ignores it.
    EXPECT_EQ(replaced.profile().id(), original.profile().id());
    EXPECT_EQ(original.respiration(), breathingAt(0.3)); // the source is untouched

    // Absent values clear what the report had.
    const ClinicalAnalysisReport cleared =
        ClinicalAnalysisReport(replaced).withRespiration(std::nullopt, std::nullopt);
    EXPECT_FALSE(cleared.respiration());
    EXPECT_FALSE(cleared.respirationCoherence());
}

// Segments built from beats with different UUIDs are equal, yet a different first field makes them
// differ.
TEST(ClinicalAnalysisReportTest, SegmentsIgnoreBeatIdentifiersButNotTheirOwn) {
    const RawArtifactSegment a{4, {beat(3, 2.0, 700, BeatClassification::missed)}};
    const RawArtifactSegment b{4, {beat(3, 2.0, 700, BeatClassification::missed)}};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (RawArtifactSegment{5, b.beats}));
}
