// The chronogram's pointer handling on a plot rectangle fixed by hand, fed with pointer events
// through the shared gesture recogniser as the widget feeds it. Every expected beat range, marker
// time and tolerance below is worked out from the rectangle alone.
#include "charts/full_session_chart_interaction.h"
#include "charts/gesture_recognizer.h"
#include "session/in_memory_analysis_preferences.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rythmora;
using namespace std::chrono_literals;

namespace {

using Range = std::optional<IntervalRange>;
using Time = plot::PointerGestureRecognizer::Time;

// 100 intervals of one second: interval i ends at i + 1 s. The plot runs from x = 100 to 700 for
// -10 s … 140 s, so x = 140 + 4 t and one point is 0.25 s (exact in binary, so ties stay ties): the
// 20-point marker tolerance is 5 s, the 8-point edge hover 2 s and the 10-point edge grab 2.5 s. The
// record ends at 100 s, inside the plot's x range, so a marker moved to the plot's right end stops
// short of it.
struct KnownPlot {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session{QList<double>(100, 1000.0), prefs};
    FullChartInteraction chart{session};
    plot::PointerGestureRecognizer pointer;
    Time now{};

    KnownPlot() {
        chart.setPlot(plot::PlotGeometry(QRectF(100, 50, 600, 200), {-10, 140}, {0, 2000}));
        pointer.setHandlers({
            .hover = [this](QPointF p) { chart.hover(p); },
            .hoverEnded = [this] { chart.hoverEnded(); },
            .click = [this](QPointF p) { chart.click(p); },
            .doubleClick = [this](QPointF p) { chart.doubleClick(p); },
            .dragChanged = [this](const plot::DragValue &v) { chart.windowDragChanged(v); },
            .dragEnded = [this](const plot::DragValue &v) { chart.windowDragEnded(v); },
            .longPressBegan = [this](QPointF) { chart.markerDragChanged(std::nullopt); },
            .longPressDragChanged = [this](const plot::DragValue &v) { chart.markerDragChanged(v); },
            .longPressDragEnded = [this](const plot::DragValue &v) { chart.markerDragEnded(v); },
            .contextMenu = {},
            .cancelled = [this] { chart.gestureCancelled(); },
        });
    }

    static QPointF at(double x, double dy = 0) { return {x, 150 + dy}; }
    void step() { now += 16ms; }

    void drag(double x0, double x1, double dy = 0) {
        pointer.press(at(x0), now);
        step();
        pointer.move(at((x0 + x1) / 2, dy / 2), now, true);
        step();
        pointer.move(at(x1, dy), now, true);
        step();
        pointer.release(at(x1, dy), now);
    }
    void longPressDrag(double x0, double x1) {
        pointer.press(at(x0), now);
        now += 500ms;
        pointer.advanceTime(now);
        pointer.move(at(x0 + 6), now, true);
        step();
        pointer.move(at(x1), now, true);
        step();
        pointer.release(at(x1), now);
    }
    void doubleClick(double x) {
        pointer.press(at(x), now);
        pointer.release(at(x), now);
        step();
        pointer.doubleClickPress(at(x), now);
        pointer.release(at(x), now);
    }
};

} // namespace

TEST(ChronogramGestures, OnAKnownPlot) {
    const struct {
        const char *name;
        Range window;                 // applied before the gesture
        std::optional<double> marker; // seconds
        std::function<void(KnownPlot &)> gesture;
        Range range; // after the gesture
        std::optional<double> markerAfter = {};
        bool editorOpen = false;
    } cases[] = {
        // Window drags: the intervals whose end times lie between the press and the release.
        {"new window, 20.5 s to 40.5 s",
         {},
         {},
         [](KnownPlot &k) { k.drag(222, 302); },
         IntervalRange{20, 40}},
        {"new window drawn leftwards", {}, {}, [](KnownPlot &k) { k.drag(302, 222); }, IntervalRange{20, 40}},
        {"a 3-point wiggle is a click, not a window",
         IntervalRange{50, 80},
         {},
         [](KnownPlot &k) { k.drag(222, 225); },
         IntervalRange{50, 80}},
        {"30.2 s to 30.8 s holds no interval: the record",
         IntervalRange{50, 80},
         {},
         [](KnownPlot &k) { k.drag(260.8, 263.2, 20); },
         std::nullopt},
        {"released right of the plot: up to 140 s",
         {},
         {},
         [](KnownPlot &k) { k.drag(382, 760); },
         IntervalRange{60, 100}},
        {"released left of the plot: from -10 s",
         {},
         {},
         [](KnownPlot &k) { k.drag(182, 20); },
         IntervalRange{0, 10}},
        // Window 50 s … 80 s: its edges lie at x = 340 and 460.
        {"9 points inside the lower edge grabs it",
         IntervalRange{50, 80},
         {},
         [](KnownPlot &k) { k.drag(349, 422); },
         IntervalRange{70, 80}},
        {"11 points away draws a new window from 52.75 s",
         IntervalRange{50, 80},
         {},
         [](KnownPlot &k) { k.drag(351, 422); },
         IntervalRange{52, 70}},
        {"the upper edge dragged past the lower one",
         IntervalRange{50, 80},
         {},
         [](KnownPlot &k) { k.drag(455, 302); },
         IntervalRange{40, 50}},
        // Window 50 s … 52 s, edges at 340 and 348: a press at 344 is 4 points from each.
        {"equal distances grab the lower edge",
         IntervalRange{50, 52},
         {},
         [](KnownPlot &k) { k.drag(344, 302); },
         IntervalRange{40, 52}},
        // 5 points from the lower edge, 13 from a marker at 48 s: the marker takes the press.
        {"a marker beside the edge keeps the window", IntervalRange{50, 80}, 48,
         [](KnownPlot &k) { k.drag(345, 422); }, IntervalRange{50, 80}, 48},
        // Long-press moves of a marker at 30 s (x = 260).
        {"a marker moved past the record's end stops at 100 s",
         {},
         30,
         [](KnownPlot &k) { k.longPressDrag(262, 760); },
         std::nullopt,
         100},
        {"a marker moved left of the plot stops at 0 s",
         {},
         30,
         [](KnownPlot &k) { k.longPressDrag(262, 20); },
         std::nullopt,
         0},
        {"a marker moved to 75 s", IntervalRange{50, 80}, 30, [](KnownPlot &k) { k.longPressDrag(258, 440); },
         IntervalRange{50, 80}, 75},
        {"a long press 21 points from the marker draws a window from 35.25 s",
         {},
         30,
         [](KnownPlot &k) { k.longPressDrag(281, 422); },
         IntervalRange{35, 70},
         30},
        // Double clicks.
        {"a double click off the markers restores the record", IntervalRange{50, 80}, 30,
         [](KnownPlot &k) { k.doubleClick(200); }, std::nullopt, 30},
        {"a double click 19 points from a marker edits it", IntervalRange{50, 80}, 30,
         [](KnownPlot &k) { k.doubleClick(279); }, IntervalRange{50, 80}, 30, true},
        {"a double click 21 points from a marker restores the record", IntervalRange{50, 80}, 30,
         [](KnownPlot &k) { k.doubleClick(281); }, std::nullopt, 30},
        {"a double click below the plot restores the record", IntervalRange{50, 80}, 30,
         [](KnownPlot &k) {
             k.pointer.press({260, 280}, k.now);
             k.pointer.release({260, 280}, k.now);
             k.pointer.doubleClickPress({260, 280}, k.now);
             k.pointer.release({260, 280}, k.now);
         },
         std::nullopt, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KnownPlot k;
        k.session.setAnalysisRange(c.window);
        if (c.marker) k.session.addMarker(*c.marker, QStringLiteral("M"));
        c.gesture(k);
        EXPECT_EQ(k.session.analysisRange(), c.range);
        if (c.marker) {
            ASSERT_EQ(k.session.markers().size(), 1);
            EXPECT_NEAR(k.session.markers()[0].timeSeconds, *c.markerAfter, 1e-9);
        }
        EXPECT_EQ(k.chart.state().markerBeingEdited.has_value(), c.editorOpen);
        // Every gesture leaves no drag behind.
        EXPECT_FALSE(k.chart.state().dragWindow);
        EXPECT_FALSE(k.chart.state().dragDecisionMade);
        EXPECT_FALSE(k.chart.state().suppressesWindowDrag);
        EXPECT_FALSE(k.chart.state().draggingMarkerID);
    }
}

// Hover on the same plot: 8 points for an edge, 20 for a marker, the edge first.
TEST(ChronogramGestures, HoverOnAKnownPlot) {
    const struct {
        double x;
        std::optional<WindowEdge> edge;
        bool marker;
        ChartCursor cursor;
    } cases[] = {
        {348, WindowEdge::lower, false, ChartCursor::resizeLeftRight}, // 8 points from 50 s
        {349, std::nullopt, false, ChartCursor::crosshair},            // 9 points: hover lets it go
        {452, WindowEdge::upper, false, ChartCursor::resizeLeftRight}, // 8 points from 80 s
        {332, WindowEdge::lower, false, ChartCursor::resizeLeftRight}, // 8 from the edge, 12 from the marker
        {331, std::nullopt, true, ChartCursor::pointingHand},          // 9 from the edge, 11 from the marker
        {300, std::nullopt, true, ChartCursor::pointingHand},          // 20 points from the marker
        {299, std::nullopt, false, ChartCursor::crosshair},            // 21 points
        {90, std::nullopt, false, ChartCursor::arrow},                 // left of the plot
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        KnownPlot k;
        k.session.setAnalysisRange(IntervalRange{50, 80});
        const ChronogramMarker m = k.session.addMarker(45, QString()); // x = 320
        k.pointer.move(KnownPlot::at(c.x), k.now, false);
        EXPECT_EQ(k.chart.state().hoveredEdge, c.edge);
        EXPECT_EQ(k.chart.state().hoveredMarkerID, c.marker ? std::optional(m.id) : std::nullopt);
        EXPECT_EQ(k.chart.cursor(), c.cursor);
    }
}
