// The live rolling chart's window, marks and pointer behaviour, without a widget.
#include "chart_test_support.h"
#include "charts/live_rolling_chart_model.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace rythmora;
using namespace rythmora::testing;
using namespace std::chrono_literals;

namespace {

// A 360-point plot from x = 40 over a 45-second window: 0.125 s per point, so 20 points are 2.5 s
// and 40 points 5 s.
constexpr QRectF kPlotRect(40, 10, 360, 200);

// Builds a layout independent of widget size, so tests can work out pixel positions by hand: the
// plot rect is fixed and the x and y domains come from the model's own functions for the given
// input.
LiveChartLayout layoutFor(const LiveChartInput &input) {
    LiveChartLayout layout;
    layout.chartRect = QRectF(16, 8, 400, 210);
    layout.plot = plot::PlotGeometry(kPlotRect, liveXDomain(input.points, input.windowSeconds),
                                     liveChartYDomain(input));
    // Ticks are R-R values in milliseconds; the model derives grid rules and "600 ms"-style label
    // texts from this list in its order.
    layout.yTicks = {600, 650, 700, 750, 800, 850, 900};
    return layout;
}

// The x position of a time in a window starting at `lower`.
double xAt(double seconds, double lower) { return kPlotRect.left() + (seconds - lower) * 8; }

// Captures each request the interaction sends, in arrival order, so a test can compare whole
// lists: marker times in seconds, (id, label) pairs and removed ids.
struct Recorder {
    QList<double> added;
    QList<std::pair<QUuid, QString>> updated;
    QList<QUuid> removed;
    // The lambdas keep a pointer to this Recorder, so it has to stay at the same address for as
    // long as the interaction may call them.
    LiveChartInteraction::Requests requests() {
        return {.addMarker = [this](double t) { added << t; },
                .updateMarker =
                    [this](const QUuid &id, const QString &label) {
                        updated.push_back({id, label});
                    },
                .removeMarker = [this](const QUuid &id) { removed << id; }};
    }
};

// Wires an interaction to its own Recorder before it receives any input, so every request it sends
// is captured.
struct Chart {
    LiveChartInteraction interaction;
    Recorder recorder;
    explicit Chart(LiveChartInput input) {
        interaction.setRequests(recorder.requests());
        // Must come before the next line: the layout is computed from `input`, which is moved away
        // there.
        interaction.setLayout(layoutFor(input));
        interaction.setInput(std::move(input));
    }
};

// A fixed base for click times; offsets such as 100, 349 or 350 ms are added to it to probe the
// repeat-click window.
const LiveChartInteraction::Time t0 = LiveChartInteraction::Time{} + 10s;

} // namespace

// The x window ends at the newest point and spans 45 s, but never starts before 0: beats from 1 to
// 30 s give 0…45, while 15 to 60 s gives 15…60. With no points each metric falls back to its own y
// range.
TEST(LiveRollingChart, WindowAndRanges) {
    struct Case {
        const char *name;
        QList<LiveChartPoint> points;
        ChartMetric metric;
        ClosedRange x;
        ClosedRange y;
    };
    const Case cases[] = {
        {"no points, R-R", {}, ChartMetric::rr, {0, 45}, {600, 900}},
        {"no points, heart rate", {}, ChartMetric::heartRate, {0, 45}, {40, 120}},
        {"up to 30 s the window stays 0 to 45",
         beatsEverySecond(1, 30),
         ChartMetric::rr,
         {0, 45},
         {785, 815}},
        {"15 to 60 s scrolls", beatsEverySecond(15, 60), ChartMetric::rr, {15, 60}, {785, 815}},
    };
    for (const Case &c : cases) {
        // The third field holds markers and the fourth the window length in seconds; the other
        // fields vary per case.
        const LiveChartInput input{c.points, c.metric, {}, 45, 0};
        EXPECT_EQ(liveXDomain(input.points, 45), c.x) << c.name;
        EXPECT_EQ(liveChartYDomain(input), c.y) << c.name;
    }
}

// Window 15…60: 14.9 and 60.1 lie outside, while 15 and 60 sit exactly on the ends and are kept,
// in the input's order.
TEST(LiveRollingChart, VisibleMarkersIncludeBothEnds) {
    const QList<ChronogramMarker> markers{makeMarker(14.9), makeMarker(15), makeMarker(37), makeMarker(60),
                                          makeMarker(60.1)};
    const QList<ChronogramMarker> visible =
        liveVisibleMarkers({beatsEverySecond(15, 60), ChartMetric::rr, markers, 45, 0});
    ASSERT_EQ(visible.size(), 3);
    EXPECT_EQ(visible[0].id, markers[1].id);
    EXPECT_EQ(visible[1].id, markers[2].id);
    EXPECT_EQ(visible[2].id, markers[3].id);
}

// Grid rules and labels come tick by tick in the layout's order, then the series and points, and
// the markers last, so flags are painted over everything else.
TEST(LiveRollingChart, MarksInDrawingOrderWithTheirStyles) {
    const QList<ChronogramMarker> markers{makeMarker(20, "Rest"), makeMarker(14.9), makeMarker(50)};
    // The 14.9 s marker falls outside the 15…60 window, so only the 20 s and 50 s markers get a
    // rule and a flag.
    const LiveChartInput input{beatsEverySecond(15, 60), ChartMetric::rr, markers, 45, 72};
    LiveChartViewState state;
    // Hovering the 50 s marker should widen its rule to 2.2 and scale its flag to 1.07, while the
    // 20 s marker keeps 1.2 and 1.0.
    state.hoveredMarkerID = markers[2].id;
    const plot::Marks marks = buildLiveChartMarks(input, state, layoutFor(input));

    EXPECT_EQ(roleOrder(marks),
              (QStringList{"grid-major", "y-label", "grid-minor", "grid-major", "y-label", "grid-minor",
                           "series", "points", "marker-rule", "marker-flag"}));

    // Ticks 0 and 4 (600 and 800 ms) are labelled and solid; the others are thin and dashed.
    const auto labels = marksOf<plot::TextMark>(marks, "y-label");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "600 ms");
    EXPECT_EQ(labels[1]->text, "800 ms");
    const auto major = marksOf<plot::RuleMark>(marks, "grid-major");
    ASSERT_EQ(major.size(), 2u);
    EXPECT_EQ(major[0]->stroke.width, 1);
    EXPECT_TRUE(major[0]->stroke.dash.isEmpty());
    EXPECT_NEAR(major[0]->stroke.color.alphaF(), 0.6, 1e-3);
    const auto minor = marksOf<plot::RuleMark>(marks, "grid-minor");
    ASSERT_EQ(minor.size(), 5u);
    EXPECT_EQ(minor[0]->stroke.width, 0.5);
    EXPECT_EQ(minor[0]->stroke.dash, (QList<double>{2, 3}));
    EXPECT_NEAR(minor[0]->stroke.color.alphaF(), 0.25, 1e-3);

    // One series through every point in order; points of area 30.
    const auto series = marksOf<plot::LineMark>(marks, "series");
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0]->runs.size(), 1);
    // One point per second from 15 to 60 inclusive gives 46; the first maps to the plot's left
    // edge at x = 40 and the last to its right edge at x = 400.
    EXPECT_EQ(series[0]->runs[0].size(), 46);
    EXPECT_DOUBLE_EQ(series[0]->runs[0].front().x(), kPlotRect.left());
    EXPECT_DOUBLE_EQ(series[0]->runs[0].back().x(), kPlotRect.right());
    EXPECT_EQ(marksOf<plot::PointMark>(marks, "points")[0]->area, 30);

    // Rules for the two visible markers (the one at 14.9 s is outside): 1.2 wide, the hovered 2.2,
    // across the plot's height; flags 10 points above the plot's bottom.
    const auto rules = marksOf<plot::RectMark>(marks, "marker-rule");
    // A marker may produce more than one rule rect, so only the distinct widths are compared, in
    // order of first appearance: the 20 s marker's 1.2 first, then the hovered one's 2.2.
    ASSERT_FALSE(rules.empty());
    QList<double> widths;
    for (const auto *r : rules)
        if (!widths.contains(r->rect.width())) widths << r->rect.width();
    EXPECT_EQ(widths, (QList<double>{1.2, 2.2}));
    EXPECT_DOUBLE_EQ(rules.front()->rect.top(), kPlotRect.top());
    // In the 15…60 window, 20 s is 5 s × 8 points past the left edge: 40 + 40 = 80.
    EXPECT_DOUBLE_EQ(rules.front()->rect.center().x(), xAt(20, 15));
    const auto flags = marksOf<plot::AnnotationMark>(marks, "marker-flag");
    ASSERT_EQ(flags.size(), 2u);
    // Anchor at x = 80 and y = 210 − 10 = 200; the label is the box's second run.
    EXPECT_EQ(flags[0]->anchor, QPointF(xAt(20, 15), kPlotRect.bottom() - 10));
    EXPECT_EQ(flags[0]->box.lines[0].runs[1].text, "Rest");
    EXPECT_EQ(flags[0]->scale, 1.0);
    EXPECT_EQ(flags[1]->box.lines[0].runs[1].text, "00:50"); // unlabelled: its time
    EXPECT_DOUBLE_EQ(flags[1]->scale, 1.07);
    EXPECT_TRUE(marksOf<plot::TextMark>(marks, "waiting").empty());
}

// A 0 ms interval is expected to give a heart rate of 0; 800 ms gives 60000 / 800 = 75 beats per
// minute. Pixel y values are mapped back to data values through the y scale's inverse.
TEST(LiveRollingChart, HeartRateOfAnIntervalOfZeroIsZero) {
    QList<LiveChartPoint> points{{QUuid::createUuid(), 1, 0}, {QUuid::createUuid(), 2, 800}};
    const LiveChartInput input{points, ChartMetric::heartRate, {}, 45, 0};
    const LiveChartLayout layout = layoutFor(input);
    const plot::Marks marks = buildLiveChartMarks(input, {}, layout);
    const auto series = marksOf<plot::LineMark>(marks, "series");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.plot->y().invert(series[0]->runs[0][0].y()), 0);
    EXPECT_DOUBLE_EQ(layout.plot->y().invert(series[0]->runs[0][1].y()), 75);
}

TEST(LiveRollingChart, WaitingTextOnlyWithoutPoints) {
    const LiveChartInput empty{};
    const LiveChartLayout layout = layoutFor(empty);
    const plot::Marks marks = buildLiveChartMarks(empty, {}, layout);
    const auto waiting = marksOf<plot::TextMark>(marks, "waiting");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]->text, QString::fromUtf8("Waiting for data…"));
    // With the fixed layout's chart rect (16, 8, 400, 210), the centre is (216, 113).
    EXPECT_EQ(waiting[0]->anchor, layout.chartRect.center());
    EXPECT_EQ(waiting[0]->alignment, Qt::AlignCenter);
}

// At 600×240 the chart rect is inset 16 points left and right (600 − 32 = 568) and 8 top and
// bottom (240 − 16 = 224). The plot ends at the chart's right edge, leaving the y labels to its
// left.
TEST(LiveRollingChart, LayoutLeavesPaddingAndRoomForLabels) {
    const LiveChartInput input{beatsEverySecond(1, 50), ChartMetric::rr, {}, 45, 0};
    const LiveChartLayout layout = layoutLiveChart(QSizeF(600, 240), input);
    EXPECT_EQ(layout.chartRect, QRectF(16, 8, 568, 224));
    ASSERT_TRUE(layout.plot);
    const QRectF plot = layout.plot->plotRect();
    EXPECT_DOUBLE_EQ(plot.right(), layout.chartRect.right());
    EXPECT_TRUE(layout.chartRect.contains(plot));
    const plot::Marks marks = buildLiveChartMarks(input, {}, layout);
    for (const auto *label : marksOf<plot::TextMark>(marks, "y-label")) {
        const QRectF box = plot::textMarkRect(*label);
        EXPECT_TRUE(layout.chartRect.contains(box)) << label->text.toStdString();
        EXPECT_LE(box.right(), plot.left());
    }
    // A 20×10 size leaves no room, so the layout carries no plot geometry at all.
    EXPECT_FALSE(layoutLiveChart(QSizeF(20, 10), input).plot); // no room for a plot
}

// With the fixed layout 1 s is 8 points. The existing marker at 10 s is hit from 20 points away
// (12.5 s) but not from 21 (12.625 s). x = 30 lies left of the plot's 40, and y = 5 above its top
// at 10.
TEST(LiveRollingChart, Clicks) {
    // Points up to 30 s: the window is 0…45 s and the newest point is at 30 s.
    const ChronogramMarker existing = makeMarker(10);
    struct Case {
        const char *name;
        QList<LiveChartPoint> points;
        QList<QPointF> clicks;               // 100 ms apart
        // When empty, click i is made at t0 + i × 100 ms.
        QList<std::chrono::milliseconds> at; // overrides the spacing when given
        QList<double> added;
    };
    const double y = 100;
    // The repeat cases show a click is suppressed only when it is both nearer than 4 points and
    // sooner than 350 ms. Since 3.9 points on both axes (5.5 in a straight line) still counts as
    // the same place while 4 along x alone does not, nearness is not straight-line distance. A
    // 4-point move adds 20 + 4 / 8 = 20.5.
    const Case cases[] = {
        {"no points: nothing", {}, {{xAt(20, 0), y}}, {}, {}},
        {"inside the history", beatsEverySecond(1, 30), {{xAt(20, 0), y}}, {}, {20}},
        {"right of the newest beat: at the newest beat",
         beatsEverySecond(1, 30),
         {{xAt(40, 0), y}},
         {},
         {30}},
        {"outside the plot", beatsEverySecond(1, 30), {{30, y}, {xAt(20, 0), 5}}, {}, {}},
        {"on a marker (20 points = 2.5 s)", beatsEverySecond(1, 30), {{xAt(12.5, 0), y}}, {}, {}},
        {"just beyond a marker", beatsEverySecond(1, 30), {{xAt(12.625, 0), y}}, {}, {12.625}},
        {"a quick repeat in place adds once",
         beatsEverySecond(1, 30),
         {{xAt(20, 0), y}, {xAt(20, 0) + 3.9, y + 3.9}},
         {0ms, 349ms},
         {20}},
        {"4 points away is another click",
         beatsEverySecond(1, 30),
         {{xAt(20, 0), y}, {xAt(20, 0) + 4, y}},
         {0ms, 100ms},
         {20, 20.5}},
        {"0.35 s later is another click",
         beatsEverySecond(1, 30),
         {{xAt(20, 0), y}, {xAt(20, 0), y}},
         {0ms, 350ms},
         {20, 20}},
    };
    for (const Case &c : cases) {
        // A fresh Chart for each case, so repeat-click state from one case cannot suppress the
        // next case's clicks.
        Chart chart({c.points, ChartMetric::rr, {existing}, 45, 0});
        for (qsizetype i = 0; i < c.clicks.size(); ++i)
            chart.interaction.click(c.clicks[i],
                                    t0 + (c.at.isEmpty() ? std::chrono::milliseconds(i * 100) : c.at[i]));
        EXPECT_EQ(chart.recorder.added, c.added) << c.name;
    }
}

// A zero-second window takes no clicks, even though points and a plot are present.
TEST(LiveRollingChart, AWindowWithoutWidthTakesNoClicks) {
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {}, 0, 0});
    chart.interaction.click({xAt(20, 0), 100}, t0);
    EXPECT_TRUE(chart.recorder.added.isEmpty());
}

// The second click, 200 ms later and 1 point away, is dropped on the strength of the first click's
// remembered position, before any marker reaches the input.
TEST(LiveRollingChart, ARepeatedClickIsIgnoredEvenBeforeItsMarkerIsDrawn) {
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {}, 45, 0});
    chart.interaction.click({xAt(20, 0), 100}, t0);
    chart.interaction.click({xAt(20, 0) + 1, 101}, t0 + 200ms);
    EXPECT_EQ(chart.recorder.added, QList<double>{20});
    ASSERT_TRUE(chart.interaction.state().lastMarkerTap);
    EXPECT_EQ(chart.interaction.state().lastMarkerTap->second, QPointF(xAt(20, 0), 100));

    // Once drawn, a later click within 20 points of it lies on the marker; farther away it adds.
    chart.interaction.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {makeMarker(20)}, 45, 0});
    // 21 s is 8 points from the marker at 20 s, so the click lands on the marker; 23 s is 24
    // points away and adds. Both clicks are whole seconds apart, well past the repeat window.
    chart.interaction.click({xAt(21, 0), 100}, t0 + 2s);
    chart.interaction.click({xAt(23, 0), 100}, t0 + 3s);
    EXPECT_EQ(chart.recorder.added, (QList<double>{20, 23}));
}

// An open editor blocks clicks until editorClosed, a pending deletion blocks them until
// cancelDeletion, and then clicks add again.
TEST(LiveRollingChart, NoClicksWhileAnEditorOrTheDeleteConfirmationIsOpen) {
    const ChronogramMarker m = makeMarker(10);
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {m}, 45, 0});
    chart.interaction.editMarker(m);
    chart.interaction.click({xAt(20, 0), 100}, t0);
    chart.interaction.editorClosed(m.id);
    chart.interaction.requestDeletion(m);
    chart.interaction.click({xAt(20, 0), 100}, t0 + 1s);
    EXPECT_TRUE(chart.recorder.added.isEmpty());
    chart.interaction.cancelDeletion();
    chart.interaction.click({xAt(20, 0), 100}, t0 + 2s);
    EXPECT_EQ(chart.recorder.added, QList<double>{20});
}

TEST(LiveRollingChart, DoubleClicks) {
    // As the recogniser delivers them: the first click, then the second click and the double click.
    const ChronogramMarker a = makeMarker(10), b = makeMarker(15);
    struct Case {
        const char *name;
        QList<ChronogramMarker> markers;
        double x;
        QList<double> added;
        std::optional<QUuid> edited;
    };
    const Case cases[] = {
        {"quick double click on empty space adds one marker, opens nothing",
         {a},
         xAt(20, 0),
         {20},
         std::nullopt},
        {"on a marker opens its editor and adds nothing", {a}, xAt(11, 0), {}, a.id},
        {"between two equally near markers: the earlier in the list", {b, a}, xAt(12.5, 0), {}, b.id},
    };
    for (const Case &c : cases) {
        // Each case plays the same sequence: click, a second click 150 ms later in the same place
        // (a repeat), then the double click.
        Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, c.markers, 45, 0});
        const QPointF p(c.x, 100);
        chart.interaction.click(p, t0);
        chart.interaction.click(p, t0 + 150ms);
        chart.interaction.doubleClick(p, t0 + 150ms);
        EXPECT_EQ(chart.recorder.added, c.added) << c.name;
        const auto &edited = chart.interaction.state().markerBeingEdited;
        EXPECT_EQ(edited ? std::optional<QUuid>(edited->id) : std::nullopt, c.edited) << c.name;
    }
}

// Inside the plot but off any marker gives a crosshair, and left of the plot (x = 20 < 40) an
// arrow. Ending the hover clears the hovered marker.
TEST(LiveRollingChart, HoverAndCursor) {
    const ChronogramMarker a = makeMarker(10), b = makeMarker(15);
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {b, a}, 45, 0});
    LiveChartInteraction &i = chart.interaction;
    EXPECT_EQ(i.hover({xAt(12.5, 0), 100}), ChartCursor::pointingHand);
    EXPECT_EQ(i.state().hoveredMarkerID, b.id); // equal distances: the earlier in the list
    EXPECT_EQ(i.hover({xAt(30, 0), 100}), ChartCursor::crosshair);
    EXPECT_FALSE(i.state().hoveredMarkerID);
    EXPECT_EQ(i.hover({xAt(10, 0), 100}), ChartCursor::pointingHand);
    EXPECT_EQ(i.hover({20, 100}), ChartCursor::arrow);
    EXPECT_EQ(i.hover({xAt(10, 0), 100}), ChartCursor::pointingHand);
    EXPECT_EQ(i.hoverEnded(), ChartCursor::arrow);
    EXPECT_FALSE(i.state().hoveredMarkerID);
    EXPECT_EQ(i.state().lastHoverLocation, QPointF(xAt(10, 0), 100)); // kept after leaving
}

// The menu ignores where it is opened and uses the last hover: within 40 points of a marker,
// inclusive, it offers Edit then Delete; 50 points away, or with no hover at all, it offers
// nothing.
TEST(LiveRollingChart, ContextMenuUsesTheLastHoverPosition) {
    const ChronogramMarker m = makeMarker(20);
    struct Case {
        const char *name;
        std::optional<double> hoverPoints; // distance of the last hover from the marker, in points
        int items;
    };
    const Case cases[] = {{"never hovered", std::nullopt, 0},
                          {"30 points away", 30, 2},
                          {"exactly 40", 40, 2},
                          {"50 points away", 50, 0}};
    for (const Case &c : cases) {
        Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {m}, 45, 0});
        if (c.hoverPoints) chart.interaction.hover({xAt(20, 0) + *c.hoverPoints, 100});
        const QList<LiveContextMenuItem> items = chart.interaction.contextMenuItems();
        ASSERT_EQ(items.size(), c.items) << c.name;
        if (items.isEmpty()) continue;
        EXPECT_EQ(items[0].label, (SystemImageLabel{"Edit Marker", "pencil"}));
        EXPECT_FALSE(items[0].destructive);
        EXPECT_EQ(items[1].label, (SystemImageLabel{"Delete Marker", "trash"}));
        EXPECT_TRUE(items[1].destructive);
        EXPECT_EQ(items[1].marker.id, m.id);
    }
}

TEST(LiveRollingChart, DeletionClearsTheStateBeforeTheRemovalIsAsked) {
    const ChronogramMarker m = makeMarker(20);
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {m}, 45, 0});
    bool clearedFirst = false;
    LiveChartInteraction &i = chart.interaction;
    // Replaces the recorder's requests with only removeMarker, which checks whether the editor and
    // the pending deletion are already cleared when the removal is asked for.
    i.setRequests({.removeMarker = [&](const QUuid &id) {
        clearedFirst = id == m.id && !i.state().markerPendingDeletion && !i.state().markerBeingEdited;
    }});
    i.editMarker(m);
    i.requestDeletion(m);
    i.confirmDeletion();
    EXPECT_TRUE(clearedFirst);

    Chart kept({beatsEverySecond(1, 30), ChartMetric::rr, {m}, 45, 0});
    kept.interaction.requestDeletion(m);
    kept.interaction.cancelDeletion();
    EXPECT_FALSE(kept.interaction.state().markerPendingDeletion);
    EXPECT_TRUE(kept.recorder.removed.isEmpty());
}

TEST(LiveRollingChart, EditorClosingAndSaving) {
    const ChronogramMarker m = makeMarker(20), other = makeMarker(25);
    Chart chart({beatsEverySecond(1, 30), ChartMetric::rr, {m, other}, 45, 0});
    chart.interaction.editMarker(m);
    // Closing a different marker's popover leaves this editor open.
    chart.interaction.editorClosed(other.id); // another marker's popover: not this editor
    EXPECT_TRUE(chart.interaction.state().markerBeingEdited);
    // The label is passed on untrimmed; clearing the edit state is left to editorClosed.
    chart.interaction.saveEdit(m.id, "  Rest ");
    ASSERT_EQ(chart.recorder.updated.size(), 1);
    EXPECT_EQ(chart.recorder.updated[0].second, "  Rest "); // exactly as typed
    chart.interaction.editorClosed(m.id);
    EXPECT_FALSE(chart.interaction.state().markerBeingEdited);
}

// Every fourth value labelled gave two labels on most charts: at least three now whenever the plot
// has room for six labels, never two closer than a label.
TEST(LiveRollingChart, AtLeastThreeValueLabelsWhenThereIsRoom) {
    // Heights sweep from 100 to 400 in steps of 20. Six label heights plus 2 points of spacing
    // each is the threshold for expecting three labels, and adjacent label rects must never
    // overlap.
    const LiveChartInput input{beatsEverySecond(15, 60), ChartMetric::rr, {}, 45, 72};
    const QFontMetricsF labels(textFont(TextStyle::caption2));
    for (double height = 100; height <= 400; height += 20) {
        const LiveChartLayout layout = layoutLiveChart({600, height}, input);
        ASSERT_TRUE(layout.plot) << height;
        const plot::Marks marks = buildLiveChartMarks(input, {}, layout);
        QList<QRectF> rects;
        for (const auto *t : marksOf<plot::TextMark>(marks, "y-label"))
            rects << plot::textMarkRect(*t);
        if (layout.plot->plotRect().height() >= 6 * (labels.height() + 2)) {
            EXPECT_GE(rects.size(), 3) << height;
        }
        for (qsizetype i = 1; i < rects.size(); ++i)
            EXPECT_FALSE(rects[i].intersects(rects[i - 1])) << height;
        EXPECT_GE(layout.yLabelStride, 1);
    }
}

TEST(LiveRollingChart, FlagsCloseTogetherAreStackedAndTheEditorFindsThemThere) {
    // Half a second apart: 4 points on this plot, far less than a flag's width.
    const QList<ChronogramMarker> markers{makeMarker(20, "Eyes closed"), makeMarker(20.5, "Paced breathing"),
                                          makeMarker(21, "Standing")};
    const LiveChartInput input{beatsEverySecond(15, 60), ChartMetric::rr, markers, 45, 72};
    const LiveChartLayout layout = layoutFor(input);
    const plot::Marks marks = buildLiveChartMarks(input, {}, layout);
    const auto flags = marksOf<plot::AnnotationMark>(marks, "marker-flag");
    ASSERT_EQ(flags.size(), 3u);
    for (size_t i = 0; i < flags.size(); ++i)
        for (size_t j = i + 1; j < flags.size(); ++j)
            EXPECT_FALSE(plot::annotationFrame(*flags[i]).intersects(plot::annotationFrame(*flags[j])))
                << i << j;
    // The editor's anchor is the flag as drawn.
    const auto placed = liveMarkerFlags(input, layout);
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[2].first, markers[2].id);
    EXPECT_EQ(plot::annotationFrame(placed[2].second), plot::annotationFrame(*flags[2]));
}
