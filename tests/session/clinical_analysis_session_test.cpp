/*
 * Tests ClinicalAnalysisSession: the beat time axis it derives from intervals, how construction
 * combines preferences with given options, how stored markers are placed and identified, and which
 * Property announcements each setter emits, in what order relative to the stored state. Further
 * tests cover how assignments interact with a spectral drag, how breathing results carry into
 * every new report, and when a rerun keeps the previous beats. Sessions read their defaults from
 * an InMemoryAnalysisPreferences when they are built, and AnnouncementRecorder listens to the
 * changed signal.
 */
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/session/session_test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace rythmora;
using session_test::AnnouncementRecorder;
using session_test::breathingAt;
using session_test::restingSeries;
using P = ClinicalAnalysisSession::Property;

namespace {

// Gives each test its own preferences store; a session reads it only when constructed, so defaults
// must be set before the session is built.
class SessionTest : public ::testing::Test {
  protected:
    InMemoryAnalysisPreferences prefs;
};

} // namespace

TEST(SessionBeatTimesTest, RunningSumWithA100MsFloor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        QList<double> intervals;
        QList<double> expected;
    };
    const Case cases[] = {
        {"whole seconds", {1000, 1000, 1000}, {1, 2, 3}},
        // A 60 ms interval (and NaN, and a negative one) moves the axis by 0.1 s.
        {"short interval", {60, 1000}, {0.1, 1.1}},
        {"NaN and negative", {nan, -5, 500}, {0.1, 0.2, 0.7}},
        {"no intervals", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> times = ClinicalAnalysisSession::beatTimes(c.intervals);
        // ASSERT stops the case on a size mismatch, so the loop below never indexes past either
        // list.
        ASSERT_EQ(times.size(), c.expected.size());
        for (qsizetype i = 0; i < times.size(); ++i)
            EXPECT_DOUBLE_EQ(times[i], c.expected[i]);
    }
}

// A marker tied to a beat is stored with that beat's time and written with three decimals; for
// whole-millisecond intervals the time must read back as the very same double, or the record
// differs from its own file. A running sum of seconds drifts off the millisecond grid within a
// few beats.
TEST(SessionBeatTimesTest, WholeMillisecondIntervalsGiveTimesThatThreeDecimalsCarryExactly) {
    QList<double> intervals;
    // Whole-millisecond intervals between 760 and 840 ms that vary from beat to beat, so summing
    // them in seconds would drift quickly.
    for (int i = 0; i < 2000; ++i)
        intervals.append(std::round(800 + 40 * std::sin(i * 0.3)));
    // The 60 ms interval is raised to 100 ms, and the 1e6 ms pause is 1000 s.
    intervals.append({60, 1e6}); // the floor, and a long pause
    const QList<double> times = ClinicalAnalysisSession::beatTimes(intervals);
    ASSERT_EQ(times.size(), intervals.size());
    // The marker line's text, spelled out from whole milliseconds.
    int64_t totalMs = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        // Mirrors the 100 ms floor in integer milliseconds, so the total stays exact.
        totalMs += std::max<int64_t>(100, static_cast<int64_t>(intervals[i]));
        const std::string written =
            std::to_string(totalMs / 1000) + "." + std::to_string(1000 + totalMs % 1000).substr(1);
        // Read as the file's reader does, with a point whatever the process locale.
        double read = 0;
        // std::from_chars ignores the locale, so a decimal point always parses.
        ASSERT_EQ(std::from_chars(written.data(), written.data() + written.size(), read).ec, std::errc{});
        // Exact equality rather than EXPECT_DOUBLE_EQ, because the written value must read back
        // bit for bit.
        ASSERT_EQ(times[i], read) << "beat " << i << ": " << written;
    }
}

TEST_F(SessionTest, CreationAnalysesAtOnceWithTheDefaults) {
    prefs.setDefaultFilterLevel(ArtifactCorrectionLevel::low);
    prefs.setDefaultAgeBracket(AgeBracket::age55_64);
    prefs.setDefaultBiologicalSex(BiologicalSex::female);
    const QList<double> rr = restingSeries(400);
    ClinicalAnalysisSession session(rr, prefs);

    EXPECT_EQ(session.rawRRIntervals(), rr);
    EXPECT_EQ(session.beatTimesSeconds().size(), rr.size());
    EXPECT_FALSE(session.analysisRange());
    EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::low);
    EXPECT_EQ(session.profile().ageBracket(), AgeBracket::age55_64);
    // The test expects the session to give the 55–64 bracket an age of 60.
    EXPECT_EQ(session.profile().age(), 60);
    EXPECT_EQ(session.profile().sex(), BiologicalSex::female);
    // With nothing given, the session starts from these confounding factors.
    EXPECT_EQ(session.confoundingFactors(), (ConfoundingFactors{true, false, false, false, false}));
    EXPECT_EQ(session.bandCutoffs(), FrequencyBandCutoffs::taskForceStandard());
    EXPECT_EQ(session.spectralInteraction(), SpectralInteractionState::idle());
    EXPECT_FALSE(session.respirationMetrics());
    EXPECT_FALSE(session.hasNormativeOverride());

    // The first run happened: a real report over all intervals and its diagnostic.
    EXPECT_EQ(session.report().rawRRIntervals(), rr);
    EXPECT_EQ(session.report().beats().size(), rr.size());
    EXPECT_GT(session.report().frequencyDomain().totalPower, 0);
    EXPECT_EQ(session.signalDiagnostic().totalBeats, rr.size());

    // Without a given profile every session gets a fresh identifier.
    ClinicalAnalysisSession other(rr, prefs);
    EXPECT_NE(other.profile().id(), session.profile().id());
    // Profile equality leaves out the identifier, so two profiles with different identifiers still
    // compare equal.
    EXPECT_EQ(other.profile(), session.profile());
}

TEST_F(SessionTest, CreationKeepsWhatItIsGiven) {
    const DemographicProfile profile(QUuid::createUuid(), int64_t{37}, BiologicalSex::male);
    const ConfoundingFactors factors{false, true, false, true, false};
    const FrequencyBandCutoffs cutoffs{0.03, 0.12, 0.36};
    const NormativeOverrides overrides{{50, 90}, {20, 60}, {30, 90}, {100, 1000}};
    // Overrides and their seed come from the preferences even when the other settings are given as
    // options.
    prefs.setNormativeOverrides(overrides);
    prefs.setNormativeOverrideSeed(NormativeOverrideSeed{AgeBracket::age25_34, BiologicalSex::female});

    ClinicalAnalysisSession session(restingSeries(300), prefs,
                                    {.filterLevel = ArtifactCorrectionLevel::strong,
                                     .profile = profile,
                                     .confoundingFactors = factors,
                                     .cutoffs = cutoffs});
    EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);
    EXPECT_EQ(session.profile().id(), profile.id());
    EXPECT_EQ(session.profile().age(), 37);
    EXPECT_EQ(session.confoundingFactors(), factors);
    EXPECT_EQ(session.bandCutoffs(), cutoffs);
    // A new session's drag state starts from the cutoffs it was given.
    EXPECT_EQ(session.spectralInteraction().provisionalCutoffs, cutoffs);
    EXPECT_EQ(session.report().bandCutoffs(), cutoffs);
    EXPECT_EQ(session.normativeOverrides(), overrides);
    EXPECT_EQ(session.normativeOverrideSeed(),
              (NormativeOverrideSeed{AgeBracket::age25_34, BiologicalSex::female}));
    EXPECT_TRUE(session.hasNormativeOverride());
}

TEST_F(SessionTest, AutomaticLevelOpensAsNoneButCanBeChosenLater) {
    ClinicalAnalysisSession given(restingSeries(200), prefs,
                                  {.filterLevel = ArtifactCorrectionLevel::automatic});
    // An automatic level is not applied at creation, whether it is given as an option or comes
    // from the preferences.
    EXPECT_EQ(given.filterLevel(), ArtifactCorrectionLevel::none);

    prefs.setDefaultFilterLevel(ArtifactCorrectionLevel::automatic);
    ClinicalAnalysisSession fromPreferences(restingSeries(200), prefs);
    EXPECT_EQ(fromPreferences.filterLevel(), ArtifactCorrectionLevel::none);

    AnnouncementRecorder recorder(fromPreferences);
    // Once the session exists, setFilterLevel accepts automatic, stores it and reruns the
    // analysis.
    fromPreferences.setFilterLevel(ArtifactCorrectionLevel::automatic);
    EXPECT_EQ(fromPreferences.filterLevel(), ArtifactCorrectionLevel::automatic);
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::filterLevel, P::report}));
    EXPECT_EQ(fromPreferences.report().filterLevel(), ArtifactCorrectionLevel::automatic);
}

TEST_F(SessionTest, StoredMarkersArePlacedOnTheirBeats) {
    // Ten 1 s intervals: interval k ends at k + 1 s.
    const QList<double> rr(10, 1000.0);
    auto marker = [](std::optional<int64_t> beat, double time) {
        return ChronogramMarker{QUuid::createUuid(), time, beat, "m"};
    };
    const QList<ChronogramMarker> given{marker(5, 99), marker(12, 7.5), marker(-1, 3),
                                        marker(std::nullopt, 4.25)};
    ClinicalAnalysisSession session(rr, prefs, {.markers = given});

    const QList<ChronogramMarker> &m = session.markers();
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0].timeSeconds, 6);    // end of interval 5
    EXPECT_EQ(m[1].timeSeconds, 7.5);  // index beyond the record: its own time
    // A negative beat index is placed at 0 s rather than left at its stored time.
    EXPECT_EQ(m[2].timeSeconds, 0);    // negative index
    EXPECT_EQ(m[3].timeSeconds, 4.25); // no beat: unchanged, and the list is not sorted
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(m[i].id, given[i].id);
        EXPECT_EQ(m[i].beatIndex, given[i].beatIndex);
    }
}

// A marker without an identifier could not be stored; the session gives it one, at creation as
// when markers are written, and keeps those it was given.
TEST_F(SessionTest, MarkersWithoutAnIdentifierGetOne) {
    const QUuid kept = QUuid::createUuid();
    const QList<ChronogramMarker> given{{QUuid(), 2, std::nullopt, "a"}, {kept, 3, std::nullopt, "b"}};
    ClinicalAnalysisSession session(QList<double>(10, 1000.0), prefs, {.markers = given});
    ASSERT_EQ(session.markers().size(), 2);
    EXPECT_FALSE(session.markers()[0].id.isNull());
    // The marker keeps everything it was given except the identifier it lacked.
    EXPECT_TRUE(session.markers()[0].hasSameContent(given[0]));
    EXPECT_EQ(session.markers()[1].id, kept);

    // setMarkers fills in missing identifiers the same way, and gives each marker a different one.
    session.setMarkers({{QUuid(), 4, int64_t{3}, "c"}, {QUuid(), 5, std::nullopt, "d"}});
    ASSERT_EQ(session.markers().size(), 2);
    EXPECT_FALSE(session.markers()[0].id.isNull());
    EXPECT_FALSE(session.markers()[1].id.isNull());
    EXPECT_NE(session.markers()[0].id, session.markers()[1].id);
}

TEST_F(SessionTest, AnnouncementsOfEachAssignment) {
    const RespirationMetrics breathing = breathingAt(0.25);
    struct Case {
        const char *name;
        std::function<void(ClinicalAnalysisSession &)> act;
        std::vector<P> expected;
    };
    // Assigning an equal value still announces the property but skips the rerun and its report
    // announcement. A profile that differs only in its identifier counts as equal for this
    // purpose.
    const std::vector<Case> cases = {
        {"same level", [](auto &s) { s.setFilterLevel(ArtifactCorrectionLevel::none); }, {P::filterLevel}},
        {"new level",
         [](auto &s) { s.setFilterLevel(ArtifactCorrectionLevel::medium); },
         {P::filterLevel, P::report}},
        {"equal profile, other identifier",
         [](auto &s) {
             s.setProfile(DemographicProfile(QUuid::createUuid(), AgeBracket::age35_44, BiologicalSex::male));
         },
         {P::profile}},
        {"other age",
         [](auto &s) { s.setProfile(s.profile().with(std::nullopt, int64_t{41})); },
         {P::profile, P::report}},
        {"other sex",
         [](auto &s) { s.setProfile(s.profile().with(std::nullopt, std::nullopt, BiologicalSex::female)); },
         {P::profile, P::report}},
        {"equal cutoffs",
         [](auto &s) {
             // These values equal the default cutoffs of a new session, so nothing is recomputed.
             s.setBandCutoffs({0.04, 0.15, 0.40});
         },
         {P::bandCutoffs}},
        {"new cutoffs",
         [](auto &s) {
             // Changed cutoffs also announce spectralInteraction, then the report once the
             // analysis has run again.
             s.setBandCutoffs({0.04, 0.15, 0.41});
         },
         {P::bandCutoffs, P::spectralInteraction, P::report}},
        {"confounding factors", [](auto &s) { s.setConfoundingFactors({}); }, {P::confoundingFactors}},
        {"markers", [](auto &s) { s.setMarkers({}); }, {P::markers}},
        {"breathing metrics",
         [&](auto &s) { s.setRespirationMetrics(breathing); },
         {P::respirationMetrics, P::report}},
        // No equality test for breathing results: storing none again still runs.
        {"no breathing metrics again",
         [](auto &s) { s.setRespirationMetrics(std::nullopt); },
         {P::respirationMetrics, P::report}},
        {"coherence",
         [](auto &s) { s.setRespirationCoherence(RespirationCoherence{}); },
         {P::respirationCoherence, P::report}},
        {"explicit run", [](auto &s) { s.runAnalysis(s.bandCutoffs()); }, {P::report}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so announcements from earlier cases do not accumulate.
        ClinicalAnalysisSession session(
            restingSeries(250), prefs,
            {.profile = DemographicProfile(QUuid::createUuid(), AgeBracket::age35_44, BiologicalSex::male)});
        // Attached after construction, so the first analysis run is not recorded.
        AnnouncementRecorder recorder(session);
        c.act(session);
        EXPECT_EQ(recorder.announced(), c.expected);
    }
}

TEST_F(SessionTest, AnnouncementComesAfterTheStore) {
    ClinicalAnalysisSession session(restingSeries(250), prefs);
    const FrequencyBandCutoffs after{0.05, 0.15, 0.40};
    std::vector<FrequencyBandCutoffs> seenAtAnnouncement;
    std::vector<double> reportCutoffAtAnnouncement;
    QObject context;
    // The context object limits the connection to this test; the lambda reads the session while
    // the signal is being emitted.
    QObject::connect(&session, &ClinicalAnalysisSession::changed, &context, [&](P p) {
        if (p == P::bandCutoffs) seenAtAnnouncement.push_back(session.bandCutoffs());
        if (p == P::report) reportCutoffAtAnnouncement.push_back(session.report().bandCutoffs().vlfLfCutoff);
    });

    session.setBandCutoffs(after);
    // The second, equal assignment is announced but does not rerun the analysis, so only one
    // report cutoff is recorded.
    session.setBandCutoffs(after); // equal: announced all the same
    EXPECT_EQ(seenAtAnnouncement, (std::vector<FrequencyBandCutoffs>{after, after}));
    // The report is announced once the new one is in place.
    EXPECT_EQ(reportCutoffAtAnnouncement, (std::vector<double>{0.05}));
    EXPECT_EQ(session.report().bandCutoffs(), after);
}

TEST_F(SessionTest, CutoffsAssignedDuringADragKeepTheDragsOwn) {
    ClinicalAnalysisSession session(restingSeries(300), prefs);
    // Starting at 0.15 takes hold of the LF/HF boundary; the update moves it to 0.2.
    session.handleSpectralDragStart(0.15);
    session.handleSpectralDragUpdate(0.2);
    const FrequencyBandCutoffs dragged{0.04, 0.20, 0.40};
    ASSERT_EQ(session.spectralInteraction().provisionalCutoffs, dragged);

    AnnouncementRecorder recorder(session);
    // An assignment during a drag stores the cutoffs and reruns the report, but it neither
    // announces spectralInteraction nor changes the dragged cutoffs or ends the drag.
    session.setBandCutoffs({0.05, 0.16, 0.42});
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::bandCutoffs, P::report}));
    EXPECT_EQ(session.spectralInteraction().provisionalCutoffs, dragged);
    EXPECT_TRUE(session.spectralInteraction().isDragging(BandCutoffBoundary::lfHf));
    EXPECT_EQ(session.report().bandCutoffs(), (FrequencyBandCutoffs{0.05, 0.16, 0.42}));
}

TEST_F(SessionTest, BreathingResultsTravelWithEveryReport) {
    ClinicalAnalysisSession session(restingSeries(300), prefs);
    RespirationCoherence coherence;
    coherence.hasCoherence = true;
    coherence.coherenceLf = 0.5;
    session.setRespirationMetrics(breathingAt(0.25));
    session.setRespirationCoherence(coherence);

    // The triggers run in order on one session, so each starts from the state the previous one
    // left. The drag starts at 0.2 because the cutoffs trigger moved the LF/HF boundary there, and
    // the drag-end trigger finishes the drag begun in the trigger before it.
    const std::vector<std::pair<const char *, std::function<void()>>> triggers = {
        {"level", [&] { session.setFilterLevel(ArtifactCorrectionLevel::strong); }},
        {"profile", [&] { session.setProfile(session.profile().with(AgeBracket::age18_24)); }},
        {"cutoffs", [&] { session.setCutoffs(std::nullopt, 0.2, std::nullopt); }},
        {"window",
         [&] {
             session.setAnalysisRange(IntervalRange{10, 200});
         }},
        {"drag update",
         [&] {
             session.handleSpectralDragStart(0.2);
             session.handleSpectralDragUpdate(0.22);
         }},
        {"drag end", [&] { session.handleSpectralDragEnd(0.23); }},
    };
    for (const auto &[name, trigger] : triggers) {
        SCOPED_TRACE(name);
        AnnouncementRecorder recorder(session);
        trigger();
        // At least one analysis must run; the report must then still carry the breathing metrics
        // and coherence set before the loop.
        EXPECT_GE(recorder.analyses(), 1);
        EXPECT_EQ(session.report().respiration(), breathingAt(0.25));
        EXPECT_EQ(session.report().respirationCoherence(), coherence);
    }
}

// A run that changes only the cutoffs or the profile takes the beats over from the run before
// (same identifiers); a change of the intervals or of the level converts them anew. Either way
// the report is the one a session created with those settings computes.
TEST_F(SessionTest, BeatsAreTakenOverOnlyWhileIntervalsAndLevelStay) {
    QList<double> rr = restingSeries(600);
    // Two artifacts ensure that the medium level produces artifact segments, so reuse of the
    // segments is exercised too.
    rr[100] = 1900; // artifacts, so that segments are taken over too
    rr[300] = 420;
    const DemographicProfile older(QUuid::createUuid(), AgeBracket::age55_64, BiologicalSex::female);
    ClinicalAnalysisSession session(rr, prefs, {.filterLevel = ArtifactCorrectionLevel::medium});
    ASSERT_FALSE(session.report().rawArtifactSegments().isEmpty());

    struct Step {
        const char *name;
        std::function<void()> change;
        bool beatsKept;
    };
    // The steps run in order on one session. Whether beats are kept depends only on the change
    // since the previous step: changing the window, even moving its start by one, or the level
    // converts the beats anew.
    const Step steps[] = {
        {"cutoffs",
         [&] {
             session.setBandCutoffs({0.04, 0.21, 0.4});
         },
         true},
        {"profile", [&] { session.setProfile(older); }, true},
        {"level", [&] { session.setFilterLevel(ArtifactCorrectionLevel::strong); }, false},
        {"cutoffs again",
         [&] {
             session.setBandCutoffs({0.03, 0.15, 0.4});
         },
         true},
        {"window",
         [&] {
             session.setAnalysisRange(IntervalRange{50, 550});
         },
         false},
        {"cutoffs in the window",
         [&] {
             session.setBandCutoffs({0.04, 0.15, 0.4});
         },
         true},
        {"same window anew",
         [&] {
             session.setAnalysisRange(IntervalRange{51, 550});
         },
         false},
        {"whole record", [&] { session.resetAnalysisRange(); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Whether beats were kept is judged by the identifier of the first beat.
        const QUuid before = session.report().beats()[0].id;
        step.change();
        EXPECT_EQ(session.report().beats()[0].id == before, step.beatsKept);

        // A new session built with the same settings is the reference result. Report equality
        // leaves out identifiers, so kept and new beats compare alike.
        ClinicalAnalysisSession fresh(rr, prefs,
                                      {.filterLevel = session.filterLevel(),
                                       .profile = session.profile(),
                                       .cutoffs = session.bandCutoffs()});
        // The window can only be set after construction, so the reference applies it the same way.
        if (session.analysisRange()) fresh.setAnalysisRange(session.analysisRange());
        EXPECT_EQ(session.report(), fresh.report());
        EXPECT_EQ(session.signalDiagnostic(), fresh.signalDiagnostic());
    }
}
