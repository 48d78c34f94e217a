// The live chart's widget driven with synthetic mouse events: the requests it sends, its editor
// popover, its context menu and its delete confirmation.
#include "chart_test_support.h"
#include "charts/live_rolling_rr_chart.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;
using namespace rythmora::testing;
using namespace std::chrono_literals;

namespace {

// Drives the real widget with an injected clock, so the test controls the time each event carries
// and can step past the repeat-click window by advancing `now`.
struct LiveChartFixture : ::testing::Test {
    LiveRollingRRChart chart;
    LiveChartViewState::Time now = LiveChartViewState::Time{} + 100s;

    void SetUp() override {
        // The lambda reads `now` at each call, so changes made between events take effect on the
        // next one.
        chart.setClock([this] { return now; });
        chart.resize(600, 240);
        chart.show();
        // Geometry, mapToGlobal and the synthetic mouse events rely on the widget being exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }
    void TearDown() override {
        // Popups and alerts must not outlive one test into the next.
        if (chart.editorPopover()) chart.editorPopover()->close();
        if (chart.deleteConfirmation()) chart.deleteConfirmation()->close();
    }

    // The widget position of a time, on the plot's vertical middle.
    QPoint at(double seconds) const {
        // Dereferences the plot, so callers need an input whose layout has room for a plot;
        // rounding to whole pixels can move the time by up to a point's worth.
        const plot::PlotGeometry &g = *chart.chartLayout().plot;
        return QPointF(g.pixelX(seconds), g.plotRect().center().y()).toPoint();
    }
    // Used as the tolerance for that rounding.
    double secondsPerPoint() const { return *chart.chartLayout().plot->xUnitsPerPoint(); }

    void hover(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, chart.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Sent synchronously, so the cursor and view state can be checked on the next line.
        QCoreApplication::sendEvent(&chart, &move);
    }
    // Replays the order the model test expects: a first click, then a second click with the double
    // click.
    void doubleClick(QPoint p) {
        QTest::mouseClick(&chart, Qt::LeftButton, {}, p);
        QTest::mouseDClick(&chart, Qt::LeftButton, {}, p);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, p);
    }
    void openContextMenu(QPoint p) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, chart.mapToGlobal(p));
        QCoreApplication::sendEvent(&chart, &event);
    }
    // Returns null rather than crashing when no menu is open, so ASSERT_TRUE can report its
    // absence.
    QAction *menuAction(const char *name) const {
        return chart.contextMenu() ? chart.contextMenu()->findChild<QAction *>(name) : nullptr;
    }
};

} // namespace

TEST_F(LiveChartFixture, AClickAsksForAMarkerAtTheTimeUnderThePointer) {
    // Beats 1…30 s give a 0…45 s window, so at(40) lies right of the newest beat.
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {}, 45, 75});
    QSignalSpy added(&chart, &LiveRollingRRChart::addMarkerRequested);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at(20));
    ASSERT_EQ(added.count(), 1);
    EXPECT_NEAR(added[0][0].toDouble(), 20, secondsPerPoint());

    // Right of the newest beat: at the newest beat. Clicks on the padding add nothing.
    now += 1s;
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at(40));
    // (4, 4) lies in the chart's padding, inside neither the chart rect nor the plot.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(added.count(), 2);
    EXPECT_DOUBLE_EQ(added[1][0].toDouble(), 30);
}

TEST_F(LiveChartFixture, NoPointsNoMarkerNoBadge) {
    chart.setInput({});
    QSignalSpy added(&chart, &LiveRollingRRChart::addMarkerRequested);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at(20));
    EXPECT_EQ(added.count(), 0);
    EXPECT_FALSE(chart.badge()->isVisible());
}

TEST_F(LiveChartFixture, TheBadgeSitsInTheTopTrailingCornerFromARateOfOne) {
    // A last field of 1 is enough to show the badge, and 0 hides it again.
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {}, 45, 1});
    ASSERT_TRUE(chart.badge()->isVisible());
    const QRectF area = chart.chartLayout().chartRect;
    // QRect::right() is one less than left + width, hence the +1.
    EXPECT_NEAR(chart.badge()->geometry().right() + 1, area.right(), 1);
    EXPECT_NEAR(chart.badge()->geometry().top(), area.top(), 1);
    EXPECT_EQ(chart.badge()->input().label, "Instant");
    EXPECT_FALSE(chart.badge()->isPulseRunning());
    EXPECT_EQ(chart.badge()->iconScale(), 1.0);
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {}, 45, 0});
    EXPECT_FALSE(chart.badge()->isVisible());
}

TEST_F(LiveChartFixture, AQuickDoubleClickOnEmptySpaceAddsOneMarkerAndOpensNoEditor) {
    LiveChartInput input{beatsEverySecond(1, 30), ChartMetric::rr, {}, 45, 75};
    chart.setInput(input);
    QSignalSpy added(&chart, &LiveRollingRRChart::addMarkerRequested);
    // The owner adds the marker as soon as it is asked, before the second click arrives.
    QObject::connect(&chart, &LiveRollingRRChart::addMarkerRequested, &chart, [&](double t) {
        input.markers.push_back(makeMarker(t));
        chart.setInput(input);
    });
    doubleClick(at(20));
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(chart.viewState().markerBeingEdited);
    EXPECT_FALSE(chart.editorPopover());
}

TEST_F(LiveChartFixture, DoubleClickOnAMarkerEditsItsLabel) {
    const ChronogramMarker marker = makeMarker(20, "Rest");
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {marker}, 45, 75});
    QSignalSpy added(&chart, &LiveRollingRRChart::addMarkerRequested);
    QSignalSpy updated(&chart, &LiveRollingRRChart::updateMarkerRequested);
    // 5 pixels right of the marker is still within its hit distance.
    doubleClick(at(20) + QPoint(5, 0));
    EXPECT_EQ(added.count(), 0);
    ASSERT_TRUE(chart.editorPopover());
    EXPECT_TRUE(chart.editorPopover()->isVisible());
    ASSERT_TRUE(chart.viewState().markerBeingEdited);
    EXPECT_EQ(chart.viewState().markerBeingEdited->id, marker.id);

    auto *field = chart.editorPopover()->findChild<QLineEdit *>("markerLabelField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Rest");
    // Typing appends to the existing "Rest", giving "Rest after " untrimmed; Return saves and
    // closes the editor.
    QTest::keyClicks(field, " after ");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated[0][0].toUuid(), marker.id);
    EXPECT_EQ(updated[0][1].toString(), "Rest after ");
    EXPECT_FALSE(chart.viewState().markerBeingEdited);

    // While an editor is open, clicks add nothing.
    doubleClick(at(20));
    ASSERT_TRUE(chart.viewState().markerBeingEdited);
    now += 1s;
    // One second later and 8 s away from the marker, yet the click still adds nothing while the
    // editor is open.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at(28));
    EXPECT_EQ(added.count(), 0);
    chart.editorPopover()->findChild<QPushButton *>("markerEditorCancel")->click();
    EXPECT_FALSE(chart.viewState().markerBeingEdited);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(LiveChartFixture, AnEditorWhoseMarkerScrollsAwayCloses) {
    const ChronogramMarker marker = makeMarker(10);
    chart.setInput({beatsEverySecond(1, 50), ChartMetric::rr, {marker}, 45, 75});
    doubleClick(at(10));
    ASSERT_TRUE(chart.editorPopover());
    // The new window 11…56 s excludes the 10 s marker, so setting the input closes its editor.
    chart.setInput({beatsEverySecond(10, 56), ChartMetric::rr, {marker}, 45, 75}); // window 11…56 s
    EXPECT_FALSE(chart.viewState().markerBeingEdited);
    EXPECT_FALSE(chart.editorPopover() && chart.editorPopover()->isVisible());
}

TEST_F(LiveChartFixture, ContextMenuDeletesAfterConfirmation) {
    const ChronogramMarker marker = makeMarker(20, "Twenty-five characters!!!");
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {marker}, 45, 75});
    QSignalSpy removed(&chart, &LiveRollingRRChart::removeMarkerRequested);

    // 30 points from the marker: offered; 50 points: nothing.
    hover(at(20) + QPoint(50, 0));
    openContextMenu(at(20));
    EXPECT_FALSE(chart.contextMenu());
    hover(at(20) + QPoint(30, 0));
    openContextMenu(at(20) + QPoint(30, 0));
    ASSERT_TRUE(menuAction("editMarkerAction"));
    ASSERT_TRUE(menuAction("deleteMarkerAction"));
    EXPECT_EQ(menuAction("editMarkerAction")->text(), "Edit Marker");

    menuAction("deleteMarkerAction")->trigger();
    chart.contextMenu()->close();
    QMessageBox *alert = chart.deleteConfirmation();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Delete Marker");
    // The marker's label is cut to its first 20 characters followed by an ellipsis.
    EXPECT_EQ(alert->informativeText(), QString("Twenty-five characte") + QChar(0x2026));
    ASSERT_TRUE(chart.viewState().markerPendingDeletion);

    alert->findChild<QPushButton *>("deleteMarkerCancel")->click();
    EXPECT_EQ(removed.count(), 0);
    EXPECT_FALSE(chart.viewState().markerPendingDeletion);

    // No new hover is needed, because the last hover position is kept.
    openContextMenu(at(20) + QPoint(30, 0));
    menuAction("deleteMarkerAction")->trigger();
    chart.contextMenu()->close();
    ASSERT_TRUE(chart.deleteConfirmation());
    chart.deleteConfirmation()->findChild<QPushButton *>("deleteMarkerConfirm")->click();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toUuid(), marker.id);
    EXPECT_FALSE(chart.viewState().markerPendingDeletion);
}

TEST_F(LiveChartFixture, EditFromTheContextMenu) {
    const ChronogramMarker marker = makeMarker(20);
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {marker}, 45, 75});
    hover(at(20));
    openContextMenu(at(20));
    ASSERT_TRUE(menuAction("editMarkerAction"));
    menuAction("editMarkerAction")->trigger();
    chart.contextMenu()->close();
    ASSERT_TRUE(chart.editorPopover());
    auto *field = chart.editorPopover()->findChild<QLineEdit *>("markerLabelField");
    ASSERT_TRUE(field);
    // An unlabelled marker opens with an empty field; Escape closes the editor without saving.
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClick(chart.editorPopover(), Qt::Key_Escape);
    EXPECT_FALSE(chart.viewState().markerBeingEdited);
}

TEST_F(LiveChartFixture, HoverSetsTheCursorAndEmphasisesTheMarker) {
    const ChronogramMarker marker = makeMarker(20);
    chart.setInput({beatsEverySecond(1, 30), ChartMetric::rr, {marker}, 45, 75});
    hover(at(20));
    EXPECT_EQ(chart.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(chart.viewState().hoveredMarkerID, marker.id);
    hover(at(30));
    EXPECT_EQ(chart.cursor().shape(), Qt::CrossCursor);
    hover(at(20));
    // Leaving the widget resets the cursor and clears the hovered marker.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(chart.viewState().hoveredMarkerID);
}
