// The full-record chronogram's derived values, layout and marks, without a widget.
#include "chart_test_support.h"
#include "charts/full_session_chart_model.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/support/default_locale.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace rythmora;
using namespace rythmora::testing;

namespace {

// n intervals of 1000 ms: beat i ends at i + 1 seconds.
QList<double> seconds(int n) { return QList<double>(n, 1000.0); }

// 20 intervals of 800 ms with one of 1600 ms at position 10: beat i ends at 0.8 (i + 1) seconds
// before the long one and 0.8 s later from it on.
QList<double> withLongInterval() {
    QList<double> rr(20, 800.0);
    rr[10] = 1600;
    return rr;
}

// Builds the record's clock: each entry is the running sum of the intervals in seconds, with every
// interval raised to at least 100 ms first. For example, {800, 0, 800} gives {0.8, 0.9, 1.7},
// because the zero interval counts as 0.1 s. The tests use it both as the hand-made expectation
// and as the span input to chronogramBeatTimes.
QList<double> cumulative(const QList<double> &rrMs) {
    QList<double> t;
    double sum = 0;
    for (double v : rrMs)
        t.push_back(sum += std::max(v, 100.0) / 1000);
    return t;
}

// prefs is declared before session, so it is constructed first and is already alive when the
// session's constructor receives it.
struct Recording {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session;
    // The level is passed twice, in the options and again through setFilterLevel, because the
    // session opens without correction. markers default to none and level to none.
    explicit Recording(QList<double> rr, ArtifactCorrectionLevel level = ArtifactCorrectionLevel::none,
                       QList<ChronogramMarker> markers = {})
        : session(std::move(rr), prefs, {.filterLevel = level, .markers = std::move(markers)}) {
        // A session opens without automatic correction; it is turned on afterwards.
        session.setFilterLevel(level);
    }
};

// Lays out again with the same size and 60×20 argument that marksFor uses. Tests then convert
// seconds to pixels on a plot that should match the one the marks were drawn on.
ChronogramLayout layoutFor(const ClinicalAnalysisSession &session, ChartMetric metric,
                           QSizeF size = {800, 300}) {
    return layoutChronogram(size, session, metric, chronogramSeries(session, metric), QSizeF(60, 20));
}

// The order is fixed by the data flow: the series feeds the layout, and the marks need both. The
// defaults give the interval metric, an empty view state and an unarmed chart.
plot::Marks marksFor(const ClinicalAnalysisSession &session, ChartMetric metric = ChartMetric::rr,
                     const FullChartViewState &state = {}, bool armed = false, QSizeF size = {800, 300}) {
    const ChronogramSeries series = chronogramSeries(session, metric);
    const ChronogramLayout layout = layoutChronogram(size, session, metric, series, QSizeF(60, 20));
    return buildChronogramMarks(session, metric, series, state, layout, armed);
}

// Takes the x pixel of each polyline point, in drawing order, so a trace can be compared with a
// list of expected pixelX values.
QList<double> xsOf(const QPolygonF &line) {
    QList<double> xs;
    for (const QPointF &p : line)
        xs.push_back(p.x());
    return xs;
}

QStringList runTexts(const QList<plot::AnnotationLine> &lines) {
    QStringList texts;
    for (const plot::AnnotationLine &line : lines)
        for (const plot::AnnotationRun &run : line.runs)
            if (run.kind == plot::AnnotationRun::Kind::text) texts << run.text;
    return texts;
}

} // namespace

TEST(ChronogramDuration, RoundsToMinutesFromHalfAMinuteBelowSixty) {
    // Sets the default locale to US English while the guard lives, so the expected strings use a
    // decimal point.
    const testsupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {59.44, "59.4 s"}, {59.6, "1 min 0 s"}, {125.5, "2 min 6 s"}, {-3, "0.0 s"},
        {0, "0.0 s"},      {59.5, "1 min 0 s"}, {3600, "60 min 0 s"}, {86399.6, "1440 min 0 s"},
        {0.04, "0.0 s"},   {12.25, "12.2 s"}, // printf keeps the binary value: 12.25 is exact, ties to even
    };
    // The streamed value names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(formatDuration(c.seconds), c.text) << c.seconds;
}

TEST(ChronogramDuration, TheDecimalSeparatorFollowsTheLocale) {
    // Saves the default locale so that it can be restored at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The comma comes from the French locale. The minutes form carries no decimal and reads the
    // same.
    EXPECT_EQ(formatDuration(59.44), "59,4 s");
    EXPECT_EQ(formatDuration(125.5), "2 min 6 s");
    // EXPECT_EQ does not abort the test, so the old default is restored even when a check above
    // fails.
    QLocale::setDefault(before);
}

// The engine times its beats by the corrected intervals; the chart must put every beat on the
// record's own clock, where the raw traces, the window, the markers and beatRange live.
TEST(ChronogramTimeBase, EveryBeatSitsAtTheSessionTimeOfItsRawInterval) {
    const struct {
        const char *name;
        QList<double> rr;
        ArtifactCorrectionLevel level;
        std::optional<IntervalRange> range;
        QList<double> expected; // by hand
    } cases[] = {
        // Medium level replaces the 1600 ms interval by 800 ms: the engine's beat 10 ends at 8.8 s,
        // the recording's at 9.6 s, and every later beat 0.8 s later than the engine says.
        {"replaced long interval",
         withLongInterval(),
         ArtifactCorrectionLevel::medium,
         std::nullopt,
         {0.8, 1.6,  2.4,  3.2,  4.0,  4.8,  5.6,  6.4,  7.2,  8.0,
          9.6, 10.4, 11.2, 12.0, 12.8, 13.6, 14.4, 15.2, 16.0, 16.8}},
        // The same inside a window starting at interval 8: beats are on the record's clock too.
        {"replaced long interval in a window",
         withLongInterval(),
         ArtifactCorrectionLevel::medium,
         IntervalRange{8, 14},
         {7.2, 8.0, 9.6, 10.4, 11.2, 12.0}},
        // Automatic level splits the long interval in two: both parts share its 1.6 s.
        {"split interval",
         withLongInterval(),
         ArtifactCorrectionLevel::automatic,
         std::nullopt,
         {0.8, 1.6,  2.4,  3.2,  4.0,  4.8,  5.6,  6.4,  7.2,  8.0, 8.8,
          9.6, 10.4, 11.2, 12.0, 12.8, 13.6, 14.4, 15.2, 16.0, 16.8}},
    };
    // One pass per case. SCOPED_TRACE puts the case name on any failure in that pass.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Recording r(c.rr, c.level);
        // The window is applied after construction, so the beats are read with the level already
        // active.
        if (c.range) r.session.setAnalysisRange(c.range);
        const ChronogramSeries series = chronogramSeries(r.session, ChartMetric::rr);
        // ASSERT rather than EXPECT: a short series would otherwise be indexed past its end in the
        // loop below.
        ASSERT_EQ(series.beatTimes.size(), c.expected.size());
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(series.beatTimes[i], c.expected[i], 1e-9) << i;
    }
}

// Two 400 ms intervals at positions 10 and 11 are merged by the automatic level into one 800 ms
// beat. That leaves 19 beats for 20 intervals.
TEST(ChronogramTimeBase, AMergedPairEndsWithItsSecondInterval) {
    QList<double> rr(20, 800.0);
    rr[10] = 400;
    rr[11] = 400;
    Recording r(rr, ArtifactCorrectionLevel::automatic);
    // The beat count must be 19 before the loops index times[18].
    ASSERT_EQ(r.session.report().beats().size(), 19);
    const QList<double> times = chronogramSeries(r.session, ChartMetric::rr).beatTimes;
    const QList<double> t = cumulative(rr);
    // Beats 0…9 one to one, the merged beat at the end of interval 11, then interval 12 onwards.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(times[i], t[i], 1e-12);
    // t[11] is 8.0 + 0.4 + 0.4 = 8.8 s, the end of the second half of the pair. The end of the
    // first half would be 8.4 s.
    EXPECT_NEAR(times[10], t[11], 1e-12);
    for (int i = 11; i < 19; ++i)
        EXPECT_NEAR(times[i], t[i + 1], 1e-12);
}

TEST(ChronogramTimeBase, TheDrawnBeatsLieOnTheRawTracesAndTheWindow) {
    // Window 8…16 holds the replaced interval: the corrected line must still end where the window
    // and the raw trace after it begin (14.4 s), not where the corrected intervals add up to (13.6 s).
    Recording r(withLongInterval(), ArtifactCorrectionLevel::medium);
    // Intervals 8 up to, but not including, 17. The lower edge sits at the end of interval 7, 8 ×
    // 0.8 = 6.4 s. The upper edge sits at the end of interval 16, 17 × 0.8 + 0.8 = 14.4 s on the
    // raw clock.
    r.session.setAnalysisRange(IntervalRange{8, 17});
    const plot::Marks marks = marksFor(r.session);
    const auto corrected = marksOf<plot::LineMark>(marks, "corrected");
    const auto after = marksOf<plot::LineMark>(marks, "raw_after");
    const auto before = marksOf<plot::LineMark>(marks, "raw_before");
    const auto upperEdges = marksOf<plot::RuleMark>(marks, "window-edge-upper");
    const auto lowerEdges = marksOf<plot::RuleMark>(marks, "window-edge-lower");
    // Exactly one corrected trace, one raw trace after the window and one upper edge must exist
    // before their first runs are indexed.
    ASSERT_EQ(corrected.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(upperEdges.size(), 1u);
    const ChronogramLayout layout = layoutFor(r.session, ChartMetric::rr);
    const QPolygonF &line = corrected[0]->runs[0];
    EXPECT_NEAR(line.last().x(), layout.plot->pixelX(14.4), 1e-9);
    // The corrected line, the raw trace after the window and the upper edge rule must all meet at
    // the same pixel.
    EXPECT_NEAR(line.last().x(), after[0]->runs[0].first().x(), 1e-9);
    EXPECT_NEAR(line.last().x(), upperEdges[0]->line.x1(), 1e-9);
    // The window starts at the end of interval 7 (6.4 s), where the raw trace before it ends.
    EXPECT_NEAR(before[0]->runs[0].last().x(), lowerEdges[0]->line.x1(), 1e-9);
    EXPECT_NEAR(lowerEdges[0]->line.x1(), layout.plot->pixelX(6.4), 1e-9);
}

TEST(ChronogramTimeBase, BeatsBeyondTheIntervalsStayAtTheSpanEnd) {
    // A report of other data (more beats than intervals) must not read past the record.
    QList<ProcessedBeat> beats;
    // Four beats, although only two intervals follow. The fields besides the index repeat for
    // every beat.
    for (int i = 0; i < 4; ++i)
        beats.push_back({QUuid::createUuid(), i, 0, 1000, 1000, BeatClassification::normal});
    const QList<double> rr{1000, 1000};
    // Beats 0 and 1 take the interval ends 1 s and 2 s. Beats 2 and 3 have no interval of their
    // own and stay at 2 s, the end of the span {0, 2}.
    EXPECT_EQ(chronogramBeatTimes(beats, rr, cumulative(rr), {0, 2}), (QList<double>{1, 2, 2, 2}));
    // With no intervals at all there is still one time per beat. Only the count is checked.
    EXPECT_TRUE(chronogramBeatTimes(beats, {}, {}, {0, 0}).size() == 4);
    // No beats, no times, whatever the intervals.
    EXPECT_TRUE(chronogramBeatTimes({}, rr, cumulative(rr), {0, 2}).isEmpty());
}

TEST(ChronogramSeries, TheXExtentFollowsTheDrawnMarks) {
    Recording r(seconds(100));
    // 100 one-second intervals put the beats at 1 … 100 s, so the domain starts at the first beat
    // and not at 0.
    EXPECT_EQ(chronogramSeries(r.session, ChartMetric::rr).xDomain, (ClosedRange{1, 100}));
    // A window from interval 0 starts at 0 s; the raw trace after it reaches the last beat.
    r.session.setAnalysisRange(IntervalRange{0, 10});
    // A window from interval 0 has its lower edge at 0 s, before the first beat. The domain widens
    // to include it.
    EXPECT_EQ(chronogramSeries(r.session, ChartMetric::rr).xDomain, (ClosedRange{0, 100}));
    r.session.setAnalysisRange(IntervalRange{20, 30});
    // A window starting at interval 20 lies inside the beats, so the domain is back to 1 … 100 s.
    EXPECT_EQ(chronogramSeries(r.session, ChartMetric::rr).xDomain, (ClosedRange{1, 100}));

    Recording single({900});
    const ClosedRange one = chronogramSeries(single.session, ChartMetric::rr).xDomain;
    // A single 0.9 s beat must still give a span of nonzero width.
    EXPECT_GT(one.upper, one.lower);
}

TEST(ChronogramMarks, BeatPointsOnlyUpToFortyBeats) {
    // 40 is the last count that draws normal beat points. At 41 only the filtered point remains.
    for (const int n : {40, 41}) {
        QList<double> rr(n, 1000.0);
        // At the medium level the 1900 ms interval is filtered, leaving 39 normal beats out of 40.
        rr[5] = 1900; // one filtered beat at the medium level
        Recording r(rr, ArtifactCorrectionLevel::medium);
        const plot::Marks marks = marksFor(r.session);
        const auto normal = marksOf<plot::PointMark>(marks, "normal-points");
        const auto filtered = marksOf<plot::PointMark>(marks, "filtered-points");
        ASSERT_EQ(filtered.size(), 1u) << n;
        EXPECT_EQ(filtered[0]->centers.size(), 1) << n;
        if (n == 40) {
            ASSERT_EQ(normal.size(), 1u);
            EXPECT_EQ(normal[0]->centers.size(), 39);
        } else {
            EXPECT_TRUE(normal.empty());
        }
    }
}

// The heart rate is 60000 / interval in ms: 800 ms reads 75 and 500 ms reads 120. The zero
// interval is drawn at 0 instead of dividing by zero.
TEST(ChronogramMarks, HeartRateOfHalfASecondIs120AndOfNothingIsZero) {
    Recording r({800, 500, 0, 800});
    const ChronogramSeries series = chronogramSeries(r.session, ChartMetric::heartRate);
    const ChronogramLayout layout =
        layoutChronogram({800, 300}, r.session, ChartMetric::heartRate, series, {60, 20});
    const plot::Marks marks =
        buildChronogramMarks(r.session, ChartMetric::heartRate, series, {}, layout, false);
    const auto normal = marksOf<plot::PointMark>(marks, "normal-points");
    ASSERT_EQ(normal.size(), 1u);
    ASSERT_EQ(normal[0]->centers.size(), 4);
    EXPECT_NEAR(normal[0]->centers[1].y(), layout.plot->pixelY(120), 1e-9);
    EXPECT_NEAR(normal[0]->centers[2].y(), layout.plot->pixelY(0), 1e-9);
    EXPECT_NEAR(normal[0]->centers[0].y(), layout.plot->pixelY(75), 1e-9);
}

TEST(ChronogramMarks, RawTracesHoldTheBeatsOnAndOutsideTheWindowEdges) {
    Recording r(seconds(30));
    // The lower edge is at the end of interval 4 (5 s) and the upper edge at the end of interval 9
    // (10 s).
    r.session.setAnalysisRange(IntervalRange{5, 10}); // window 5 s … 10 s
    const plot::Marks marks = marksFor(r.session);
    const auto before = marksOf<plot::LineMark>(marks, "raw_before");
    const auto after = marksOf<plot::LineMark>(marks, "raw_after");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    const ChronogramLayout layout = layoutFor(r.session, ChartMetric::rr);
    QList<double> expectedBefore, expectedAfter;
    // The trace before the window holds beats 1 … 5 s, including the one on the lower edge. The
    // trace after it starts with the beat on the upper edge at 10 s.
    for (int t = 1; t <= 5; ++t)
        expectedBefore.push_back(layout.plot->pixelX(t)); // 5 s is on the start
    for (int t = 10; t <= 30; ++t)
        expectedAfter.push_back(layout.plot->pixelX(t)); // 10 s is on the end
    // Equal sizes, and every pair of pixels within 1e-9.
    const auto near = [](const QList<double> &a, const QList<double> &b) {
        return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                                  [](double x, double y) { return std::abs(x - y) < 1e-9; });
    };
    EXPECT_TRUE(near(xsOf(before[0]->runs[0]), expectedBefore));
    EXPECT_TRUE(near(xsOf(after[0]->runs[0]), expectedAfter));
    // Inside the window only the beats at 6 … 10 s are drawn: the one at 5 s belongs to the edge,
    // not the window.
    EXPECT_EQ(marksOf<plot::LineMark>(marks, "corrected")[0]->runs[0].size(), 5); // 6 s … 10 s
}

TEST(ChronogramMarks, NoRangeAndAnEmptyRangeDrawNoWindow) {
    // No range at all, and a range with equal bounds. Both must behave as if no window existed.
    for (const std::optional<IntervalRange> range :
         {std::optional<IntervalRange>{}, std::optional{IntervalRange{5, 5}}}) {
        Recording r(seconds(30));
        r.session.setAnalysisRange(range);
        const plot::Marks marks = marksFor(r.session);
        EXPECT_TRUE(marksOf<plot::RectMark>(marks, "window-band").empty());
        EXPECT_TRUE(marksOf<plot::LineMark>(marks, "raw_before").empty());
        EXPECT_TRUE(marksOf<plot::AnnotationMark>(marks, "window-row").empty());
        // The layout also reserves no row for the window.
        EXPECT_FALSE(layoutFor(r.session, ChartMetric::rr).windowRowRect);
    }
}

TEST(ChronogramMarks, TheWindowRowReadsTheAppliedWindow) {
    Recording r(seconds(300));
    r.session.setAnalysisRange(IntervalRange{10, 135}); // 10 s … 135 s
    // Intervals 10 … 134 span 10 s to 135 s: 125 beats, 125 s = "2 min 5 s". Times are mm:ss
    // joined by an en dash.
    const WindowRowTexts texts = windowRowTexts(10, 135, IntervalRange{10, 135});
    EXPECT_EQ(texts.label, "Analysis window");
    EXPECT_EQ(texts.times, QString("00:10 \u2013 02:15"));
    EXPECT_EQ(texts.beats, "125 beats");
    EXPECT_EQ(texts.duration, "2 min 5 s");
    const plot::Marks marks = marksFor(r.session);
    const auto row = marksOf<plot::AnnotationMark>(marks, "window-row");
    ASSERT_EQ(row.size(), 1u);
    // The label is not part of this row's runs: the times, beats and duration alternate with
    // bullets.
    EXPECT_EQ(runTexts(row[0]->box.lines),
              (QStringList{texts.times, "\u2022", texts.beats, "\u2022", texts.duration}));
    const auto band = marksOf<plot::RectMark>(marks, "window-band");
    ASSERT_EQ(band.size(), 1u);
    const ChronogramLayout layout = layoutFor(r.session, ChartMetric::rr);
    // The band covers exactly the pixels of the two window edges.
    EXPECT_NEAR(band[0]->rect.left(), layout.plot->pixelX(10), 1e-9);
    EXPECT_NEAR(band[0]->rect.right(), layout.plot->pixelX(135), 1e-9);
}

TEST(ChronogramMarks, TheMarkersLegendComesWithTheFirstMarkerAndGoesWithTheLast) {
    Recording r(seconds(30));
    // Rebuilds the marks on each call, so the legend reflects the session as it is at that moment.
    const auto legendTexts = [&] {
        QStringList texts;
        const plot::Marks marks = marksFor(r.session);
        for (const auto *m : marksOf<plot::TextMark>(marks, "legend-text"))
            texts << m->text;
        return texts;
    };
    EXPECT_EQ(legendTexts(), (QStringList{"Normal / corrected rhythm", "Filtered points & traces (dimmed)"}));
    const ChronogramMarker m = r.session.addMarker(10, "A");
    // Adding the first marker appends a third entry at the end.
    EXPECT_EQ(legendTexts().last(), "Markers");
    r.session.removeMarker(m.id);
    EXPECT_EQ(legendTexts().size(), 2);
}

TEST(ChronogramMarks, WindowEdgeRuleWidthsAndOpacities) {
    // The plot occupies 500×200 points from (50, 20), with x from 0 to 100. One second is 5
    // points, so 20 s lands at x = 150 and 60 s at x = 350.
    const plot::PlotGeometry g(QRectF(50, 20, 500, 200), {0, 100}, {0, 1});
    const struct {
        WindowEdge edge;
        std::optional<WindowEdge> highlighted;
        bool dragging;
        double width, opacity, x;
    } cases[] = {
        {WindowEdge::lower, WindowEdge::lower, false, 2.4, 1.0, 150},
        {WindowEdge::lower, WindowEdge::lower, true, 2.4, 1.0, 150},
        {WindowEdge::upper, WindowEdge::lower, true, 1.8, 0.85, 350},
        {WindowEdge::upper, std::nullopt, false, 1.5, 0.55, 350},
        {WindowEdge::lower, WindowEdge::upper, false, 1.5, 0.55, 150},
    };
    for (const auto &c : cases) {
        const plot::RuleMark rule = windowEdgeRule(c.edge, c.highlighted, c.dragging, 20, 60, g);
        EXPECT_DOUBLE_EQ(rule.stroke.width, c.width);
        EXPECT_NEAR(rule.stroke.color.alphaF(), c.opacity, 0.01);
        EXPECT_DOUBLE_EQ(rule.line.x1(), c.x);
        // The rule spans the full plot height, 20 to 220, with flat caps and no dash.
        EXPECT_DOUBLE_EQ(rule.line.y1(), 20);
        EXPECT_DOUBLE_EQ(rule.line.y2(), 220);
        EXPECT_EQ(rule.stroke.cap, Qt::FlatCap);
        EXPECT_TRUE(rule.stroke.dash.isEmpty());
    }
}

TEST(ChronogramMarks, TheDragReadoutCountsTheIntervalsTheReleaseWouldApply) {
    const testsupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    Recording r(seconds(300));
    // 10.5 … 135.5 s contains the interval ends 11 … 135, that is 125 intervals. The times
    // truncate to 00:10 and 02:15.
    EXPECT_EQ(runTexts(windowDragReadoutLines(r.session, 10.5, 135.5)),
              (QStringList{"DURATION", "2 min 5 s", QString("00:10 \u2013 02:15"), "\u2022", "125 beats"}));
    // One interval inside: the release would restore the whole record, so no count.
    EXPECT_EQ(runTexts(windowDragReadoutLines(r.session, 10.5, 11.5)),
              (QStringList{"DURATION", "1.0 s", QString("00:10 \u2013 00:11")}));
}

TEST(ChronogramMarks, FlagsShowTheShortenedLabelOrTheTimeAndOnlyInsideThePlot) {
    Recording r(seconds(100), ArtifactCorrectionLevel::none,
                {makeMarker(20, "Twenty-five characters!!!"), makeMarker(65), makeMarker(0.5, "Early")});
    const plot::Marks marks = marksFor(r.session);
    QStringList flags;
    for (const auto *flag : marksOf<plot::AnnotationMark>(marks, "marker-flag"))
        flags << runTexts(flag->box.lines);
    // The plot starts at the first beat (1 s): the marker at 0.5 s has neither rule nor flag.
    EXPECT_EQ(flags, (QStringList{QString("Twenty-five characte") + QChar(0x2026), "01:05"}));
    const ChronogramLayout layout = layoutFor(r.session, ChartMetric::rr);
    QSet<double> ruleCentres;
    for (const auto *dash : marksOf<plot::RectMark>(marks, "marker-rule"))
        ruleCentres.insert(std::round(dash->rect.center().x() * 1000) / 1000);
    const auto rounded = [](double x) { return std::round(x * 1000) / 1000; };
    EXPECT_EQ(ruleCentres,
              (QSet<double>{rounded(layout.plot->pixelX(20)), rounded(layout.plot->pixelX(65))}));
}

TEST(ChronogramMarks, APlacementHintOnlyWhileArmed) {
    Recording r(seconds(30));
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(marksFor(r.session), "placement-hint").empty());
    // The fourth argument arms marker placement.
    const plot::Marks armed = marksFor(r.session, ChartMetric::rr, {}, true);
    const auto hint = marksOf<plot::AnnotationMark>(armed, "placement-hint");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(runTexts(hint[0]->box.lines), (QStringList{"Click the chronogram to place the marker"}));
}

// Nothing is cut off or overlaps, wide or narrow, with and without a window and markers.
TEST(ChronogramLayout, TextsStayInsideAndApart) {
    // One hour of beats and a marker at 600 s. The same recording is reused for every size.
    Recording r(seconds(3600), ArtifactCorrectionLevel::none, {makeMarker(600, "Rest")});
    for (const QSizeF size : {QSizeF(1200, 320), QSizeF(760, 300), QSizeF(460, 200)}) {
        for (const bool window : {false, true}) {
            SCOPED_TRACE(
                QString("%1x%2 window %3").arg(size.width()).arg(size.height()).arg(window).toStdString());
            // Applied or cleared on every pass, so each pass sees only its own window state.
            r.session.setAnalysisRange(window ? std::optional(IntervalRange{100, 2000}) : std::nullopt);
            const ChronogramSeries series = chronogramSeries(r.session, ChartMetric::rr);
            const ChronogramLayout layout =
                layoutChronogram(size, r.session, ChartMetric::rr, series, {60, 20});
            ASSERT_TRUE(layout.plot);
            const plot::Marks marks =
                buildChronogramMarks(r.session, ChartMetric::rr, series, {}, layout, false);
            const QRectF bounds(QPointF(0, 0), size);
            QList<QRectF> texts;
            for (const QString role : {"title", "legend-text", "y-label", "x-label"})
                for (const auto *t : marksOf<plot::TextMark>(marks, role))
                    texts << plot::textMarkRect(*t);
            // Annotations are measured by their frames, and text marks by their text rectangles.
            for (const QString role : {"window-row-label", "window-row"})
                for (const auto *a : marksOf<plot::AnnotationMark>(marks, role))
                    texts << plot::annotationFrame(*a);
            if (layout.resetButtonRect) texts << *layout.resetButtonRect;
            // Every rectangle must lie within the widget. Each pair is shrunk by half a point
            // before the intersection test, so rectangles that merely touch do not count as
            // overlapping.
            for (qsizetype i = 0; i < texts.size(); ++i) {
                EXPECT_TRUE(bounds.contains(texts[i])) << i;
                for (qsizetype j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i].adjusted(0.5, 0.5, -0.5, -0.5).intersects(texts[j]))
                        << i << " " << j;
            }
            EXPECT_GE(layout.xTicks.size(), 2);
            EXPECT_GE(layout.yTicks.size(), 2);
            // The plot must start below whatever sits above it: the window row when there is one,
            // the header otherwise.
            EXPECT_GT(layout.plot->plotRect().top(),
                      layout.windowRowRect ? layout.windowRowRect->bottom() : layout.headerRect.bottom());
        }
    }
}

// Time labels on whole minutes and hours: a 10-minute record is marked every minute, a day every
// three hours (about ten labels asked for).
TEST(ChronogramLayout, TimeTicksFallOnWholeMinutesAndHours) {
    const struct {
        int seconds;
        double width;
        double step;
    } cases[] = {{600, 800, 60}, {3600, 800, 600}, {86400, 1100, 10800}};
    for (const auto &c : cases) {
        Recording r(seconds(c.seconds));
        const ChronogramLayout layout = layoutFor(r.session, ChartMetric::rr, {c.width, 300});
        ASSERT_GE(layout.xTicks.size(), 2) << c.seconds;
        EXPECT_DOUBLE_EQ(layout.xTicks[1] - layout.xTicks[0], c.step) << c.seconds;
        // The first tick is a whole multiple of the step, not an offset from the first beat.
        EXPECT_DOUBLE_EQ(std::fmod(layout.xTicks[0], c.step), 0) << c.seconds;
        EXPECT_GE(layout.xTicks.first(), 1);
        EXPECT_LE(layout.xTicks.last(), c.seconds);
    }
}

// Times so large that adding one second changes nothing must still lay out (and not loop forever).
TEST(ChronogramLayout, AbsurdTimesStillLayOut) {
    Recording r(seconds(10));
    // At 1e17 the spacing between doubles exceeds one second. The second range spans almost the
    // whole double range, and the third is only a nanosecond wide. Only the tick count is bounded.
    for (const ClosedRange x :
         {ClosedRange{1e17, 1e17 + 50}, ClosedRange{-1e300, 1e300}, ClosedRange{0, 1e-9}}) {
        ChronogramSeries series = chronogramSeries(r.session, ChartMetric::rr);
        // The series is built normally and only its domain is overwritten, so the layout sees an
        // extent the beats never produce.
        series.xDomain = x;
        const ChronogramLayout layout =
            layoutChronogram({800, 300}, r.session, ChartMetric::rr, series, {60, 20});
        EXPECT_LE(layout.xTicks.size(), 40) << x.lower;
    }
}

// A short chronogram (an applied window's row, a 700-point window) still reads its values: three
// labelled values or more once the plot has room for six labels, never two closer than a label.
TEST(ChronogramLayout, AShortChartKeepsThreeValueLabels) {
    QList<double> rr;
    for (int i = 0; i < 600; ++i)
        rr << 1000 + 120 * std::sin(i / 5.0); // 880 to 1120 ms
    Recording r(rr);
    r.session.setAnalysisRange(IntervalRange{100, 500});
    const QFontMetricsF labels(textFont(TextStyle::caption2));
    bool sawShortPlot = false;
    // Heights from 140 to 320 in steps of 10, so some plots are short and some tall.
    for (double height = 140; height <= 320; height += 10) {
        const ChronogramSeries series = chronogramSeries(r.session, ChartMetric::rr);
        const ChronogramLayout layout =
            layoutChronogram({800, height}, r.session, ChartMetric::rr, series, QSizeF(60, 20));
        ASSERT_TRUE(layout.plot) << height;
        const QRectF plot = layout.plot->plotRect();
        const plot::Marks marks = buildChronogramMarks(r.session, ChartMetric::rr, series, {}, layout, false);
        QList<QRectF> rects;
        for (const auto *t : marksOf<plot::TextMark>(marks, "y-label"))
            rects << plot::textMarkRect(*t);
        // Three labels are required only once the plot can hold six caption lines with 2 points of
        // spacing each.
        if (plot.height() >= 6 * (labels.height() + 2)) {
            // Records whether at least one qualifying plot was under 130 points tall. The final
            // check depends on this.
            sawShortPlot = sawShortPlot || plot.height() < 130;
            EXPECT_GE(rects.size(), 3) << "height " << height << ", plot " << plot.height();
        }
        // In every height, labels next to each other must never intersect.
        for (qsizetype i = 1; i < rects.size(); ++i)
            EXPECT_FALSE(rects[i].intersects(rects[i - 1])) << height;
    }
    // Guards the loop itself: without a short plot meeting the room condition, the three-label
    // check would never have run on a short chart.
    EXPECT_TRUE(sawShortPlot);
}
