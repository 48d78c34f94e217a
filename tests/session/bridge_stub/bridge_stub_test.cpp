/*
 * Drives the HRVCoreBridge functions against a stub C engine. stub_engine::control() holds what
 * the bridge last sent, counts release calls, and lets a test set a return status or fill the
 * result structs. Each test resets the stub first: the fixture does so in SetUp, and loops reset
 * per case. The tests check that bridge calls copy Qt-side values into the engine's input records.
 * They also check that engine results come back as model values or a BridgeError, even with
 * unknown codes, null pointers or bad segment indices. Each result must be released the expected
 * number of times.
 */
#include "session/hrv_core_bridge.h"
#include "tests/support/stub_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;
namespace bridge = rythmora::HRVCoreBridge;

namespace {

class BridgeStub : public ::testing::Test {
  protected:
    void SetUp() override { stub_engine::reset(); }
    // The stub's state is shared and persists across calls until stub_engine::reset.
    stub_engine::Control &engine() { return stub_engine::control(); }

    // The five strings are distinct so lastTexts can show which one landed at index 0 and which at
    // index 4.
    static bridge::AnalysisTexts texts() { return {"reason", "Heart Rate", "RMSSD", "SDNN", "HF Power"}; }
    // Defaults are two intervals, no overrides, no correction and a 37-year-old man, so each test
    // changes only what it checks.
    ClinicalAnalysisOutcome
    analyze(const QList<double> &rr = {800, 810}, std::optional<NormativeOverrides> overrides = std::nullopt,
            ArtifactCorrectionLevel level = ArtifactCorrectionLevel::none,
            DemographicProfile profile = DemographicProfile(QUuid::createUuid(), 37, BiologicalSex::male)) {
        return bridge::analyze(rr, level, profile, FrequencyBandCutoffs::taskForceStandard(), texts(),
                               overrides);
    }
};

TEST_F(BridgeStub, FillsTheInputRecord) {
    const NormativeOverrides overrides{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    analyze({800, 900, 1000}, overrides, ArtifactCorrectionLevel::veryStrong,
            DemographicProfile(QUuid::createUuid(), AgeBracket::age75Plus, BiologicalSex::female));
    const hrv_core_analysis_input &in = engine().lastInput;
    EXPECT_EQ(engine().lastIntervals, (std::vector<double>{800, 900, 1000}));
    // These lines pin the mapping: veryStrong sends 5, age75Plus sends bracket 6 with age 80, and
    // female sends 1. The eight override bounds go in the order mean HR, RMSSD, SDNN, HF power,
    // lower before upper. That order is why got[i] must equal i + 1.
    EXPECT_EQ(in.correction_level, 5);
    EXPECT_EQ(in.demographics.age_bracket, 6);
    EXPECT_EQ(in.demographics.age, 80);
    EXPECT_EQ(in.demographics.is_female, 1);
    EXPECT_EQ(in.cutoffs.lf_hf_hz, 0.15);
    EXPECT_EQ(in.overrides.has_overrides, 1);
    const double got[8] = {in.overrides.mean_hr_lower,  in.overrides.mean_hr_upper, in.overrides.rmssd_lower,
                           in.overrides.rmssd_upper,    in.overrides.sdnn_lower,    in.overrides.sdnn_upper,
                           in.overrides.hf_power_lower, in.overrides.hf_power_upper};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got[i], i + 1);
    EXPECT_EQ(engine().lastTexts[0], "reason");
    EXPECT_EQ(engine().lastTexts[4], "HF Power");

    // The second call's fields are rewritten, not carried over from the first call. With no
    // overrides, has_overrides is 0 and the bounds are zero.
    analyze({}, std::nullopt, ArtifactCorrectionLevel::automatic);
    EXPECT_EQ(engine().lastInput.rr_count, 0u);
    EXPECT_EQ(engine().lastInput.correction_level, 1);
    EXPECT_EQ(engine().lastInput.demographics.is_female, 0);
    EXPECT_EQ(engine().lastInput.overrides.has_overrides, 0);
    EXPECT_EQ(engine().lastInput.overrides.hf_power_upper, 0.0);
}

TEST_F(BridgeStub, NonZeroStatusThrowsAndReleasesNothing) {
    // Each failing status must throw a status-kind BridgeError carrying that same code, and the
    // release count stays zero.
    for (hrv_core_status status : {HRV_CORE_INVALID_ARGUMENT, HRV_CORE_ALLOCATION_FAILED}) {
        stub_engine::reset();
        engine().analyzeStatus = status;
        try {
            analyze();
            FAIL() << "expected a bridge error";
        } catch (const bridge::BridgeError &e) {
            EXPECT_EQ(e.kind(), bridge::BridgeError::Kind::status);
            EXPECT_EQ(e.status(), status);
        }
        EXPECT_EQ(engine().freeCalls, 0);
    }
}

TEST_F(BridgeStub, SegmentsOutsideTheBeatsThrowAllocationAndStillReleaseOnce) {
    // Static, so the pointers the capture-less fill lambda stores in the result stay valid after
    // the lambda returns.
    static hrv_core_beat beats[3] = {{0, 0.8, 800, 800, 0}, {1, 1.6, 800, 800, 1}, {2, 2.4, 800, 800, 0}};
    struct Case {
        int64_t first, last;
        bool valid;
    } cases[] = {{5, 4, false}, {0, 3, false}, {-1, 0, false}, {0, 0, true}, {1, 2, true}};
    for (const Case &c : cases) {
        stub_engine::reset();
        static hrv_core_artifact_segment segment;
        segment = {7, c.first, c.last};
        engine().fillAnalysis = [](hrv_core_analysis_result &r) {
            r.beats = beats;
            r.beat_count = 3;
            r.segments = &segment;
            r.segment_count = 1;
        };
        if (c.valid) {
            const auto outcome = analyze();
            ASSERT_EQ(outcome.report.rawArtifactSegments().size(), 1);
            const auto &seg = outcome.report.rawArtifactSegments()[0];
            EXPECT_EQ(seg.id, 7);
            // The range is inclusive: 1..2 yields two beats and 0..0 yields one.
            ASSERT_EQ(seg.beats.size(), c.last - c.first + 1);
            // The segment's beats are the report's own, identifiers included.
            EXPECT_EQ(seg.beats[0].id, outcome.report.beats()[c.first].id);
        } else {
            try {
                analyze();
                FAIL() << c.first << ".." << c.last;
            } catch (const bridge::BridgeError &e) {
                EXPECT_EQ(e.kind(), bridge::BridgeError::Kind::allocation);
            }
        }
        // The result is released exactly once, whether conversion succeeds or throws.
        EXPECT_EQ(engine().freeCalls, 1);
    }
}

TEST_F(BridgeStub, UnknownCodesAndNullsTakeTheirFallbacks) {
    // Classification 7 is not a known code and must fall back to normal.
    static hrv_core_beat beats[1] = {{0, 0.8, 800, 790, 7}};
    static char name[] = "Heart Rate", id[] = "meanHR", unit[] = "bpm", reason[] = "why";
    // By the expectations below: an unknown status (the 5 in the first row) falls back to normal,
    // and a gauge of 1.3 is clamped to 1.0. A null name becomes an empty string, -0.2 becomes 0.0,
    // and a NaN position passes through.
    static hrv_core_metric_evaluation evaluations[4] = {
        {name, id, 60, unit, 65, 5, 55, 75, 1, 5, 1.3, 1, nullptr},
        {nullptr, id, 60, unit, 65, 5, 55, 75, 1, 0, -0.2, 0, reason},
        {name, id, 60, unit, 65, 5, 55, 75, 1, 2, 0.5, 1, nullptr},
        {name, id, 60, unit, 65, 5, 55, 75, 1, 1, std::numeric_limits<double>::quiet_NaN(), 1, nullptr},
    };
    static char sliceId[] = "HF", sliceName[] = "HF";
    // The slice gives ten frequencies but a null power array, and its points must come back empty.
    static double freqs[10] = {0.15, 0.16};
    static hrv_core_band_slice slices[1] = {{sliceId, sliceName, freqs, nullptr, 10}};
    // Both 6 and -1 lie outside the level codes and must map to none, as must the suggested level
    // 9.
    for (int32_t level : {6, -1}) {
        stub_engine::reset();
        engine().fillAnalysis = [level](hrv_core_analysis_result &r) {
            r.correction_level = level;
            r.beats = beats;
            r.beat_count = 1;
            r.evaluations = evaluations;
            r.evaluation_count = 4;
            r.band_slices = slices;
            r.band_slice_count = 1;
            r.diagnostics.suggested_level = 9;
            r.frequency_domain.bin_count = 513; // with null arrays
        };
        const auto outcome = analyze();
        const auto &report = outcome.report;
        EXPECT_EQ(report.filterLevel(), ArtifactCorrectionLevel::none);
        EXPECT_EQ(outcome.diagnostic.suggestedFilterLevel, ArtifactCorrectionLevel::none);
        EXPECT_EQ(report.beats()[0].classification, BeatClassification::normal);
        EXPECT_TRUE(report.frequencyDomain().frequencies.isEmpty());
        const auto &e = report.demographicEvaluations();
        ASSERT_EQ(e.size(), 4);
        EXPECT_EQ(e[0].status, NormativeStatus::normal);
        EXPECT_EQ(e[0].normalizedGaugePosition, 1.0);
        EXPECT_FALSE(e[0].unavailabilityReason.has_value());
        EXPECT_EQ(e[1].metricName, "");
        EXPECT_EQ(e[1].normalizedGaugePosition, 0.0);
        EXPECT_FALSE(e[1].isAvailable);
        EXPECT_EQ(e[1].unavailabilityReason, QString("why"));
        EXPECT_EQ(e[2].status, NormativeStatus::aboveNormal);
        EXPECT_EQ(e[2].normalizedGaugePosition, 0.5);
        EXPECT_TRUE(std::isnan(e[3].normalizedGaugePosition));
        // Each converted evaluation gets its own new identifier.
        EXPECT_NE(e[0].id, e[2].id);
        ASSERT_EQ(report.spectralBands().size(), 1);
        EXPECT_TRUE(report.spectralBands()[0].points.isEmpty());
        EXPECT_EQ(engine().freeCalls, 1);
    }
}

TEST_F(BridgeStub, ReportProfileTakesTheBracketAgeAndANewIdentifier) {
    const DemographicProfile given =
        DemographicProfile::stored(QUuid::createUuid(), AgeBracket::age35_44, 37, BiologicalSex::female);
    const auto outcome = analyze({800, 810}, std::nullopt, ArtifactCorrectionLevel::none, given);
    // The report profile is rebuilt from the bracket: age 40 for 35-44 though 37 was given. Its id
    // differs from the given one.
    EXPECT_EQ(outcome.report.profile().age(), 40);
    EXPECT_EQ(outcome.report.profile().ageBracket(), AgeBracket::age35_44);
    EXPECT_EQ(outcome.report.profile().sex(), BiologicalSex::female);
    EXPECT_NE(outcome.report.profile().id(), given.id());
    EXPECT_EQ(engine().lastInput.demographics.age, 37); // the engine gets the profile's own age
}

TEST_F(BridgeStub, DefaultBoundsComeInMetricOrderOrNotAtAll) {
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age45_54, BiologicalSex::female);
    const auto bounds = bridge::defaultNormativeBounds(profile);
    ASSERT_TRUE(bounds);
    // 45-54 is bracket code 3; a woman's bounds are doubled; each metric has its own multiple.
    EXPECT_EQ(bounds->meanHR.lower, 80);
    EXPECT_EQ(bounds->rmssd.upper, 320);
    EXPECT_EQ(bounds->sdnn.lower, 240);
    EXPECT_EQ(bounds->hfPower.upper, 640);
    // A non-zero status makes defaultNormativeBounds return an empty optional instead of throwing.
    engine().boundsStatus = HRV_CORE_INVALID_ARGUMENT;
    EXPECT_FALSE(bridge::defaultNormativeBounds(profile));
}

TEST_F(BridgeStub, RespirationConversionAndRelease) {
    static double times[5] = {0, 0.04, 0.08, 0.12, 0.16};
    struct Case {
        int32_t method;
        RespirationExtractionMethod expected;
        double *values;
        uint64_t count;
        qsizetype points;
    };
    static double values[5] = {1, 2, 3, 4, 5};
    // Methods 3 and -1 fall back to none. A null values pointer or a zero count gives no waveform
    // points. A bias of 7 reads as true, so any non-zero value counts. The result is released once
    // per case either way.
    const Case cases[] = {{3, RespirationExtractionMethod::none, values, 5, 5},
                          {-1, RespirationExtractionMethod::none, nullptr, 5, 0},
                          {1, RespirationExtractionMethod::accelerometer, values, 0, 0},
                          {2, RespirationExtractionMethod::edr, values, 5, 5}};
    for (const Case &c : cases) {
        stub_engine::reset();
        engine().fillRespiration = [&c](hrv_core_respiration_result &r) {
            r.method = c.method;
            r.waveform_time_seconds = times;
            r.waveform_values = c.values;
            r.waveform_count = c.count;
            r.selected_axis = -1;
            r.slow_breathing_bias = 7;
            r.spectral_temporal_delta_cpm = -1;
        };
        // Signs survive the trip into the engine's sample arrays: z -6 of the second acc sample
        // and -70 microvolts are read back.
        const QList<AccSample> acc = {{1000, 1, -2, 3}, {2000, 4, 5, -6}};
        const QList<EcgSample> ecg = {{1500, -70}};
        const RespirationMetrics m = bridge::respirationMetrics(acc, ecg, 42.5);
        EXPECT_EQ(m.method, c.expected);
        EXPECT_EQ(m.waveformPoints.size(), c.points);
        EXPECT_EQ(m.selectedAxis, -1);
        EXPECT_TRUE(m.isSlowBreathingBias);
        EXPECT_EQ(engine().respirationFreeCalls, 1);
        ASSERT_EQ(engine().lastAcc.size(), 2u);
        EXPECT_EQ(engine().lastAcc[1].z, -6);
        EXPECT_EQ(engine().lastEcg[0].microvolts, -70);
        EXPECT_EQ(engine().lastRespirationInput.duration_seconds, 42.5);
    }
    stub_engine::reset();
    // On a failing status, nothing is released. The empty inputs still reach the engine, with an
    // acc count of 0.
    engine().respirationStatus = HRV_CORE_ALLOCATION_FAILED;
    EXPECT_THROW(bridge::respirationMetrics({}, {}, 30), bridge::BridgeError);
    EXPECT_EQ(engine().lastRespirationInput.acc_count, 0u);
    EXPECT_EQ(engine().respirationFreeCalls, 0);
}

TEST_F(BridgeStub, CoherenceConversionAndRelease) {
    static double f[513], rr[513], resp[513];
    // With has_coherence 0, the coherence list stays empty while the three 513-bin arrays are
    // copied in full. is_degraded 0 reads as not stale.
    engine().fillCoherence = [](hrv_core_coherence_result &r) {
        r.frequencies_hz = f;
        r.rr_psd = rr;
        r.resp_psd = resp;
        r.coherence = nullptr;
        r.bin_count = 513;
        r.segment_count = 5;
        r.is_degraded = 0;
        r.has_coherence = 0;
    };
    const RespirationCoherence c = bridge::respirationCoherence({}, {}, {800, 900}, 12.5, 4, 60);
    EXPECT_EQ(c.frequencies.size(), 513);
    EXPECT_EQ(c.rrPsd.size(), 513);
    EXPECT_EQ(c.respirationPsd.size(), 513);
    EXPECT_TRUE(c.coherence.isEmpty());
    EXPECT_FALSE(c.isStale);
    EXPECT_EQ(c.segmentCount, 5);
    EXPECT_EQ(engine().coherenceFreeCalls, 1);
    // The start time, sample rate and RR count must reach the engine as given.
    EXPECT_EQ(engine().lastCoherenceInput.start_seconds, 12.5);
    EXPECT_EQ(engine().lastCoherenceInput.sample_rate_hz, 4);
    EXPECT_EQ(engine().lastCoherenceInput.rr_count, 2u);

    stub_engine::reset();
    engine().fillCoherence = [](hrv_core_coherence_result &r) {
        r.frequencies_hz = f;
        r.rr_psd = rr;
        r.resp_psd = resp;
        r.bin_count = 0;
    };
    // A bin count of 0 gives empty lists even with non-null arrays.
    const RespirationCoherence empty = bridge::respirationCoherence({}, {}, {}, 0, 4, 60);
    EXPECT_TRUE(empty.frequencies.isEmpty() && empty.rrPsd.isEmpty() && empty.respirationPsd.isEmpty());

    stub_engine::reset();
    engine().coherenceStatus = HRV_CORE_INVALID_ARGUMENT;
    try {
        // An error status is carried in the thrown BridgeError, and no release is made.
        bridge::respirationCoherence({}, {}, {800}, 0, 0, 60);
        FAIL();
    } catch (const bridge::BridgeError &e) {
        EXPECT_EQ(e.status(), HRV_CORE_INVALID_ARGUMENT);
    }
    EXPECT_EQ(engine().coherenceFreeCalls, 0);
}

} // namespace
