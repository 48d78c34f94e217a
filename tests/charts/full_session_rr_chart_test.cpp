// The full-record chronogram's widget driven with synthetic mouse events on its laid-out plot: the
// analysis-window drag and resize, clicks, the long-press marker move, the context menu, the
// marker editor and the delete confirmation, and what each does to the record's session.
#include "chart_test_support.h"
#include "charts/full_session_rr_chart.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/support/default_locale.h"
#include "tests/support/drawn_image.h"

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace rythmora;
using namespace rythmora::testing;
using namespace std::chrono_literals;

namespace {

using Range = std::optional<IntervalRange>;

// 200 intervals of one second: interval i ends at i + 1 seconds, so beat ranges are read off the
// times by hand. The plot spans 1 s … 200 s.
struct ChronogramFixture : ::testing::Test {
    // Declared before the session, so it is already constructed when the session receives it.
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session{QList<double>(200, 1000.0), prefs};
    std::unique_ptr<FullSessionRRChart> chart;
    // A fake clock starting at 100 s. The chart reads it through setClock, so a test advances time
    // by assigning to now and never waits.
    FullSessionRRChart::Time now = FullSessionRRChart::Time{} + 100s;

    void SetUp() override { build(); }
    // Closes whatever popups a test left open. DoubleClicks also calls this between its cases.
    void TearDown() override {
        if (!chart) return;
        if (chart->editorPopover()) chart->editorPopover()->close();
        if (chart->deleteConfirmation()) chart->deleteConfirmation()->close();
        if (chart->contextMenu()) chart->contextMenu()->close();
    }

    // Replaces any previous chart, which the unique_ptr destroys. Waiting for exposure gives the
    // chart its laid-out plot before any coordinates are computed.
    void build(bool armed = false) {
        chart = std::make_unique<FullSessionRRChart>(session, ChartMetric::rr, armed);
        // The lambda captures this, so later changes to now are seen at once.
        chart->setClock([this] { return now; });
        chart->resize(800, 300);
        chart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    }

    // Dereferences the layout's plot, which exists once build has exposed the chart.
    const plot::PlotGeometry &plot() const { return *chart->chartLayout().plot; }
    // Seconds per point on the x axis. Multiplying by a point distance converts it to seconds.
    double perPoint() const { return *plot().xUnitsPerPoint(); }
    // A time on the plot's vertical middle, shifted by some points.
    QPointF at(double seconds, double dx = 0) const {
        return {plot().pixelX(seconds) + dx, plot().plotRect().center().y()};
    }

    // Pointer events go to the layer over the plot, at its own positions.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget *overlay = chart->interactionOverlay();
        // Subtracts the overlay's offset inside the chart to convert chart coordinates into the
        // overlay's own coordinates.
        const QPointF local = p - QPointF(overlay->pos());
        QMouseEvent event(type, local, overlay->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &event);
    }
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void press(QPointF p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // Moves carry LeftButton as held for a drag and no buttons for a hover. This is how the chart
    // can tell the two apart.
    void moveHeld(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void click(QPointF p) {
        press(p);
        release(p);
    }
    // What Qt sends for a double click: press, release, double-click press, release.
    void doubleClick(QPointF p) {
        click(p);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(p);
    }
    // One intermediate move at the midpoint, so the chart sees a drag in progress before it
    // reaches the end point.
    void drag(QPointF from, QPointF to) {
        press(from);
        moveHeld((from + to) / 2);
        moveHeld(to);
        release(to);
    }
    // The clock is advanced by 500 ms between the press and the first move, so the press counts as
    // long. The 6-point move then starts the marker drag. With releaseIt false the drag stays held
    // for inspection.
    void longPressDrag(QPointF from, QPointF to, bool releaseIt = true) {
        press(from);
        now += 500ms;
        moveHeld(from + QPointF(6, 0));
        moveHeld(to);
        if (releaseIt) release(to);
    }
    void contextMenuAt(QPointF p) {
        // Hovers first, so the chart knows the pointer's location at p before the menu event
        // arrives.
        hover(p);
        QWidget *overlay = chart->interactionOverlay();
        const QPoint local = p.toPoint() - overlay->pos();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, overlay->mapToGlobal(local));
        QCoreApplication::sendEvent(overlay, &event);
    }
    // Action object names in menu order, or an empty list when no menu is open.
    QStringList menuEntries() const {
        QStringList names;
        if (!chart->contextMenu()) return names;
        for (QAction *action : chart->contextMenu()->actions())
            names << action->objectName();
        return names;
    }
    QAction *menuAction(const char *name) const {
        return chart->contextMenu() ? chart->contextMenu()->findChild<QAction *>(name) : nullptr;
    }
    QLineEdit *labelField() const {
        return chart->editorPopover() ? chart->editorPopover()->findChild<QLineEdit *>("markerLabelField")
                                      : nullptr;
    }
    QPushButton *editorButton(const char *name) const {
        return chart->editorPopover() ? chart->editorPopover()->findChild<QPushButton *>(name) : nullptr;
    }
    ChronogramMarker addMarker(double t, const QString &label = {}) { return session.addMarker(t, label); }
};

} // namespace

// All times lie on the one-second record: interval i ends at i + 1 s.
TEST_F(ChronogramFixture, ADragDrawsANewWindowOfTheIntervalsEndingInside) {
    const struct {
        const char *name;
        Range before;
        double from, to;    // seconds
        double toShift, dy; // points beyond `to`, and down
        Range after;
    } cases[] = {
        {"press to release", std::nullopt, 20.5, 40.5, 0, 0, IntervalRange{20, 40}},
        {"release to press", std::nullopt, 40.5, 20.5, 0, 0, IntervalRange{20, 40}},
        {"replaces an applied window", IntervalRange{100, 150}, 20.5, 40.5, 0, 0, IntervalRange{20, 40}},
        // Intervals lie a few points apart: these drags move mostly downwards to pass 4 points.
        {"no interval inside restores the record", IntervalRange{100, 150}, 30.2, 30.8, 0, 20, std::nullopt},
        {"one interval inside restores the record", IntervalRange{100, 150}, 30.5, 31.5, 0, 20, std::nullopt},
        {"right of the plot goes to its last value", std::nullopt, 150.5, 200, 60, 0,
         IntervalRange{150, 200}},
        {"left of the plot goes to its first value", std::nullopt, 10.5, 1, -40, 0, IntervalRange{0, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.setAnalysisRange(c.before);
        // dy moves the release point down, so a drag with little horizontal travel still exceeds
        // the chart's movement threshold.
        drag(at(c.from), at(c.to, c.toShift) + QPointF(0, c.dy));
        EXPECT_EQ(session.analysisRange(), c.after);
        // After each release the provisional drag state must be cleared, or the next case would
        // start inside a drag.
        EXPECT_FALSE(chart->viewState().dragWindow);
        EXPECT_FALSE(chart->viewState().dragDecisionMade);
    }
}

TEST_F(ChronogramFixture, TheDraggedWindowIsProvisionalUntilTheRelease) {
    const testsupport::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    press(at(20.5));
    moveHeld(at(30));
    moveHeld(at(40.5));
    ASSERT_TRUE(chart->viewState().dragWindow);
    // The provisional window is kept in seconds, exactly where the pointer was, without snapping
    // to intervals.
    EXPECT_NEAR(chart->viewState().dragWindow->start, 20.5, 1e-9);
    EXPECT_NEAR(chart->viewState().dragWindow->end, 40.5, 1e-9);
    // Nothing reaches the session before the release.
    EXPECT_FALSE(session.analysisRange());
    EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor);

    // The read-out: "DURATION", the span, its times and the intervals the release would apply.
    const plot::Marks marks = chart->marks();
    const auto readout = marksOf<plot::AnnotationMark>(marks, "window-readout");
    ASSERT_EQ(readout.size(), 1u);
    QStringList texts;
    for (const auto &line : readout[0]->box.lines)
        for (const auto &run : line.runs)
            texts << run.text;
    EXPECT_EQ(texts,
              (QStringList{"DURATION", "20.0 s", QString("00:20 \u2013 00:40"), "\u2022", "20 beats"}));
    EXPECT_EQ(marksOf<plot::RectMark>(marks, "window-band-drag").size(), 1u);
    // The drag band replaces the applied band while the drag lasts.
    EXPECT_TRUE(marksOf<plot::RectMark>(marks, "window-band").empty());
    release(at(40.5));
    EXPECT_EQ(session.analysisRange(), (Range{IntervalRange{20, 40}}));
}

TEST_F(ChronogramFixture, APressNearAnEdgeResizesTheAppliedWindow) {
    const struct {
        const char *name;
        double pressAt, pressShift; // seconds, points
        double to;
        std::optional<WindowEdge> grabbed;
        Range after;
    } cases[] = {
        // Window 50 s … 100 s (intervals 50 … 99).
        {"lower edge keeps the upper", 50, 9, 70.5, WindowEdge::lower, IntervalRange{70, 100}},
        {"upper edge keeps the lower", 100, -9, 120.5, WindowEdge::upper, IntervalRange{50, 120}},
        {"lower edge dragged past the upper", 50, 3, 130.5, WindowEdge::lower, IntervalRange{100, 130}},
        {"11 points away draws a new window", 50, 11, 70.5, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.setAnalysisRange(IntervalRange{50, 100});
        ASSERT_EQ(session.analysisWindowSeconds(), (std::optional(std::pair{50.0, 100.0})));
        press(at(c.pressAt, c.pressShift));
        moveHeld(at(c.to));
        EXPECT_EQ(chart->viewState().dragAdjustEdge, c.grabbed);
        EXPECT_EQ(chart->cursor().shape(), c.grabbed ? Qt::SizeHorCursor : Qt::CrossCursor);
        release(at(c.to));
        // Without a grab, a new window from the press point.
        const Range expected = c.grabbed ? c.after : session.beatRange(50 + c.pressShift * perPoint(), c.to);
        EXPECT_EQ(session.analysisRange(), expected);
    }
}

TEST_F(ChronogramFixture, HoverAndGrabTolerancesOfTheEdges) {
    session.setAnalysisRange(IntervalRange{50, 100});
    const struct {
        double shift; // points right of the lower edge
        std::optional<WindowEdge> hovered;
        Qt::CursorShape cursor;
    } cases[] = {{7, WindowEdge::lower, Qt::SizeHorCursor},
                 {-7, WindowEdge::lower, Qt::SizeHorCursor},
                 {9, std::nullopt, Qt::CrossCursor},
                 {12, std::nullopt, Qt::CrossCursor}};
    // Hover reaches 7 points on either side of the edge but not 9. The press below still grabs at
    // 9 points, so grabbing reaches farther than hovering.
    for (const auto &c : cases) {
        hover(at(50, c.shift));
        EXPECT_EQ(chart->viewState().hoveredEdge, c.hovered) << c.shift;
        EXPECT_EQ(chart->cursor().shape(), c.cursor) << c.shift;
    }
    // 9 points: no hover, yet a press there grabs the edge.
    hover(at(50, 9));
    press(at(50, 9));
    moveHeld(at(60));
    EXPECT_EQ(chart->viewState().dragAdjustEdge, WindowEdge::lower);
    release(at(60.5));
    EXPECT_EQ(session.analysisRange(), (Range{IntervalRange{60, 100}}));
}

TEST_F(ChronogramFixture, EqualDistancesToBothEdgesGoToTheLowerOne) {
    // A window one interval wide, narrower than 8 points, so both edges lie within the hover reach
    // of its middle.
    session.setAnalysisRange(IntervalRange{50, 51}); // 50 s … 51 s, a few points wide
    ASSERT_LT(1.0 / perPoint(), 8.0);
    hover(at(50.5));
    EXPECT_EQ(chart->viewState().hoveredEdge, WindowEdge::lower);
    press(at(50.5));
    moveHeld(at(40));
    EXPECT_EQ(chart->viewState().dragAdjustEdge, WindowEdge::lower);
    ASSERT_TRUE(chart->viewState().dragWindow);
    // start holds the edge that does not move, 51 s, even though the dragged edge is now below it.
    EXPECT_DOUBLE_EQ(chart->viewState().dragWindow->start, 51); // the upper edge stays
    release(at(40.5));
    EXPECT_EQ(session.analysisRange(), (Range{IntervalRange{40, 51}}));
}

TEST_F(ChronogramFixture, AnEdgeWinsTheHoverOverAMarkerNearIt) {
    session.setAnalysisRange(IntervalRange{50, 100});
    // The marker sits 10 points right of the lower edge.
    const ChronogramMarker marker = addMarker(50 + 10 * perPoint());
    hover(at(50, 4)); // 4 points from the edge, 6 from the marker
    // At 4 points from the edge and 6 from the marker, the edge is hovered.
    EXPECT_EQ(chart->viewState().hoveredEdge, WindowEdge::lower);
    EXPECT_FALSE(chart->viewState().hoveredMarkerID);
    EXPECT_EQ(chart->cursor().shape(), Qt::SizeHorCursor);
    hover(at(50, 19)); // 19 points from the edge, 9 from the marker
    EXPECT_EQ(chart->viewState().hoveredMarkerID, marker.id);
    EXPECT_FALSE(chart->viewState().hoveredEdge);
    EXPECT_EQ(chart->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ChronogramFixture, LeavingClearsHoverAndRestoresTheArrow) {
    const ChronogramMarker marker = addMarker(80);
    hover(at(80));
    ASSERT_EQ(chart->viewState().hoveredMarkerID, marker.id);
    QEvent leave(QEvent::Leave);
    // A Leave event is sent straight to the overlay, as the window system would when the pointer
    // exits.
    QCoreApplication::sendEvent(chart->interactionOverlay(), &leave);
    EXPECT_FALSE(chart->viewState().hoveredMarkerID);
    EXPECT_FALSE(chart->viewState().hoveredEdge);
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
    // The last location is kept for the context menu.
    ASSERT_TRUE(chart->viewState().lastHoverLocation);
}

// Hover and press rank the edge and a marker the other way round: hovering shows the edge,
// yet a drag pressed on a marker never touches the window, whether it is drawn or resized.
TEST_F(ChronogramFixture, ADragStartingOnAMarkerNeverMovesTheWindow) {
    const struct {
        const char *name;
        Range before;
        double marker;     // seconds
        double pressShift; // points right of the marker
        std::optional<WindowEdge> hoveredEdge;
    } cases[] = {
        {"no window", std::nullopt, 60, 15, std::nullopt},
        {"a window elsewhere", IntervalRange{100, 150}, 60, 15, std::nullopt},
        // The press lies 5 points from the lower edge (grab: 10) and 7 from the marker (20).
        {"the window's edge beside the marker", IntervalRange{50, 100}, 50 - 12 * perPoint(), 7,
         WindowEdge::lower},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier markers so each case has exactly one.
        session.setMarkers({});
        const ChronogramMarker m = addMarker(c.marker);
        session.setAnalysisRange(c.before);
        hover(at(c.marker, c.pressShift));
        EXPECT_EQ(chart->viewState().hoveredEdge, c.hoveredEdge);
        // No clock advance between press and move, so the press is not long and the marker stays
        // put.
        drag(at(c.marker, c.pressShift), at(120.5)); // no long press
        EXPECT_EQ(session.analysisRange(), c.before);
        EXPECT_FALSE(chart->viewState().dragWindow);
        EXPECT_FALSE(chart->viewState().dragAdjustEdge);
        // The pressed-marker suppression must also be gone after the release.
        EXPECT_FALSE(chart->viewState().suppressesWindowDrag);
        ASSERT_EQ(session.markers().size(), 1);
        EXPECT_DOUBLE_EQ(session.markers()[0].timeSeconds, m.timeSeconds); // nor the marker
    }
}

TEST_F(ChronogramFixture, DoubleClicks) {
    const ChronogramMarker marker = addMarker(60, "Tilt");
    // 2 points inside the chart's left side, in the axis area outside the plot.
    const QPointF axisArea(chart->chartLayout().chartRect.left() + 2, plot().plotRect().center().y());
    const struct {
        const char *name;
        QPointF where;
        bool armed;
        bool editorOpen;
        bool opensEditor;
        bool restores;
    } cases[] = {
        {"on a marker opens its editor", at(60, 18), false, false, true, false},
        {"elsewhere restores the record", at(90), false, false, false, true},
        {"outside the plot restores the record", axisArea, false, false, false, true},
        {"while armed does neither", at(60), true, false, false, false},
        {"while an editor is open does nothing", at(90), false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt per case to switch the armed state. The marker and the session persist across
        // cases, and the window is set again below.
        build(c.armed);
        session.setAnalysisRange(IntervalRange{100, 150});
        if (c.editorOpen) {
            // Opens the editor of the marker at 60 s before the double click under test.
            doubleClick(at(60));
            ASSERT_TRUE(chart->editorPopover());
        }
        doubleClick(c.where);
        const Range expected = c.restores ? Range{} : Range{IntervalRange{100, 150}};
        EXPECT_EQ(session.analysisRange(), expected);
        if (c.opensEditor) {
            ASSERT_TRUE(chart->viewState().markerBeingEdited);
            EXPECT_EQ(chart->viewState().markerBeingEdited->id, marker.id);
            ASSERT_TRUE(labelField());
            EXPECT_EQ(labelField()->text(), "Tilt");
            EXPECT_EQ(editorButton("markerEditorSave")->text(), "Modify");
        }
        // While armed, the first click of the double click places a draft and opens its editor, so
        // the rest of the double click neither restores nor edits.
        if (c.armed) { // the first click placed a draft: its editor is the one open, in create mode
            ASSERT_TRUE(chart->viewState().draftMarker);
            EXPECT_EQ(chart->viewState().markerBeingEdited->id, chart->viewState().draftMarker->id);
        }
        if (!c.opensEditor && !c.armed && !c.editorOpen) {
            EXPECT_FALSE(chart->viewState().markerBeingEdited);
        }
        // Closes the popups before the next case builds a new chart.
        TearDown();
    }
}

TEST_F(ChronogramFixture, ResetButtonRestoresTheRecord) {
    EXPECT_FALSE(chart->resetButton()->isVisible());
    session.setAnalysisRange(IntervalRange{100, 150});
    ASSERT_TRUE(chart->resetButton()->isVisible());
    EXPECT_EQ(chart->resetButton()->text(), "Reset");
    EXPECT_EQ(chart->resetButton()->toolTip(), "Restore the full recording as analysis basis");
    // The button sits inside the window row, shrunk by one point so that edge rounding does not
    // matter.
    EXPECT_TRUE(chart->chartLayout().windowRowRect->contains(
        QRectF(chart->resetButton()->geometry()).adjusted(1, 1, -1, -1)));
    chart->resetButton()->click();
    EXPECT_FALSE(session.analysisRange());
    EXPECT_FALSE(chart->resetButton()->isVisible());
    EXPECT_FALSE(chart->chartLayout().windowRowRect);
    // The beats of the whole record again, from its first beat.
    EXPECT_DOUBLE_EQ(chart->series().beatTimes.first(), 1);
    // After the reset, the series again holds all 200 beats, starting at 1 s.
    EXPECT_EQ(chart->series().beatTimes.size(), 200);
}

TEST_F(ChronogramFixture, PlacingAMarkerGoesThroughADraft) {
    build(/*armed=*/true);
    // Spies on the chart's disarm signal, declared in RecordChartWidget.
    QSignalSpy armed(chart.get(), &RecordChartWidget::markerPlacementArmedChanged);
    EXPECT_EQ(marksOf<plot::AnnotationMark>(chart->marks(), "placement-hint").size(), 1u);
    click(at(65));
    // A single click both places the draft and disarms the chart, announced once with false.
    ASSERT_EQ(armed.count(), 1);
    EXPECT_FALSE(armed[0][0].toBool());
    EXPECT_FALSE(chart->isMarkerPlacementArmed());
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(chart->marks(), "placement-hint").empty());
    ASSERT_TRUE(chart->viewState().draftMarker);
    EXPECT_NEAR(chart->viewState().draftMarker->timeSeconds, 65, 1e-9);
    // The draft lives only in the view state until it is saved.
    EXPECT_TRUE(session.markers().isEmpty());
    // Its flag reads its time, its editor opens in create mode.
    QStringList flags;
    const plot::Marks drafted = chart->marks();
    for (const auto *flag : marksOf<plot::AnnotationMark>(drafted, "marker-flag"))
        flags << flag->box.lines[0].runs[1].text;
    EXPECT_EQ(flags, QStringList{"01:05"});
    ASSERT_TRUE(chart->editorPopover());
    EXPECT_EQ(editorButton("markerEditorSave")->text(), "Add");
    EXPECT_TRUE(labelField()->text().isEmpty());

    // Cancel: the draft goes, the session never saw it.
    editorButton("markerEditorCancel")->click();
    EXPECT_FALSE(chart->viewState().draftMarker);
    EXPECT_FALSE(chart->viewState().markerBeingEdited);
    EXPECT_TRUE(marksOf<plot::AnnotationMark>(chart->marks(), "marker-flag").empty());
    EXPECT_TRUE(session.markers().isEmpty());
}

TEST_F(ChronogramFixture, ADraftGoesHoweverItsEditorCloses) {
    const struct {
        const char *name;
        std::function<void(ChronogramFixture &)> close;
    } cases[] = {
        {"Cancel", [](ChronogramFixture &f) { f.editorButton("markerEditorCancel")->click(); }},
        {"Escape", [](ChronogramFixture &f) { QTest::keyClick(f.labelField(), Qt::Key_Escape); }},
        // A click on the chart beside the popup, through the window system as a person's click comes.
        {"outside click",
         [](ChronogramFixture &f) {
             // Goes through the chart's QWindow rather than the overlay, so the click reaches the
             // popup's outside handling the way a real pointer click does.
             QTest::mouseClick(f.chart->windowHandle(), Qt::LeftButton, {}, f.at(150).toPoint());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        build(/*armed=*/true);
        click(at(65));
        ASSERT_TRUE(chart->editorPopover());
        // Typed text must not keep the draft alive once the editor closes.
        QTest::keyClicks(labelField(), "typed");
        c.close(*this);
        EXPECT_FALSE(chart->viewState().draftMarker);
        EXPECT_FALSE(chart->viewState().markerBeingEdited);
        EXPECT_FALSE(chart->editorPopover() && chart->editorPopover()->isVisible());
        EXPECT_TRUE(session.markers().isEmpty());
    }
}

TEST_F(ChronogramFixture, SavingADraftAddsTheTrimmedLabel) {
    const struct {
        const char *typed;
        const char *stored;
        const char *flag;
    } cases[] = {{"  Standing  ", "Standing", "Standing"}, {"", "", "01:05"}, {"   ", "", "01:05"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts without markers and with a freshly armed chart.
        session.setMarkers({});
        build(/*armed=*/true);
        click(at(65));
        ASSERT_TRUE(labelField());
        QTest::keyClicks(labelField(), c.typed);
        // Return saves from the label field.
        QTest::keyClick(labelField(), Qt::Key_Return);
        ASSERT_EQ(session.markers().size(), 1);
        EXPECT_EQ(session.markers()[0].label, c.stored);
        EXPECT_NEAR(session.markers()[0].timeSeconds, 65, 1e-9);
        EXPECT_FALSE(chart->viewState().draftMarker);
        EXPECT_FALSE(chart->viewState().markerBeingEdited);
        const plot::Marks marks = chart->marks();
        const auto flags = marksOf<plot::AnnotationMark>(marks, "marker-flag");
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_EQ(flags[0]->box.lines[0].runs[1].text, c.flag);
    }
}

TEST_F(ChronogramFixture, SavingAnUnchangedLabelLeavesTheMarkersAlone) {
    addMarker(60, "Tilt");
    QSignalSpy changed(&session, &ClinicalAnalysisSession::changed);
    doubleClick(at(60));
    ASSERT_TRUE(labelField());
    // A trailing space trims back to "Tilt", the label already stored.
    QTest::keyClicks(labelField(), " ");
    editorButton("markerEditorSave")->click();
    // No change signal: the save finds nothing to store, yet the editor still closes.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(chart->viewState().markerBeingEdited);
}

TEST_F(ChronogramFixture, ALongPressDragMovesAMarkerAtTheRelease) {
    const ChronogramMarker moved = addMarker(60, "A");
    const ChronogramMarker other = addMarker(70, "B");
    // The first marker is replaced by one tied to beat 59. The move below must drop that tie.
    session.setMarkers({{moved.id, 60, int64_t{59}, "A"}, other}); // tied to a beat
    // The press lands 5 points right of the marker and is held, then moved to 80 s without
    // release.
    longPressDrag(at(60, 5), at(80), /*releaseIt=*/false);
    // While held: only the display follows, enlarged and lifted.
    ASSERT_EQ(chart->viewState().draggingMarkerID, moved.id);
    EXPECT_NEAR(*chart->viewState().dragMarkerTime, 80, 1e-9);
    EXPECT_DOUBLE_EQ(session.markers()[0].timeSeconds, 60);
    EXPECT_EQ(chart->cursor().shape(), Qt::ClosedHandCursor);
    // The state's own emphasis (the widget animates towards it).
    const plot::Marks held = buildChronogramMarks(session, ChartMetric::rr, chart->series(),
                                                  chart->viewState(), chart->chartLayout(), false);
    const auto flags = marksOf<plot::AnnotationMark>(held, "marker-flag");
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_NEAR(flags[0]->anchor.x(), plot().pixelX(80), 1e-6);
    EXPECT_DOUBLE_EQ(flags[0]->scale, 1.18);
    // The held flag is enlarged by 1.18 and lifted 3 points at x = 80 s.
    EXPECT_DOUBLE_EQ(flags[0]->offset.y(), -3);
    EXPECT_FALSE(session.analysisRange()); // the window drag stood aside
    EXPECT_FALSE(chart->viewState().dragWindow);

    release(at(80));
    ASSERT_EQ(session.markers().size(), 2);
    // Moved to 80 s, marker A now comes after B at 70 s. The session's order follows time.
    EXPECT_EQ(session.markers()[0].id, other.id); // re-sorted by time
    EXPECT_EQ(session.markers()[1].id, moved.id);
    EXPECT_NEAR(session.markers()[1].timeSeconds, 80, 1e-9);
    // A moved marker is no longer tied to a beat.
    EXPECT_FALSE(session.markers()[1].beatIndex);
    EXPECT_FALSE(chart->viewState().draggingMarkerID);
    EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor);
}

TEST_F(ChronogramFixture, AMovedMarkerStaysWithinTheRecord) {
    const struct {
        const char *name;
        double shift; // points beyond the plot's edge, negative to the left
        bool right;
        double time; // by hand: the record ends at 200 s, the plot starts at its first beat (1 s)
    } cases[] = {{"past the end", 80, true, 200}, {"left of the plot", -30, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.setMarkers({});
        // A fresh marker per case, so each case moves the only marker.
        const ChronogramMarker m = addMarker(100);
        const QRectF r = plot().plotRect();
        longPressDrag(at(100), QPointF((c.right ? r.right() : r.left()) + c.shift, r.center().y()));
        ASSERT_EQ(session.markers().size(), 1);
        EXPECT_EQ(session.markers()[0].id, m.id);
        EXPECT_NEAR(session.markers()[0].timeSeconds, c.time, 1e-9);
    }
}

TEST_F(ChronogramFixture, NoMoveWhileAnEditorIsOpenOrWithoutTheLongPress) {
    const ChronogramMarker m = addMarker(100, "M");
    // Double-clicking the marker opens its editor.
    doubleClick(at(100));
    ASSERT_TRUE(chart->editorPopover());
    // Even with the long press, an open editor blocks the move.
    longPressDrag(at(100), at(120));
    EXPECT_DOUBLE_EQ(session.markers()[0].timeSeconds, 100);
    EXPECT_FALSE(chart->viewState().draggingMarkerID);
    chart->editorPopover()->close();
    ASSERT_FALSE(chart->viewState().markerBeingEdited);

    // Dragged at once, the press is no long press: neither the marker nor the window moves.
    drag(at(100), at(120));
    EXPECT_DOUBLE_EQ(session.markers()[0].timeSeconds, 100);
    EXPECT_FALSE(session.analysisRange());
    EXPECT_EQ(session.markers()[0].id, m.id);
}

TEST_F(ChronogramFixture, ContextMenuEntriesByDistance) {
    addMarker(100);
    // 10 points below the plot, at 50 s.
    const QPointF belowPlot(plot().pixelX(50), plot().plotRect().bottom() + 10);
    const struct {
        const char *name;
        QPointF where;
        QStringList entries;
    } cases[] = {
        {"within 40 points of a marker", at(100, 35), {"editMarkerAction", "deleteMarkerAction"}},
        {"farther inside the plot", at(100, 45), {"addMarkerAction"}},
        {"outside the plot", belowPlot, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (chart->contextMenu()) chart->contextMenu()->close();
        // Delivers pending deferred deletions, so a menu closed above is gone before the next one
        // is requested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        contextMenuAt(c.where);
        EXPECT_EQ(menuEntries(), c.entries);
    }
    // After the case outside the plot, no add action is reachable.
    ASSERT_TRUE(menuAction("addMarkerAction") == nullptr);
    contextMenuAt(at(150));
    ASSERT_TRUE(menuAction("addMarkerAction"));
    EXPECT_EQ(menuAction("addMarkerAction")->text(), "Add Marker");
    menuAction("addMarkerAction")->trigger();
    chart->contextMenu()->close();
    ASSERT_TRUE(chart->viewState().draftMarker);
    // The draft is placed where the menu was opened, 150 s, and its editor opens in create mode.
    EXPECT_NEAR(chart->viewState().draftMarker->timeSeconds, 150, 1e-9);
    EXPECT_EQ(editorButton("markerEditorSave")->text(), "Add");
}

TEST_F(ChronogramFixture, DeletingAsksFirst) {
    const ChronogramMarker m = addMarker(100, "Exercise");
    // 10 points from the marker, well within the 40-point reach, so the delete entry is offered.
    contextMenuAt(at(100, 10));
    menuAction("deleteMarkerAction")->trigger();
    chart->contextMenu()->close();
    ASSERT_TRUE(chart->deleteConfirmation());
    EXPECT_EQ(chart->deleteConfirmation()->text(), "Delete Marker");
    // The confirmation names the marker by its label.
    EXPECT_EQ(chart->deleteConfirmation()->informativeText(), "Exercise");
    chart->deleteConfirmation()->findChild<QPushButton *>("deleteMarkerCancel")->click();
    EXPECT_EQ(session.markers().size(), 1);
    // Cancelling keeps the marker and clears the pending deletion.
    EXPECT_FALSE(chart->viewState().markerPendingDeletion);

    // With its editor open, "Delete" removes the marker and closes the editor.
    contextMenuAt(at(100, 10));
    menuAction("editMarkerAction")->trigger();
    chart->contextMenu()->close();
    ASSERT_TRUE(chart->editorPopover());
    contextMenuAt(at(100, 10));
    menuAction("deleteMarkerAction")->trigger();
    chart->contextMenu()->close();
    ASSERT_TRUE(chart->deleteConfirmation());
    // Confirming while the editor is open removes the marker and also ends its editing.
    chart->deleteConfirmation()->findChild<QPushButton *>("deleteMarkerConfirm")->click();
    EXPECT_TRUE(session.markers().isEmpty());
    EXPECT_FALSE(chart->viewState().markerPendingDeletion);
    EXPECT_FALSE(chart->viewState().markerBeingEdited);
    EXPECT_FALSE(chart->editorPopover() && chart->editorPopover()->isVisible());
    EXPECT_NE(m.id, QUuid());
}

// With correction on, the corrected line must lie where the raw traces and beatRange expect it:
// a window dragged over drawn beats selects exactly those beats.
TEST(ChronogramOneTimeBase, AWindowDraggedOverDrawnBeatsSelectsThoseBeats) {
    InMemoryAnalysisPreferences prefs;
    QList<double> rr(40, 800.0);
    // At the medium level the 1600 ms interval is corrected to 800 ms.
    rr[10] = 1600; // replaced by 800 ms at the medium level: the engine's clock runs 0.8 s behind after it
    ClinicalAnalysisSession session(rr, prefs, {.filterLevel = ArtifactCorrectionLevel::medium});
    FullSessionRRChart chart(session, ChartMetric::rr, false);
    chart.resize(800, 300);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const plot::Marks marks = chart.marks();
    const auto corrected = marksOf<plot::LineMark>(marks, "corrected");
    ASSERT_EQ(corrected.size(), 1u);
    const QPolygonF &line = corrected[0]->runs[0];
    // One drawn point per interval, 40 in all.
    ASSERT_EQ(line.size(), 40);
    // From just before drawn beat 20 to just after drawn beat 29.
    const double y = chart.chartLayout().plot->plotRect().center().y();
    QWidget *overlay = chart.interactionOverlay();
    // Sends any mouse event type at x, always for the left button. buttons tells press and move
    // apart from release.
    const auto press = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF p = QPointF(x, y) - QPointF(overlay->pos());
        QMouseEvent event(type, p, overlay->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &event);
    };
    // Starts 3 points before point 20 and ends 3 points after point 29, so exactly the ends of
    // intervals 20 … 29 lie inside. The release applies intervals 20 … 29, stored as {20, 30}.
    press(QEvent::MouseButtonPress, line[20].x() - 3, Qt::LeftButton);
    press(QEvent::MouseMove, line[25].x(), Qt::LeftButton);
    press(QEvent::MouseMove, line[29].x() + 3, Qt::LeftButton);
    press(QEvent::MouseButtonRelease, line[29].x() + 3, Qt::NoButton);
    EXPECT_EQ(session.analysisRange(), (Range{IntervalRange{20, 30}}));
}

TEST(ChronogramHosting, TheUpperChartShowsTheRecordsChronogramAndHearsItDisarm) {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(120, 1000.0), prefs);
    UpperRRChartView view;
    // The view builds its record chart through this factory, so recordChart below is a
    // FullSessionRRChart.
    view.setRecordChartFactory(fullSessionRRChartFactory());
    view.resize(800, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    UpperChartInput input;
    input.analysisSession = &session;
    input.selectedRecordID = QUuid::createUuid();
    // The arming comes through the view's input, not through the chart's constructor.
    input.isMarkerPlacementArmed = true;
    view.setInput(input);
    auto *chart = dynamic_cast<FullSessionRRChart *>(view.recordChart());
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->isMarkerPlacementArmed());
    // The view shows the new chart one turn later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->isVisible() && chart->chartLayout().plot; }));
    // Spies on the view. The chart's disarm must be relayed through the view's own signal.
    QSignalSpy armed(&view, &UpperRRChartView::markerPlacementArmedChanged);
    const plot::PlotGeometry &g = *chart->chartLayout().plot;
    const QPoint p = QPointF(g.pixelX(30), g.plotRect().center().y()).toPoint();
    QWidget *overlay = chart->interactionOverlay();
    // A real QTest click on the overlay at 30 s on the plot's middle, in overlay coordinates.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, p - overlay->pos());
    ASSERT_EQ(armed.count(), 1);
    EXPECT_FALSE(armed[0][0].toBool());
    // The click placed a draft and opened its editor. Closing it leaves no popup behind.
    ASSERT_TRUE(chart->editorPopover());
    chart->editorPopover()->close();
}

namespace {

// Renders the chart into an image through the test-support helper, so two charts can be compared
// pixel for pixel.
QImage drawn(const FullSessionRRChart &chart) {
    return testsupport::drawnImage(chart.size(), [&chart](QPainter &painter) { chart.render(painter); });
}

} // namespace

// The chart keeps its drawn beats between paints. After every change of the session it must look
// as a chart drawn from nothing does: a kept drawing of other beats (another level, a window)
// would show a report that is gone.
TEST(ChronogramKeptSeries, EveryPaintShowsTheCurrentReport) {
    InMemoryAnalysisPreferences prefs;
    // A rhythm with an ectopic-like spike every 37 beats, which the strong level replaces.
    QList<double> rr;
    for (int i = 0; i < 300; ++i)
        rr << std::round(800 + 40 * std::sin(i * 0.3)) + (i % 37 == 5 ? 500 : 0);
    ClinicalAnalysisSession session(rr, prefs, {.filterLevel = ArtifactCorrectionLevel::none});
    // Builds, shows and exposes a new chart on the session's current state. It serves as the
    // reference a kept chart must match.
    auto shown = [&session] {
        auto chart = std::make_unique<FullSessionRRChart>(session, ChartMetric::rr, false);
        chart->resize(800, 300);
        chart->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
        return chart;
    };
    // This chart stays alive through all the changes.
    const auto kept = shown();
    const QImage first = drawn(*kept);

    const struct {
        const char *change;
        std::function<void()> apply;
    } changes[] = {
        {"another level", [&] { session.setFilterLevel(ArtifactCorrectionLevel::strong); }},
        {"a cutoff moved",
         [&] {
             // Changes outside the chronogram, like this cutoff and the hover below, must still
             // leave the kept chart matching a freshly built one.
             session.setBandCutoffs({0.04, 0.2, 0.4});
         }},
        {"the spectrum hovered", [&] { session.handleSpectralHover(0.1); }},
        {"a window", [&] { session.setAnalysisRange(session.beatRange(60, 180)); }},
        {"the whole record again", [&] { session.setAnalysisRange(std::nullopt); }},
        {"the first level again", [&] { session.setFilterLevel(ArtifactCorrectionLevel::none); }},
    };
    for (const auto &[change, apply] : changes) {
        SCOPED_TRACE(change);
        apply();
        // The kept chart's image must equal that of a chart built after the change.
        EXPECT_EQ(drawn(*kept), drawn(*shown()));
    }
    // The changes were seen: the strong level drew the spikes otherwise.
    session.setFilterLevel(ArtifactCorrectionLevel::strong);
    // Proves the comparisons were not trivially equal: at the strong level the image differs from
    // the first one, drawn at none.
    EXPECT_NE(drawn(*kept), first);
}

// The raw trace is kept drawn for the whole record and shown on either side of the window alone:
// two records that differ only before the window differ only there.
TEST(ChronogramKeptSeries, RawTraceShowsOnEitherSideOfTheWindow) {
    InMemoryAnalysisPreferences prefs;
    QList<double> rr, mirrored;
    for (int i = 0; i < 300; ++i) {
        rr << std::round(800 + 120 * std::sin(i * 0.5));
        // Beats 1 to 59 in reverse order: the axes, which start at the first beat, stay as they are.
        mirrored << std::round(800 + 120 * std::sin((i >= 1 && i < 60 ? 60 - i : i) * 0.5));
    }
    ClinicalAnalysisSession session(rr, prefs, {}), other(mirrored, prefs, {});
    for (ClinicalAnalysisSession *s : {&session, &other})
        s->setAnalysisRange(s->beatRange(80, 160));
    FullSessionRRChart chart(session, ChartMetric::rr, false), otherChart(other, ChartMetric::rr, false);
    for (FullSessionRRChart *c : {&chart, &otherChart})
        c->resize(800, 300);
    const QImage image = drawn(chart), otherImage = drawn(otherChart);
    // One area before the window and one after it. The first ends at the window's start pixel and
    // the second begins at its end pixel.
    const QList<QRectF> areas = chronogramRawTraceAreas(session, chart.chartLayout());
    ASSERT_EQ(areas.size(), 2);
    const plot::PlotGeometry &g = *chart.chartLayout().plot;
    EXPECT_NEAR(areas[0].right(), g.pixelX(session.analysisWindowSeconds()->first), 1e-9);
    EXPECT_NEAR(areas[1].left(), g.pixelX(session.analysisWindowSeconds()->second), 1e-9);
    // Both plots must share a rectangle, or the pixel comparison would mix different positions.
    ASSERT_EQ(g.plotRect(), otherChart.chartLayout().plot->plotRect());
    // Counts the pixels in the plot's rows, between from and to, where the two images differ.
    const auto differing = [&](double from, double to) {
        int count = 0;
        for (int y = static_cast<int>(g.plotRect().top()); y < static_cast<int>(g.plotRect().bottom()); ++y)
            for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x)
                count += image.pixel(x, y) != otherImage.pixel(x, y);
        return count;
    };
    // The first 60 beats end about 48 s in, well before the window at 80 s.
    EXPECT_GT(differing(areas[0].left(), g.pixelX(40)), 100);
    // From 60 s to the plot's right end, both the window and the trace after it must be identical.
    EXPECT_EQ(differing(g.pixelX(60), g.plotRect().right()), 0);
    session.setAnalysisRange(std::nullopt);
    // Without a window there are no raw-trace areas.
    EXPECT_TRUE(chronogramRawTraceAreas(session, chart.chartLayout()).isEmpty());
}
