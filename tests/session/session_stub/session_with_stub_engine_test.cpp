// The session over a stand-in engine: failures, what reaches the engine, the spectrum read-out,
// the exported markers after a shortened analysis, and the debounced normative overrides.
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/session/session_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/stub_engine.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace rythmora;
using session_test::AnnouncementRecorder;
using P = ClinicalAnalysisSession::Property;
using testsupport::loggedBy;

namespace {

// The debounce quiet period the tests assume. It serves as the lower bound on time after the last
// change and as padding for the waits.
constexpr int kQuietMs = 250;

class StubSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { stub_engine::reset(); }
    stub_engine::Control &engine() { return stub_engine::control(); }

    // Order of the pairs: mean HR, RMSSD, SDNN, HF power, the same order scaled() builds.
    static NormativeOverrides overridesA() { return {{60, 100}, {20, 50}, {30, 80}, {200, 900}}; }
    static NormativeOverrides overridesB() { return {{55, 95}, {25, 70}, {35, 90}, {150, 1200}}; }
    // Rebuilds the pairs from the last input the engine received, so they can be compared with
    // NormativeOverrides values.
    NormativeOverrides overridesSentToEngine() const {
        const hrv_core_normative_overrides &o = stub_engine::control().lastInput.overrides;
        return {{o.mean_hr_lower, o.mean_hr_upper},
                {o.rmssd_lower, o.rmssd_upper},
                {o.sdnn_lower, o.sdnn_upper},
                {o.hf_power_lower, o.hf_power_upper}};
    }

    InMemoryAnalysisPreferences prefs;
};

// Declared in this file's unnamed namespace. Only AnnouncementRecorder is imported from
// session_test, so unqualified calls here reach this edr version, not the accelerometer helper.
RespirationMetrics breathingAt(double hz) {
    RespirationMetrics m;
    m.method = RespirationExtractionMethod::edr;
    m.respirationRateHz = hz;
    return m;
}

// Multiplies both ends of every pair by the same factor.
NormativeOverrides scaled(const NormativeOverrides &o, double factor) {
    auto b = [factor](NormativeBounds x) { return NormativeBounds{x.lower * factor, x.upper * factor}; };
    return {b(o.meanHR), b(o.rmssd), b(o.sdnn), b(o.hfPower)};
}

// The line logged when a run fails with status 1, HRV_CORE_INVALID_ARGUMENT.
const char *const kFailureLine =
    "⚠️ [HRVCoreBridge] analyze a échoué : status(1) — rapport neutre fourni\n";

} // namespace

TEST_F(StubSessionTest, FailedRunPublishesTheNeutralReportAndKeepsTheDiagnostic) {
    const QList<double> rr{800, 810, 820, 830, 840, 850, 860, 870, 880, 890};
    ClinicalAnalysisSession session(rr, prefs);
    session.setRespirationMetrics(breathingAt(0.25));
    session.setRespirationCoherence(RespirationCoherence{});
    // The range {2, 6} covers intervals 2 to 5, four beats; the same as rr.mid(2, 4) below.
    session.setAnalysisRange(IntervalRange{2, 6});
    ASSERT_EQ(session.signalDiagnostic().totalBeats, 4);
    ASSERT_TRUE(session.report().respiration());

    engine().analyzeStatus = HRV_CORE_INVALID_ARGUMENT;
    AnnouncementRecorder recorder(session);
    // A filter change starts a run. The level is announced first, then the neutral report.
    EXPECT_EQ(loggedBy([&] { session.setFilterLevel(ArtifactCorrectionLevel::medium); }), kFailureLine);
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::filterLevel, P::report}));

    const ClinicalAnalysisReport &report = session.report();
    EXPECT_EQ(report.rawRRIntervals(), rr.mid(2, 4));
    EXPECT_EQ(report.filterLevel(), ArtifactCorrectionLevel::medium);
    EXPECT_EQ(report.profile(), session.profile());
    EXPECT_EQ(report.bandCutoffs(), session.bandCutoffs());
    EXPECT_TRUE(report.beats().isEmpty());
    EXPECT_FALSE(report.respiration()); // not even the session's own
    EXPECT_FALSE(report.respirationCoherence());
    // Neither value is the engine's, because a failed run returns no result.
    EXPECT_EQ(report.yAxisDomain().lower, 400);
    EXPECT_EQ(report.yAxisDomain().upper, 1400);
    EXPECT_EQ(report.totalDurationSeconds(), 0);
    EXPECT_EQ(report.frequencyDomain(), FrequencyDomainMetrics::zero());
    // The failed run does not replace the diagnostic of the last run that succeeded.
    EXPECT_EQ(session.signalDiagnostic().totalBeats, 4); // the previous run's
    EXPECT_TRUE(session.respirationMetrics());           // the inputs are kept

    // The neutral report carries the cutoffs of the run that failed, here a drag's.
    engine().analyzeStatus = HRV_CORE_ALLOCATION_FAILED;
    // A run started with explicit cutoffs, here failing with status 2, HRV_CORE_ALLOCATION_FAILED.
    EXPECT_EQ(loggedBy([&] {
                  session.runAnalysis({0.04, 0.22, 0.40});
              }),
              "⚠️ [HRVCoreBridge] analyze a échoué : status(2) — rapport neutre fourni\n");
    EXPECT_EQ(session.report().bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.22, 0.40}));

    // The next trigger analyses again.
    engine().analyzeStatus = HRV_CORE_OK;
    // Resetting the range starts a new run over all ten intervals. The breathing results kept by
    // the session reappear in its report.
    session.resetAnalysisRange();
    EXPECT_EQ(session.signalDiagnostic().totalBeats, 10);
    EXPECT_EQ(session.report().respiration(), breathingAt(0.25));
}

// Construction runs an analysis itself, so the failure is logged before the constructor returns.
TEST_F(StubSessionTest, CreationWithAFailingEngineStillGivesASession) {
    engine().analyzeStatus = HRV_CORE_INVALID_ARGUMENT;
    testsupport::LogCapture capture;
    ClinicalAnalysisSession session(QList<double>{900, 950}, prefs,
                                    {.filterLevel = ArtifactCorrectionLevel::low});
    EXPECT_EQ(capture.text(), kFailureLine);
    EXPECT_EQ(capture.categories(), QStringList{"rythmora.session"});
    // The empty report carries the intervals, the filter level and the profile, with default
    // cutoffs.
    EXPECT_EQ(session.report(), ClinicalAnalysisReport::empty({900, 950}, ArtifactCorrectionLevel::low,
                                                              session.profile(), FrequencyBandCutoffs{}));
    EXPECT_EQ(session.signalDiagnostic(), SignalDiagnosticSummary::zero());
}

TEST_F(StubSessionTest, EngineGetsTheInputsAndTheFiveTexts) {
    const DemographicProfile profile(QUuid::createUuid(), int64_t{68}, BiologicalSex::female);
    ClinicalAnalysisSession session(QList<double>{700, 720, 740}, prefs,
                                    {.filterLevel = ArtifactCorrectionLevel::strong,
                                     .profile = profile,
                                     .cutoffs = FrequencyBandCutoffs{0.03, 0.12, 0.35}});
    const hrv_core_analysis_input &in = engine().lastInput;
    EXPECT_EQ(engine().lastIntervals, (std::vector<double>{700, 720, 740}));
    EXPECT_EQ(in.correction_level, engineCode(ArtifactCorrectionLevel::strong));
    EXPECT_EQ(in.demographics.age, 68);
    EXPECT_EQ(in.demographics.is_female, 1);
    EXPECT_EQ(in.cutoffs.lf_hf_hz, 0.12);
    // The preferences hold no overrides, so the engine is told to use none.
    EXPECT_EQ(in.overrides.has_overrides, 0);
    // Without a translation the texts are the English keys themselves.
    const std::string expected[5] = {
        "Normative percentiles require standard Task Force bounds (0.15–0.40 Hz).", "Heart Rate", "RMSSD",
        "SDNN", "HF Power"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(engine().lastTexts[i], expected[i]);
}

TEST_F(StubSessionTest, HoverReadsTheSpectrumUnderThePointer) {
    engine().fillSpectrum = true; // bins at k/64 Hz with PSD k
    ClinicalAnalysisSession session(QList<double>(100, 1000.0), prefs);
    struct Case {
        double f;
        double bin;
        const char *band;
        double bandPower;
        std::optional<QString> peak;
    };
    // Nearest bin = round(f × 64): 0.1 → 6.4 → 6, 0.2 → 12.8 → 13, 0.255 → 16.32 → 16, 0.01 → 0.64
    // → 1. The bin is 0.7 × 64 = 44.8 is past the last bin, so it is held at 32.
    const Case cases[] = {
        {0.1, 6 / 64.0, "LF", 2, QString("LF")},    // nearest bin 6, the LF peak
        {0.2, 13 / 64.0, "HF", 3, std::nullopt},    // nearest bin 13
        {0.255, 16 / 64.0, "HF", 3, QString("HF")}, // the HF peak
        {0.01, 1 / 64.0, "VLF", 1, std::nullopt},
        {0.7, 32 / 64.0, "VHF", 4, std::nullopt}, // beyond the plot: the last bin within 0.5 Hz
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f);
        session.handleSpectralHover(c.f);
        const std::optional<SpectralCursorInspection> &r = session.spectralInteraction().cursorInspection;
        ASSERT_TRUE(r);
        EXPECT_EQ(r->freq, c.bin);
        // PSD equals the bin index k, so it is the bin frequency × 64.
        EXPECT_EQ(r->psd, c.bin * 64);
        EXPECT_EQ(r->bandName(), c.band);
        EXPECT_EQ(r->bandPower, c.bandPower);
        EXPECT_EQ(r->isPeak, c.peak.has_value());
        EXPECT_EQ(r->peakName, c.peak);
    }
    // A drag shows no read-out.
    session.handleSpectralDragStart(0.15);
    EXPECT_FALSE(session.spectralInteraction().cursorInspection);

    // Without a spectrum there is nothing to read, so hover gives no inspection.
    engine().fillSpectrum = false;
    ClinicalAnalysisSession bare(QList<double>(100, 1000.0), prefs);
    bare.handleSpectralHover(0.1);
    EXPECT_FALSE(bare.spectralInteraction().cursorInspection);
}

TEST_F(StubSessionTest, ExportedMarkersUseTheRecordsTimeAxis) {
    // Correction shortened the analysed series: the report lasts 50 s where the window lasts 60 s.
    engine().totalDurationSeconds = 50;
    ClinicalAnalysisSession session(QList<double>(200, 1000.0), prefs);
    // 200 intervals of 1000 ms put interval i at i seconds, so this window spans 60 s to 120 s.
    session.setAnalysisRange(IntervalRange{60, 120}); // 60 s … 120 s
    ASSERT_EQ(session.report().totalDurationSeconds(), 50);

    const ChronogramMarker nearEnd{QUuid::createUuid(), 115, std::nullopt, "recovery"};
    const ChronogramMarker atEnd{QUuid::createUuid(), 120.3, std::nullopt, "end"};
    session.setMarkers({nearEnd, atEnd});
    const QList<ChronogramMarker> exported = session.reportMarkers();
    ASSERT_EQ(exported.size(), 2);
    // Exported times count from the window start: 115 − 60 = 55. The marker at 120.3 is held at
    // the window's 60 s, not the report's 50 s.
    EXPECT_EQ(exported[0].timeSeconds, 55);
    EXPECT_EQ(exported[1].timeSeconds, 60);

    // The whole record: 200 s, whatever the report says.
    session.resetAnalysisRange();
    const ChronogramMarker last{QUuid::createUuid(), 199, std::nullopt, "last"};
    session.setMarkers({last});
    ASSERT_EQ(session.reportMarkers().size(), 1);
    // With no range the axis is the whole record, so 199 s is kept as is.
    EXPECT_EQ(session.reportMarkers().front().timeSeconds, 199);
}

TEST_F(StubSessionTest, OverridesReachTheEngineRescaledToTheProfile) {
    // Stand-in reference bounds: lower 10 × (bracket code + 1) × (metric's place), doubled for a
    // woman; upper twice that. Seed 25-34 male: 20 / 40 for the mean heart rate. Profile 55-64
    // female: 100 / 200. Every bound scales by 5.
    const NormativeOverrideSeed seed{AgeBracket::age25_34, BiologicalSex::male};
    // The seed is bracket code 1 and the profile bracket code 4: the codes the refused cases below
    // list.
    const DemographicProfile profile(QUuid::createUuid(), AgeBracket::age55_64, BiologicalSex::female);
    struct Case {
        const char *name;
        std::optional<NormativeOverrides> overrides;
        std::optional<NormativeOverrideSeed> seed;
        std::set<int32_t> refused;
        std::optional<NormativeOverrides> expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, seed, {}, std::nullopt},
        {"no seed: unscaled", overridesA(), std::nullopt, {}, overridesA()},
        {"seed and profile known: rescaled", overridesA(), seed, {}, scaled(overridesA(), 5)},
        {"seed bounds refused: unscaled", overridesA(), seed, {1}, overridesA()},
        {"profile bounds refused: unscaled", overridesA(), seed, {4}, overridesA()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stub_engine::reset();
        engine().refusedBrackets = c.refused;
        InMemoryAnalysisPreferences p;
        p.setNormativeOverrides(c.overrides);
        p.setNormativeOverrideSeed(c.seed);
        ClinicalAnalysisSession session(QList<double>{800, 800, 800}, p, {.profile = profile});
        // Follows the stored overrides even when they are sent unscaled.
        EXPECT_EQ(session.hasNormativeOverride(), c.overrides.has_value());
        EXPECT_EQ(session.effectiveNormativeOverrides(), c.expected);
        // The flag follows the effective overrides, not the stored ones.
        EXPECT_EQ(engine().lastInput.overrides.has_overrides, c.expected ? 1 : 0);
        if (c.expected) {
            EXPECT_EQ(overridesSentToEngine(), *c.expected);
        }
    }

    // A new profile rescales at its run: 35-44 male has 30 / 60, a factor 1.5 from the seed.
    InMemoryAnalysisPreferences p;
    p.setNormativeOverrides(overridesA());
    p.setNormativeOverrideSeed(seed);
    ClinicalAnalysisSession session(QList<double>{800, 800, 800}, p, {.profile = profile});
    // Changing the profile starts a run. 35-44 male gives 30, and 30 / 20 = 1.5 against the seed's
    // mean HR bound.
    session.setProfile(DemographicProfile(QUuid::createUuid(), AgeBracket::age35_44, BiologicalSex::male));
    EXPECT_EQ(overridesSentToEngine(), scaled(overridesA(), 1.5));
}

TEST_F(StubSessionTest, OverrideChangesAreDebouncedPerSession) {
    ClinicalAnalysisSession first(QList<double>{800, 800, 800}, prefs);
    ClinicalAnalysisSession second(QList<double>{900, 900}, prefs);
    AnnouncementRecorder firstRecorder(first), secondRecorder(second);

    // Two changes 50 ms apart. The quiet period counts from the second, which the timer marks.
    prefs.setNormativeOverrides(overridesA());
    QTest::qWait(50);
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();
    prefs.setNormativeOverrides(overridesB());
    EXPECT_FALSE(first.normativeOverrides()); // nothing before the quiet period

    // Up to 5 s for each session to publish one report.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return firstRecorder.analyses() > 0 && secondRecorder.analyses() > 0; }, 5000));
    // No run came before a full quiet period after the last change.
    EXPECT_GE(sinceLastChange.elapsed(), kQuietMs);
    // Leaves time for any second run, so a duplicate would show up in the recorders.
    QTest::qWait(kQuietMs + 150);
    // One run per session, with the last pair only; the stored overrides are not published.
    EXPECT_EQ(firstRecorder.announced(), (std::vector<P>{P::report}));
    EXPECT_EQ(secondRecorder.announced(), (std::vector<P>{P::report}));
    EXPECT_EQ(first.normativeOverrides(), overridesB());
    EXPECT_EQ(second.normativeOverrides(), overridesB());
    EXPECT_EQ(overridesSentToEngine(), overridesB());
}

TEST_F(StubSessionTest, AnUnchangedPairRunsNothing) {
    prefs.setNormativeOverrides(overridesA());
    ClinicalAnalysisSession session(QList<double>{800, 800, 800}, prefs);
    // Counts from after the construction run.
    const int calls = engine().analyzeCalls;

    // Away and back within the quiet period, then an equal seed (none) assigned again.
    prefs.setNormativeOverrides(overridesB());
    prefs.setNormativeOverrides(overridesA());
    prefs.setNormativeOverrideSeed(std::nullopt);
    QTest::qWait(kQuietMs + 200);
    // The net pair equals the one already applied, so the quiet period ends without a run.
    EXPECT_EQ(engine().analyzeCalls, calls);

    // A new seed alone changes the pair, and the stored overrides are rescaled from it.
    prefs.setNormativeOverrideSeed(NormativeOverrideSeed{AgeBracket::age18_24, BiologicalSex::male});
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().analyzeCalls > calls; }, 5000));
    EXPECT_EQ(session.normativeOverrideSeed(),
              (NormativeOverrideSeed{AgeBracket::age18_24, BiologicalSex::male}));
    // Seed 18-24 male: 10 / 20; the session's default profile 35-44 male: 30 / 60.
    EXPECT_EQ(overridesSentToEngine(), scaled(overridesA(), 3));
}

TEST_F(StubSessionTest, ReleasedSessionReceivesNoDelivery) {
    auto session = std::make_unique<ClinicalAnalysisSession>(QList<double>{800, 800, 800}, prefs);
    const int calls = engine().analyzeCalls;
    prefs.setNormativeOverrides(overridesA());
    QTest::qWait(50);
    // Destroys the session while its quiet period is still running.
    session.reset();
    QTest::qWait(kQuietMs + 200);
    // No run reached the engine after the session was gone.
    EXPECT_EQ(engine().analyzeCalls, calls);
}
