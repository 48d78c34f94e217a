/*
 * Tests the interactive side of ClinicalAnalysisSession: mapping time windows to beat ranges,
 * storing analysis ranges, editing band cutoffs by value, by preset or by dragging on the
 * spectrum, hover state, and chronogram markers. Each test builds a session over a list of RR
 * intervals in milliseconds, with the fixture's in-memory preferences. It drives the session only
 * through its public methods and then checks the resulting state. Most tests also check the exact
 * order of property announcements, which an AnnouncementRecorder captures. The recorder is created
 * or cleared just before the step under test, so earlier setup announcements never reach the
 * comparison.
 */
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/session/session_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace rythmora;
using session_test::AnnouncementRecorder;
using session_test::breathingAt;
using P = ClinicalAnalysisSession::Property;
using Affordance = SpectralInteractionState::CursorAffordance;
using Alignment = SpectralInteractionState::AnnotationAlignment;

namespace {

// Fed to beatRange and setCutoffs to check that a non-number gives no range and is taken as the
// lowest VLF/LF cutoff.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds count intervals of 1000 ms, so interval k ends at k + 1 s; for example,
// secondIntervals(3) has beats at 1, 2 and 3 s, and window seconds equal interval indices.
QList<double> secondIntervals(int count) { return QList<double>(count, 1000.0); }

// Compares within a few ULPs rather than exactly, because expected values such as 0.15 - 0.02 come
// from arithmetic whose last bit need not match the session's rounding.
void expectCutoffs(const FrequencyBandCutoffs &actual, const FrequencyBandCutoffs &expected) {
    EXPECT_DOUBLE_EQ(actual.vlfLfCutoff, expected.vlfLfCutoff);
    EXPECT_DOUBLE_EQ(actual.lfHfCutoff, expected.lfHfCutoff);
    EXPECT_DOUBLE_EQ(actual.hfVhfCutoff, expected.hfVhfCutoff);
}

// Gives each test a fresh preferences object, which every session in that test is built with.
class InteractionTest : public ::testing::Test {
  protected:
    InMemoryAnalysisPreferences prefs;
};

} // namespace

// --- Analysis window -----------------------------------------------------------------------------

TEST_F(InteractionTest, BeatRangeOfATimeWindow) {
    // Beat times 1, 2, 3 s.
    ClinicalAnalysisSession session(secondIntervals(3), prefs);
    // The bounds a and b are seconds in either order; expected is the half-open run of interval
    // indices whose end times fall after the smaller bound and at or before the larger one, or
    // nullopt when fewer than two such intervals exist.
    struct Case {
        const char *name;
        double a, b;
        std::optional<IntervalRange> expected;
    };
    // Traced on ends at 1, 2 and 3 s: 0.5…2.5 takes the ends 1 and 2, giving {0, 2}; 1.5…2.5 takes
    // only the end at 2, which is one interval, so it gives no range.
    const Case cases[] = {
        {"two beats", 0.5, 2.5, IntervalRange{0, 2}},
        {"reversed", 2.5, 0.5, IntervalRange{0, 2}},
        {"one beat only", 1.5, 2.5, std::nullopt},
        // A window starts where the interval before it ends: that interval is not in it.
        {"the end edge is included, the start edge belongs to the interval before", 1, 3,
         IntervalRange{1, 3}},
        {"just before the first beat's end", 0.99, 3, IntervalRange{0, 3}},
        {"whole record and beyond", -10, 10, IntervalRange{0, 3}},
        {"after the last beat", 3.5, 9, std::nullopt},
        {"before the first beat", -2, 0.5, std::nullopt},
        {"not a time", kNaN, 2.5, std::nullopt},
    };
    // SCOPED_TRACE tags any failure inside the loop with the case name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.beatRange(c.a, c.b), c.expected);
    }
    // With no intervals there are no beat times, so even a wide window finds nothing.
    ClinicalAnalysisSession empty(QList<double>{}, prefs);
    EXPECT_EQ(empty.beatRange(0, 100), std::nullopt);
}

// A range shown as a window and taken back from it is the same range, so an edge nobody drags
// never moves: every range of at least two beats, on intervals of uneven lengths (some counted as
// 100 ms on the time axis).
TEST_F(InteractionTest, ARangeTurnedIntoAWindowAndBackIsTheSameRange) {
    // Ten intervals, so the loops below try 9 + 8 + … + 1 = 45 ranges, each with at least two
    // intervals.
    const QList<double> rr{812, 47, 1004.5, 733, 733, 90, 1250, 640.25, 980, 801};
    ClinicalAnalysisSession session(rr, prefs);
    for (int64_t lower = 0; lower < rr.size(); ++lower) {
        // upper starts at lower + 2 because beatRange gives nullopt for windows holding fewer than
        // two beats, so shorter ranges could not round-trip.
        for (int64_t upper = lower + 2; upper <= rr.size(); ++upper) {
            const IntervalRange range{lower, upper};
            session.setAnalysisRange(range);
            const auto window = session.analysisWindowSeconds();
            // ASSERT stops the test here instead of dereferencing an empty window on the next
            // line.
            ASSERT_TRUE(window);
            EXPECT_EQ(session.beatRange(window->first, window->second), std::optional(range))
                << lower << " … " << upper;
        }
    }
}

// Checks clamping to the record's bounds, the announcement order (range, then report), and that a
// request clamping to the stored range announces nothing.
TEST_F(InteractionTest, RangeIsClampedStoredOnceAndAnalysed) {
    const QList<double> rr = secondIntervals(20);
    ClinicalAnalysisSession session(rr, prefs);
    AnnouncementRecorder recorder(session);

    // Both ends clamp, to 0 and 20, so the whole record is stored as an explicit range rather than
    // as no range.
    session.setAnalysisRange(IntervalRange{-3, 50});
    EXPECT_EQ(session.analysisRange(), (IntervalRange{0, 20}));
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::analysisRange, P::report}));

    recorder.clear();
    // Clamps to {0, 20} again, equal to what is stored, so there is neither an announcement nor a
    // new analysis.
    session.setAnalysisRange(IntervalRange{-1, 70}); // clamps to the same range
    EXPECT_TRUE(recorder.announced().empty());

    session.setAnalysisRange(IntervalRange{4, 9});
    // The upper bound is exclusive, so {4, 9} is the five intervals 4 to 8, which is rr.mid(4, 5);
    // both the effective intervals and the report's raw intervals follow the range.
    EXPECT_EQ(session.effectiveRawRR(), rr.mid(4, 5));
    EXPECT_EQ(session.report().rawRRIntervals(), rr.mid(4, 5));
    // The start is where interval 4 begins, which is the end of interval 3 at 4 s; the window ends
    // where interval 8 ends, at 9 s.
    EXPECT_EQ(session.analysisStartSeconds(), 4);
    EXPECT_EQ(session.analysisWindowSeconds(), (std::pair{4.0, 9.0}));

    // A selection of fewer than two beats restores the whole record.
    recorder.clear();
    // Only interval 9, which ends at 10 s, lies inside 9.5…10.2. That is one beat, so the stored
    // range is cleared, and the clearing is announced because a range was set before.
    session.setAnalysisTimeWindow(9.5, 10.2);
    EXPECT_FALSE(session.analysisRange());
    EXPECT_EQ(session.effectiveRawRR(), rr);
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::analysisRange, P::report}));

    recorder.clear();
    // No range is stored, so resetting changes nothing and announces nothing.
    session.resetAnalysisRange(); // already whole
    EXPECT_TRUE(recorder.announced().empty());
}

// Uses uneven intervals so that window seconds no longer equal indices; the start of a range is
// the end time of the interval before it.
TEST_F(InteractionTest, WindowSecondsFollowTheRange) {
    // Intervals of 0.5, 1, 1.5, 2 s end at 0.5, 1.5, 3, 5 s.
    ClinicalAnalysisSession session(QList<double>{500, 1000, 1500, 2000}, prefs);
    EXPECT_EQ(session.analysisStartSeconds(), 0);
    EXPECT_FALSE(session.analysisWindowSeconds());

    // The ends at 0.5 and 1.5 s fall inside 0…1.5, so the range is {0, 2}.
    session.setAnalysisTimeWindow(0, 1.5);
    EXPECT_EQ(session.analysisRange(), (IntervalRange{0, 2}));
    EXPECT_EQ(session.analysisStartSeconds(), 0); // a range from interval 0 starts at 0 s
    EXPECT_EQ(session.analysisWindowSeconds(), (std::pair{0.0, 1.5}));

    // The ends at 1.5, 3 and 5 s fall after 1.4, so the range is {1, 4}; its start is the end of
    // interval 0, at 0.5 s.
    session.setAnalysisTimeWindow(1.4, 5);
    EXPECT_EQ(session.analysisRange(), (IntervalRange{1, 4}));
    EXPECT_EQ(session.analysisStartSeconds(), 0.5);
    EXPECT_EQ(session.analysisWindowSeconds(), (std::pair{0.5, 5.0}));

    // An empty range analyses everything and has no window.
    session.setAnalysisRange(IntervalRange{2, 2});
    // The empty range {2, 2} makes the session fall back to all four intervals.
    EXPECT_EQ(session.effectiveRawRR().size(), 4);
    EXPECT_FALSE(session.analysisWindowSeconds());
}

// A range given upside down stood as it was: the whole record was analysed while the window,
// its start and the exported markers followed the bounds.
TEST_F(InteractionTest, AnUpsideDownRangeIsPutInOrder) {
    // Each case starts from no range, so storing the ordered and clamped result is always a change
    // that must be announced.
    const QList<double> rr = secondIntervals(20);
    ClinicalAnalysisSession session(rr, prefs);
    // Only the 6.5 s marker lies inside the final window of 4…9 s; the 15 s marker lies past it
    // and is left out of the report.
    session.addMarker(6.5, "inside");
    session.addMarker(15, "outside");
    AnnouncementRecorder recorder(session);
    // given is passed as-is; stored is the range after its bounds are ordered and clamped to 0…20.
    const struct {
        const char *name;
        IntervalRange given;
        IntervalRange stored;
    } cases[] = {
        {"upside down", {9, 4}, {4, 9}},
        {"upside down and clamped", {70, 12}, {12, 20}},
        {"both below the record", {-1, -5}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.resetAnalysisRange();
        recorder.clear();
        session.setAnalysisRange(c.given);
        // {-1, -5} is ordered to {-5, -1}, and both ends then clamp to 0, which leaves the empty
        // range {0, 0} stored.
        EXPECT_EQ(session.analysisRange(), c.stored);
        EXPECT_EQ(recorder.announced(), (std::vector<P>{P::analysisRange, P::report}));
        // The analysed intervals and the window are the same run of intervals.
        const auto window = session.analysisWindowSeconds();
        // An empty stored range analyses the whole record and has no window.
        if (c.stored.isEmpty()) {
            EXPECT_EQ(session.effectiveRawRR(), rr);
            EXPECT_FALSE(window);
            continue;
        }
        EXPECT_EQ(session.effectiveRawRR(), rr.mid(c.stored.lower, c.stored.upper - c.stored.lower));
        EXPECT_EQ(session.report().rawRRIntervals(), session.effectiveRawRR());
        ASSERT_TRUE(window);
        // With one-second intervals the window's bounds in seconds equal the stored interval
        // indices, for example {4, 9} gives 4.0 and 9.0.
        EXPECT_EQ(window->first, static_cast<double>(c.stored.lower));
        EXPECT_EQ(window->second, static_cast<double>(c.stored.upper));
        EXPECT_EQ(session.analysisStartSeconds(), window->first);
    }
    // The same window either way round: nothing to do.
    session.setAnalysisRange(IntervalRange{4, 9});
    recorder.clear();
    // {9, 4} orders to {4, 9}, which equals the stored range, so nothing is announced.
    session.setAnalysisRange(IntervalRange{9, 4});
    EXPECT_TRUE(recorder.announced().empty());
    ASSERT_EQ(session.reportMarkers().size(), 1);
    EXPECT_EQ(session.reportMarkers()[0].label, "inside");
    // Report markers are timed from the window's start: 6.5 s minus 4 s gives 2.5 s.
    EXPECT_EQ(session.reportMarkers()[0].timeSeconds, 2.5);
}

// With no intervals the clamped range has nothing to cover, so no range is stored, nothing is
// announced, and the effective intervals stay empty.
TEST_F(InteractionTest, RecordWithoutIntervalsNeverStoresARange) {
    ClinicalAnalysisSession session(QList<double>{}, prefs);
    AnnouncementRecorder recorder(session);
    session.setAnalysisRange(IntervalRange{0, 1});
    EXPECT_FALSE(session.analysisRange());
    EXPECT_TRUE(recorder.announced().empty());
    EXPECT_TRUE(session.effectiveRawRR().isEmpty());
}

// --- Band cutoffs --------------------------------------------------------------------------------

TEST_F(InteractionTest, EditedCutoffsAreRoundedAndKeptApart) {
    // v, l and h are new values for the VLF/LF, LF/HF and HF/VHF cutoffs, and an absent value
    // leaves that cutoff as it is. The cases show a 0.01 Hz rounding step, a 0.02 Hz minimum gap,
    // a 0.02 Hz floor and a 0.48 Hz ceiling.
    struct Case {
        const char *name;
        FrequencyBandCutoffs start;
        std::optional<double> v, l, h;
        FrequencyBandCutoffs expected;
    };
    const FrequencyBandCutoffs standard{0.04, 0.15, 0.40};
    // Worked examples: 0.034 rounds to 0.03 and is then raised to 0.04 + 0.02 = 0.06; a VLF/LF of
    // 0.5 stops at 0.15 - 0.02 = 0.13; an HF/VHF of 0.1 rises to 0.15 + 0.02 = 0.17. In "all
    // three", 0.08 rises to 0.07 + 0.02 = 0.09, and then 0.09 rises to 0.09 + 0.02 = 0.11.
    const Case cases[] = {
        {"VLF/LF below its floor", standard, 0.013, {}, {}, {0.02, 0.15, 0.40}},
        {"LF/HF rounds down, then the gap above VLF/LF", standard, {}, 0.034, {}, {0.04, 0.06, 0.40}},
        {"HF/VHF above its ceiling", standard, {}, {}, 0.7, {0.04, 0.15, 0.48}},
        {"half a step rounds away from zero", standard, {}, 0.125, {}, {0.04, 0.13, 0.40}},
        {"VLF/LF stops below LF/HF", standard, 0.5, {}, {}, {0.15 - 0.02, 0.15, 0.40}},
        {"HF/VHF stops above LF/HF", standard, {}, {}, 0.1, {0.04, 0.15, 0.17}},
        // The two limits of LF/HF cross here (0.12 from below, 0.11 from above): the upper wins.
        {"upper limit wins", {0.10, 0.12, 0.13}, {}, 0.5, {}, {0.10, 0.13 - 0.02, 0.13}},
        // Given together, each later limit uses the values settled before it.
        {"all three", standard, 0.07, 0.08, 0.09, {0.07, 0.07 + 0.02, 0.09 + 0.02}},
        // Cutoffs not given are neither rounded nor limited again.
        {"others untouched", {0.043, 0.151, 0.404}, {}, {}, 0.41, {0.043, 0.151, 0.41}},
        {"not a number", standard, kNaN, {}, {}, {0.02, 0.15, 0.40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The designated initialiser sets only the session's starting cutoffs and leaves its other
        // options at their defaults.
        ClinicalAnalysisSession session(secondIntervals(10), prefs, {.cutoffs = c.start});
        session.setCutoffs(c.v, c.l, c.h);
        expectCutoffs(session.bandCutoffs(), c.expected);
        // After setCutoffs, the committed cutoffs, the spectrum's provisional cutoffs and the
        // report's cutoffs must all agree.
        expectCutoffs(session.spectralInteraction().provisionalCutoffs, c.expected);
        expectCutoffs(session.report().bandCutoffs(), c.expected);
    }
}

// custom yields the standard values here; resetCutoffs returns to the task-force standard
// whichever preset was applied before it.
TEST_F(InteractionTest, PresetsAndReset) {
    struct Case {
        FrequencyBandPreset preset;
        FrequencyBandCutoffs expected;
    };
    const Case cases[] = {
        {FrequencyBandPreset::standard, {0.04, 0.15, 0.40}},
        {FrequencyBandPreset::resonanceBreathing, {0.04, 0.11, 0.40}},
        {FrequencyBandPreset::pediatric, {0.04, 0.20, 0.45}},
        {FrequencyBandPreset::custom, {0.04, 0.15, 0.40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(storedText(c.preset).toStdString());
        // The starting cutoffs {0.03, 0.2, 0.3} differ from every preset, so the first applyPreset
        // is always a real change that re-analyses.
        ClinicalAnalysisSession session(secondIntervals(10), prefs,
                                        {.cutoffs = FrequencyBandCutoffs{0.03, 0.2, 0.3}});
        AnnouncementRecorder recorder(session);
        session.applyPreset(c.preset);
        EXPECT_EQ(session.bandCutoffs(), c.expected);
        EXPECT_EQ(recorder.announced(), (std::vector<P>{P::bandCutoffs, P::spectralInteraction, P::report}));

        recorder.clear();
        // Applying the same preset again still announces bandCutoffs, but announces neither
        // spectralInteraction nor report.
        session.applyPreset(c.preset); // unchanged: announced, not analysed
        EXPECT_EQ(recorder.announced(), (std::vector<P>{P::bandCutoffs}));

        session.resetCutoffs();
        EXPECT_EQ(session.bandCutoffs(), FrequencyBandCutoffs::taskForceStandard());
    }
}

// --- Spectrum pointer ----------------------------------------------------------------------------

TEST_F(InteractionTest, HoverPicksTheNearestCutoffWithinTolerance) {
    // Dyadic cutoffs so that the midpoint is an exact tie.
    const FrequencyBandCutoffs cutoffs{0.125, 0.15625, 0.4375};
    // f is the pointer frequency in Hz. hovered is the cutoff that should be picked, and alignment
    // is where the annotation sits: leading below 0.05 Hz, trailing above 0.45 Hz, and centred
    // from 0.05 to 0.45 inclusive.
    struct Case {
        const char *name;
        double f;
        std::optional<BandCutoffBoundary> hovered;
        Alignment alignment;
    };
    // Traced: the midpoint of 0.125 and 0.15625 is 0.140625, and a tie picks the lower cutoff. The
    // tolerance is 0.015625, so 0.453125 still picks HF/VHF but 0.46 does not.
    const Case cases[] = {
        {"tie goes to the lower cutoff", 0.140625, BandCutoffBoundary::vlfLf, Alignment::center},
        {"just past the midpoint", 0.140625 + 0.0078125, BandCutoffBoundary::lfHf, Alignment::center},
        {"on HF/VHF", 0.4375, BandCutoffBoundary::hfVhf, Alignment::center},
        {"at the tolerance", 0.4375 + 0.015625, BandCutoffBoundary::hfVhf, Alignment::trailing},
        {"between bands", 0.3, std::nullopt, Alignment::center},
        {"low end", 0.03, std::nullopt, Alignment::leading},
        {"past the tolerance", 0.46, std::nullopt, Alignment::trailing},
        {"trailing edge itself is centred", 0.45, BandCutoffBoundary::hfVhf, Alignment::center},
        {"leading edge itself is centred", 0.05, std::nullopt, Alignment::center},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClinicalAnalysisSession session(secondIntervals(10), prefs, {.cutoffs = cutoffs});
        AnnouncementRecorder recorder(session);
        session.handleSpectralHover(c.f);
        const SpectralInteractionState &s = session.spectralInteraction();
        EXPECT_EQ(s.hoveredCutoff, c.hovered);
        // The resize cursor appears exactly when a cutoff is hovered; otherwise the default arrow
        // is shown.
        EXPECT_EQ(s.cursorAffordance, c.hovered ? Affordance::horizontalResize : Affordance::defaultArrow);
        EXPECT_EQ(s.cursorAlignment, c.alignment);
        EXPECT_FALSE(s.isDragging());
        // Hovering never moves a cutoff: the provisional cutoffs stay as the session started.
        EXPECT_EQ(s.provisionalCutoffs, cutoffs);
        // Each hover announces the spectral state once, even when it lands between bands, and
        // never triggers a report.
        EXPECT_EQ(recorder.announced(), (std::vector<P>{P::spectralInteraction}));
    }
}

TEST_F(InteractionTest, LeavingThePlotClearsTheHoverOnce) {
    ClinicalAnalysisSession session(secondIntervals(10), prefs);
    AnnouncementRecorder recorder(session);
    // Leaving the plot before any hover was set changes no state, so nothing is announced.
    session.handleSpectralHover(std::nullopt); // nothing set yet
    EXPECT_TRUE(recorder.announced().empty());

    session.handleSpectralHover(0.3); // away from every cutoff: still a published change
    session.handleSpectralHover(0.151);
    EXPECT_EQ(session.spectralInteraction().hoveredCutoff, BandCutoffBoundary::lfHf);
    session.handleSpectralHover(std::nullopt);
    EXPECT_EQ(session.spectralInteraction(), SpectralInteractionState::idle());
    // The state is already idle, so this second exit adds nothing; the three announcements come
    // from 0.3, from 0.151, and from the first exit.
    session.handleSpectralHover(std::nullopt);
    EXPECT_EQ(recorder.announced(),
              (std::vector<P>{P::spectralInteraction, P::spectralInteraction, P::spectralInteraction}));
}

TEST_F(InteractionTest, BreathingMarkerHoverHasHysteresis) {
    ClinicalAnalysisSession session(secondIntervals(10), prefs);
    session.handleSpectralHover(0.27);
    EXPECT_FALSE(session.spectralInteraction().isHoveringRespiration); // no breathing results yet

    // The steps below measure their distances from the 0.25 Hz breathing marker this sets.
    session.setRespirationMetrics(breathingAt(0.25));
    // Enter within 0.018 Hz, stay within 0.025 Hz.
    const std::pair<double, bool> steps[] = {
        {0.27, false}, // 0.02 away: too far to enter
        {0.265, true}, // 0.015 away: enters
        {0.27, true},  // 0.02 away: stays
        {0.274, true}, // 0.024 away: stays
        {0.28, false}, // 0.03 away: leaves
        {0.23, false}, // 0.02 away below: too far to enter again
        {0.234, true},
    };
    // Each step depends on whether the previous step was hovering, so the order matters. 0.23
    // fails to enter because the move to 0.28 had already left the marker.
    for (const auto &[f, hovering] : steps) {
        SCOPED_TRACE(f);
        session.handleSpectralHover(f);
        EXPECT_EQ(session.spectralInteraction().isHoveringRespiration, hovering);
    }
    session.handleSpectralHover(std::nullopt);
    EXPECT_FALSE(session.spectralInteraction().isHoveringRespiration);

    // A rate of 0 has no marker on the spectrum.
    session.setRespirationMetrics(breathingAt(0));
    // With a rate of 0 there is no marker, so even a pointer 0.001 Hz from zero does not hover it.
    session.handleSpectralHover(0.001);
    EXPECT_FALSE(session.spectralInteraction().isHoveringRespiration);
}

TEST_F(InteractionTest, DragMovesOnlyTheProvisionalCutoffAndAnalysesEveryUpdate) {
    ClinicalAnalysisSession session(secondIntervals(60), prefs);
    AnnouncementRecorder recorder(session);

    // A press far from every cutoff is a hover.
    session.handleSpectralDragStart(0.3);
    EXPECT_FALSE(session.spectralInteraction().isDragging());
    // An update without a drag in progress is handled as a hover and runs no analysis, as
    // analyses() staying 0 confirms.
    session.handleSpectralDragUpdate(0.31); // still no drag: a hover
    EXPECT_FALSE(session.spectralInteraction().isDragging());
    EXPECT_EQ(recorder.analyses(), 0);

    recorder.clear();
    // The grab reaches at least 0.02 Hz, which is wider than the hover tolerance of 0.015625 Hz
    // seen earlier.
    session.handleSpectralDragStart(0.17); // 0.02 from LF/HF, within the grab tolerance
    // s is a reference, so the later checks read the session's current state, not a copy.
    const SpectralInteractionState &s = session.spectralInteraction();
    EXPECT_TRUE(s.isDragging(BandCutoffBoundary::lfHf));
    EXPECT_EQ(s.hoveredCutoff, BandCutoffBoundary::lfHf);
    EXPECT_EQ(s.cursorAffordance, Affordance::horizontalResize);
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::spectralInteraction}));

    struct Move {
        double f;
        double lfHf; // the provisional LF/HF cutoff after the move
    };
    // Traced with the other cutoffs at 0.04 and 0.40: 0.39 is limited to 0.40 - 0.02 = 0.38, 0.01
    // is raised to 0.04 + 0.02 = 0.06, and 0.215 rounds up to 0.22.
    const Move moves[] = {
        {0.171, 0.17},       {0.174, 0.17}, // rounds to the same cutoff and analyses all the same
        {0.39, 0.40 - 0.02},                // stops below HF/VHF
        {0.01, 0.04 + 0.02},                // stops above VLF/LF
        {0.215, 0.22},                      // half a step, away from zero
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.f);
        recorder.clear();
        session.handleSpectralDragUpdate(m.f);
        EXPECT_DOUBLE_EQ(session.spectralInteraction().provisionalCutoffs.lfHfCutoff, m.lfHf);
        EXPECT_EQ(session.spectralInteraction().provisionalCutoffs.vlfLfCutoff, 0.04);
        EXPECT_EQ(session.spectralInteraction().provisionalCutoffs.hfVhfCutoff, 0.40);
        // Every update republishes the spectral state and re-analyses with the provisional
        // cutoffs, even when rounding leaves the cutoff where it was.
        EXPECT_EQ(recorder.announced(), (std::vector<P>{P::spectralInteraction, P::report}));
        EXPECT_DOUBLE_EQ(session.report().bandCutoffs().lfHfCutoff, m.lfHf);
        // The committed cutoffs stay at the defaults until the drag ends.
        EXPECT_EQ(session.bandCutoffs(), FrequencyBandCutoffs::taskForceStandard()); // not committed
    }

    // Hovering during a drag changes nothing.
    recorder.clear();
    // During a drag, a hover or a pointer leaving the plot is ignored and announces nothing.
    session.handleSpectralHover(0.4);
    session.handleSpectralHover(std::nullopt);
    EXPECT_TRUE(recorder.announced().empty());

    // Release inside the plot: last update, rest, commit, then the hover at the release point.
    session.handleSpectralDragEnd(0.231);
    EXPECT_EQ(recorder.announced(),
              (std::vector<P>{P::spectralInteraction, P::report, P::spectralInteraction, P::bandCutoffs,
                              P::spectralInteraction, P::report, P::spectralInteraction}));
    EXPECT_EQ(session.bandCutoffs(), (FrequencyBandCutoffs{0.04, 0.23, 0.40}));
    EXPECT_FALSE(session.spectralInteraction().isDragging());
    EXPECT_EQ(session.spectralInteraction().hoveredCutoff, BandCutoffBoundary::lfHf); // 0.001 from it
    EXPECT_EQ(session.report().bandCutoffs(), session.bandCutoffs());
}

TEST_F(InteractionTest, DragReleaseCases) {
    using Action = std::function<void(ClinicalAnalysisSession &)>;
    // drag sets up the gesture before recording starts; release is nullopt for a pointer outside
    // the plot. restsWithoutHover marks the cases whose release should leave no hovered cutoff.
    struct Case {
        const char *name;
        Action drag;
        std::optional<double> release;
        FrequencyBandCutoffs committed;
        std::vector<P> releaseAnnouncements;
        bool restsWithoutHover;
    };
    const P SI = P::spectralInteraction;
    const Case cases[] = {
        {"outside the plot commits the last cutoffs",
         [](auto &s) {
             // Pressing at 0.40 grabs HF/VHF, and 0.33 becomes its provisional value; the release
             // outside the plot commits that value without a final update.
             s.handleSpectralDragStart(0.40);
             s.handleSpectralDragUpdate(0.33);
         },
         std::nullopt,
         {0.04, 0.15, 0.33},
         {SI, P::bandCutoffs, SI, P::report},
         true},
        {"without movement still analyses",
         [](auto &s) { s.handleSpectralDragStart(0.15); },
         std::nullopt,
         {0.04, 0.15, 0.40},
         {SI, P::bandCutoffs, P::report},
         true},
        {"at the press point, unchanged",
         [](auto &s) { s.handleSpectralDragStart(0.15); },
         0.15,
         {0.04, 0.15, 0.40},
         {SI, P::report, SI, P::bandCutoffs, P::report, SI},
         false},
        {"far right clamps to the ceiling",
         [](auto &s) { s.handleSpectralDragStart(0.41); },
         0.7,
         {0.04, 0.15, 0.48},
         {SI, P::report, SI, P::bandCutoffs, SI, P::report, SI},
         false},
        {"far left clamps to the floor",
         [](auto &s) { s.handleSpectralDragStart(0.05); },
         -0.3,
         {0.02, 0.15, 0.40},
         {SI, P::report, SI, P::bandCutoffs, SI, P::report, SI},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClinicalAnalysisSession session(secondIntervals(60), prefs);
        // The gesture runs before the recorder exists, so releaseAnnouncements lists only what the
        // release itself publishes.
        c.drag(session);
        ASSERT_TRUE(session.spectralInteraction().isDragging());
        AnnouncementRecorder recorder(session);
        session.handleSpectralDragEnd(c.release);
        EXPECT_EQ(session.bandCutoffs(), c.committed);
        EXPECT_EQ(session.spectralInteraction().provisionalCutoffs, c.committed);
        EXPECT_EQ(session.report().bandCutoffs(), c.committed);
        EXPECT_FALSE(session.spectralInteraction().isDragging());
        EXPECT_EQ(recorder.announced(), c.releaseAnnouncements);
        // Only releases outside the plot are checked for no hover and the default arrow; a release
        // inside hovers at the release point.
        if (c.restsWithoutHover) {
            EXPECT_FALSE(session.spectralInteraction().hoveredCutoff);
            EXPECT_EQ(session.spectralInteraction().cursorAffordance, Affordance::defaultArrow);
        }
    }

    // A release without a drag is a hover, and outside the plot clears it.
    ClinicalAnalysisSession session(secondIntervals(60), prefs);
    // Without a drag, this release is a hover at 0.15, which lies on LF/HF.
    session.handleSpectralDragEnd(0.15);
    EXPECT_EQ(session.spectralInteraction().hoveredCutoff, BandCutoffBoundary::lfHf);
    AnnouncementRecorder recorder(session);
    // An outside release without a drag clears the hover to idle and announces it once.
    session.handleSpectralDragEnd(std::nullopt);
    EXPECT_EQ(session.spectralInteraction(), SpectralInteractionState::idle());
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::spectralInteraction}));
}

// --- Markers -------------------------------------------------------------------------------------

TEST_F(InteractionTest, AddedMarkersAreClampedAndSortedStably) {
    ClinicalAnalysisSession session(secondIntervals(10), prefs); // last beat at 10 s
    AnnouncementRecorder recorder(session);

    // 50 s clamps to the last beat, at 10 s; a single addMarker announces markers twice.
    const ChronogramMarker late = session.addMarker(50, "late");
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::markers, P::markers}));
    const ChronogramMarker early = session.addMarker(-5, "  early\n");
    // The two markers share 4 s and must keep their insertion order after sorting.
    const ChronogramMarker first = session.addMarker(4, "first");
    const ChronogramMarker second = session.addMarker(4, "second");
    EXPECT_EQ(late.timeSeconds, 10);
    EXPECT_EQ(early.timeSeconds, 0);
    EXPECT_EQ(early.label, "  early\n"); // not trimmed on creation
    // Added markers carry only a time, with no beat index.
    EXPECT_FALSE(first.beatIndex);

    QList<QUuid> order;
    for (const ChronogramMarker &m : session.markers())
        order.append(m.id);
    // Sorted by time: early at 0 s, first and second both at 4 s in insertion order, then late at
    // 10 s.
    EXPECT_EQ(order, (QList<QUuid>{early.id, first.id, second.id, late.id}));
    // Marker edits never trigger an analysis.
    EXPECT_EQ(recorder.analyses(), 0);
}

TEST_F(InteractionTest, RelabellingTrimsAndSkipsTheSameText) {
    ClinicalAnalysisSession session(secondIntervals(10), prefs);
    const ChronogramMarker m = session.addMarker(3, "start");
    AnnouncementRecorder recorder(session);

    // Leading and trailing spaces, tabs and newlines are removed, while the space inside the label
    // is kept.
    session.updateMarkerLabel(m.id, " \n\tTilt test \n");
    EXPECT_EQ(session.markers().front().label, "Tilt test");
    // This trims to the label already stored, and the next call names an unknown id, so neither
    // call announces; only the first relabel counts.
    session.updateMarkerLabel(m.id, "Tilt test  ");
    session.updateMarkerLabel(QUuid::createUuid(), "nobody");
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::markers}));
}

TEST_F(InteractionTest, MovingAMarkerUntiesItOnlyWhenItsTimeChanges) {
    // The time given here is 0, but the marker is tied to beat index 2, so the session places it
    // where interval 2 ends: at 3 s.
    const ChronogramMarker tied{QUuid::createUuid(), 0, 2, "tied"}; // placed at the end of interval 2: 3 s
    const ChronogramMarker other{QUuid::createUuid(), 5, std::nullopt, "other"};
    ClinicalAnalysisSession session(secondIntervals(10), prefs, {.markers = {tied, other}});
    ASSERT_EQ(session.markers().front().timeSeconds, 3);
    AnnouncementRecorder recorder(session);

    // Moving to the marker's current time is no change, so its beat index survives; an unknown id
    // is ignored without any announcement.
    session.moveMarker(tied.id, 3);
    session.moveMarker(QUuid::createUuid(), 1);
    EXPECT_TRUE(recorder.announced().empty());
    EXPECT_EQ(session.markers().front().beatIndex, 2);

    // 42 s clamps to 10 s, which sorts the marker after the one at 5 s and drops its beat index,
    // while its label stays the same.
    session.moveMarker(tied.id, 42); // clamped to the last beat, after the other marker
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::markers, P::markers, P::markers}));
    ASSERT_EQ(session.markers().size(), 2);
    EXPECT_EQ(session.markers()[0].id, other.id);
    EXPECT_EQ(session.markers()[1].id, tied.id);
    EXPECT_EQ(session.markers()[1].timeSeconds, 10);
    EXPECT_FALSE(session.markers()[1].beatIndex);
    EXPECT_EQ(session.markers()[1].label, "tied");
}

TEST_F(InteractionTest, RemovingAMarkerRemovesEveryCopy) {
    const ChronogramMarker a{QUuid::createUuid(), 1, std::nullopt, "a"};
    const ChronogramMarker b{QUuid::createUuid(), 2, std::nullopt, "b"};
    const ChronogramMarker c{QUuid::createUuid(), 3, std::nullopt, "c"};
    // Marker a appears twice in the starting list, so a single remove must drop both copies.
    ClinicalAnalysisSession session(secondIntervals(10), prefs, {.markers = {b, a, c, a}});
    AnnouncementRecorder recorder(session);

    session.removeMarker(a.id);
    EXPECT_EQ(session.markers(), (QList<ChronogramMarker>{b, c}));
    // Even when no id matches, the call still announces markers.
    session.removeMarker(QUuid::createUuid()); // published even when nothing matched
    EXPECT_EQ(recorder.announced(), (std::vector<P>{P::markers, P::markers}));
    EXPECT_EQ(recorder.analyses(), 0);
}

TEST_F(InteractionTest, ReportMarkersOfAWindow) {
    // 200 one-second intervals; interval k ends at k + 1 s.
    ClinicalAnalysisSession session(secondIntervals(200), prefs);
    // With one-second intervals, interval 59 ends at 60 s and interval 119 ends at 120 s, which
    // gives the 60…120 s window.
    session.setAnalysisRange(IntervalRange{60, 120}); // the window 60 s … 120 s
    ASSERT_EQ(session.analysisWindowSeconds(), (std::pair{60.0, 120.0}));

    auto marker = [](double t, const char *label) {
        return ChronogramMarker{QUuid::createUuid(), t, std::nullopt, label};
    };
    // 59.7 and 120.4 lie just outside the window but are exported at its edges, as 0 and 60; 10
    // and 121 are dropped. The marker at 90 s is exported as 90 - 60 = 30 s.
    const QList<ChronogramMarker> markers{marker(10, "before"), marker(59.7, "just before"),
                                          marker(90, "inside"), marker(120.4, "just after"),
                                          marker(121, "after")};
    session.setMarkers(markers);
    const QList<ChronogramMarker> exported = session.reportMarkers();
    ASSERT_EQ(exported.size(), 3);
    EXPECT_EQ(exported[0].id, markers[1].id);
    EXPECT_EQ(exported[0].timeSeconds, 0);
    EXPECT_EQ(exported[1].label, "inside");
    EXPECT_DOUBLE_EQ(exported[1].timeSeconds, 30);
    EXPECT_EQ(exported[2].id, markers[3].id);
    EXPECT_EQ(exported[2].timeSeconds, 60);

    // Without a range the whole record counts.
    session.resetAnalysisRange();
    // With no range, all five markers are exported with their own record times, so 121 s stays
    // 121.
    EXPECT_EQ(session.reportMarkers().size(), 5);
    EXPECT_EQ(session.reportMarkers()[4].timeSeconds, 121);
}
