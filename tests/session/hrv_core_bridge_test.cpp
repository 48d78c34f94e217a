// The bridge against the real engine, end to end.
#include "session/hrv_core_bridge.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using namespace rythmora;
namespace bridge = rythmora::HRVCoreBridge;

namespace {

// Beats whose intervals follow a 0.25 Hz breathing modulation: the HF peak lies at 0.25 Hz.
QList<double> modulatedSeries(double seconds, double hz, double amplitudeMs) {
    // Each interval is sampled at the current time t, and t is then advanced by that interval in
    // seconds. The loop stops once t reaches the given duration.
    QList<double> rr;
    double t = 0;
    while (t < seconds) {
        const double value = 900 + amplitudeMs * std::sin(2 * M_PI * hz * t);
        rr.append(value);
        t += value / 1000;
    }
    return rr;
}

// The reason text contains an en dash, so the test can check that non-ASCII text passes through
// intact. The four names follow the reason in the order of the engine's evaluations.
const bridge::AnalysisTexts kTexts{"Normative percentiles require standard Task Force bounds (0.15–0.40 Hz).",
                                   "Heart Rate", "RMSSD", "SDNN", "HF Power"};

TEST(HRVCoreBridge, AnalysesASeriesEndToEnd) {
    const QList<double> rr = modulatedSeries(600, 0.25, 40);
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age35_44, BiologicalSex::male);
    const ClinicalAnalysisOutcome outcome = bridge::analyze(
        rr, ArtifactCorrectionLevel::none, profile, FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    const ClinicalAnalysisReport &report = outcome.report;
    EXPECT_EQ(report.rawRRIntervals(), rr);
    EXPECT_EQ(report.beats().size(), rr.size());
    EXPECT_EQ(report.frequencyDomain().frequencies.size(), 513);
    EXPECT_EQ(report.frequencyDomain().powerSpectralDensity.size(), 513);
    // The peak may miss 0.25 Hz by at most 1/256 Hz.
    EXPECT_NEAR(report.frequencyDomain().hfPeakFrequency, 0.25, 1.0 / 256);
    EXPECT_GT(report.frequencyDomain().hfPower, report.frequencyDomain().lfPower);
    ASSERT_EQ(report.demographicEvaluations().size(), 4);
    // Evaluations are expected in this order, each with its identifier and the matching name from
    // kTexts.
    const char *order[] = {"meanHR", "rmssd", "sdnn", "hfPower"};
    const char *names[] = {"Heart Rate", "RMSSD", "SDNN", "HF Power"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(report.demographicEvaluations()[i].metricIdentifier, order[i]);
        EXPECT_EQ(report.demographicEvaluations()[i].metricName, names[i]);
        EXPECT_TRUE(report.demographicEvaluations()[i].isAvailable);
    }
    EXPECT_EQ(outcome.diagnostic.totalBeats, rr.size());
    EXPECT_GT(report.totalDurationSeconds(), 599);

    // Non-standard bands make the HF-power norm unavailable with the given reason (UTF-8 intact).
    const auto custom =
        bridge::analyze(rr, ArtifactCorrectionLevel::none, profile, {0.04, 0.2, 0.4}, kTexts, {});
    const auto &hf = custom.report.demographicEvaluations()[3];
    EXPECT_FALSE(hf.isAvailable);
    EXPECT_EQ(hf.unavailabilityReason, kTexts.hfUnavailableReason);
}

TEST(HRVCoreBridge, RepeatedAnalysesDifferOnlyInIdentifiers) {
    const QList<double> rr = modulatedSeries(300, 0.1, 30);
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age25_34, BiologicalSex::female);
    const auto a = bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile,
                                   FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    const auto b = bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile,
                                   FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    EXPECT_EQ(a, b); // equality leaves identifiers out
    // The two runs of the same series must still have different beat and profile identifiers.
    EXPECT_NE(a.report.beats()[0].id, b.report.beats()[0].id);
    EXPECT_NE(a.report.profile().id(), b.report.profile().id());
}

// Beat identifiers are made cheaply (not one random UUID per beat), yet keep what the views rely
// on: unique within a report, new with every analysis, never nil, and left out of equality.
TEST(HRVCoreBridge, BeatIdentifiersAreUniqueFreshAndNeverNil) {
    // At about 0.9 s per beat, 1200 s yields more than 1000 beats, which is enough to expose
    // repeated identifiers.
    const QList<double> rr = modulatedSeries(1200, 0.1, 30);
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age25_34, BiologicalSex::female);
    const auto a = bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile,
                                   FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    const auto b = bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile,
                                   FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    ASSERT_GT(a.report.beats().size(), 1000);
    QSet<QUuid> seen;
    for (const auto *outcome : {&a, &b})
        for (const ProcessedBeat &beat : outcome->report.beats()) {
            EXPECT_FALSE(beat.id.isNull());
            seen.insert(beat.id);
        }
    // If the set holds as many entries as both reports have beats, no identifier repeats within a
    // report or across the two.
    EXPECT_EQ(seen.size(), a.report.beats().size() + b.report.beats().size()) << "an identifier repeats";
    EXPECT_EQ(a.report.beats(), b.report.beats());
}

// An earlier outcome of the same series lends its beats (identifiers and all) to a run with other
// cutoffs; one whose counts disagree with the engine's result is not used.
TEST(HRVCoreBridge, BeatsOfTheSameSeriesAreTakenOver) {
    const QList<double> rr = modulatedSeries(600, 0.1, 30);
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age25_34, BiologicalSex::female);
    const auto first = bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile,
                                       FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    // Dropping the first ten intervals gives a beat count that cannot match the full series, so
    // this outcome must be refused.
    const auto other = bridge::analyze(rr.mid(10), ArtifactCorrectionLevel::medium, profile,
                                       FrequencyBandCutoffs::taskForceStandard(), kTexts, {});
    const auto plain =
        bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile, {0.04, 0.2, 0.4}, kTexts, {});

    // The last argument is an earlier outcome whose beats may be reused.
    const auto kept =
        bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile, {0.04, 0.2, 0.4}, kTexts, {}, &first);
    EXPECT_EQ(kept, plain);
    EXPECT_EQ(kept.report.beats()[0].id, first.report.beats()[0].id);

    const auto refused =
        bridge::analyze(rr, ArtifactCorrectionLevel::medium, profile, {0.04, 0.2, 0.4}, kTexts, {}, &other);
    EXPECT_EQ(refused, plain);
    // The refused outcome's beats are converted anew, so the identifiers differ.
    EXPECT_NE(refused.report.beats()[0].id, other.report.beats()[0].id);
}

TEST(HRVCoreBridge, OverridesReachTheEvaluations) {
    const QList<double> rr = modulatedSeries(300, 0.25, 30);
    const NormativeOverrides overrides{{40, 50}, {1, 2}, {3, 4}, {5, 6}};
    const auto outcome = bridge::analyze(rr, ArtifactCorrectionLevel::none,
                                         DemographicProfile(QUuid::createUuid(), 40, BiologicalSex::male),
                                         FrequencyBandCutoffs::taskForceStandard(), kTexts, overrides);
    const auto &meanHR = outcome.report.demographicEvaluations()[0];
    EXPECT_EQ(meanHR.lowerNormalBound, 40);
    EXPECT_EQ(meanHR.upperNormalBound, 50);
    // With 900 ms intervals the mean heart rate is about 60000 / 900 ≈ 67 bpm, which is above the
    // overridden upper bound of 50.
    EXPECT_EQ(meanHR.status, NormativeStatus::aboveNormal); // about 67 bpm
}

TEST(HRVCoreBridge, DefaultBoundsIgnoreTheAge) {
    const auto a =
        bridge::defaultNormativeBounds(DemographicProfile(QUuid::createUuid(), 36, BiologicalSex::male));
    const auto b =
        bridge::defaultNormativeBounds(DemographicProfile(QUuid::createUuid(), 44, BiologicalSex::male));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    for (const NormativeBounds &bounds : {a->meanHR, a->rmssd, a->sdnn, a->hfPower})
        EXPECT_LT(bounds.lower, bounds.upper);
}

TEST(HRVCoreBridge, BreathingCallsWithoutSamples) {
    // With no samples, the metrics report no extraction method and -1 as a sentinel.
    const RespirationMetrics metrics = bridge::respirationMetrics({}, {}, 30);
    EXPECT_EQ(metrics.method, RespirationExtractionMethod::none);
    EXPECT_EQ(metrics.selectedAxis, -1);
    EXPECT_EQ(metrics.spectralTemporalDeltaCpm, -1);
    const RespirationCoherence coherence = bridge::respirationCoherence({}, {}, {800, 810, 790}, 0, 4, 30);
    EXPECT_TRUE(coherence.isDegraded);
    EXPECT_FALSE(coherence.isStale);
    // FAIL is reached only if the call returns normally; the expected path goes through the catch
    // block.
    try {
        bridge::respirationCoherence({}, {}, {800, 810}, 0, 0, 30);
        FAIL() << "a rate of 0 is refused by the engine";
    } catch (const bridge::BridgeError &e) {
        // The engine's status code is carried inside the exception rather than being mapped to
        // another error.
        EXPECT_EQ(e.kind(), bridge::BridgeError::Kind::status);
        EXPECT_EQ(e.status(), HRV_CORE_INVALID_ARGUMENT);
    }
}

} // namespace
