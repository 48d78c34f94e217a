/*
 * Drives a MonitoringView built over a HeartRateViewModel that holds two stored records, and
 * checks that the filter bar, upper chart, metrics row and clinical tabs all follow whichever
 * analysis session the view model displays. Every screen comes from makeScreen, which resizes,
 * shows and settles it, because child geometry is only final after several event passes; later
 * selection changes and resizes are followed by settle for the same reason. Other tests cover the
 * layout per size class: the regular split with its chart region, the compact scrolling column,
 * rebuilding the children when the class changes, and following the window width with hysteresis.
 * The free sizeClassForWidth test pins down the hysteresis rule on its own.
 */
#include "views/monitoring_view.h"

#include "charts/full_session_rr_chart.h"
#include "charts/time_domain_metrics_row.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "tests/workspace/view_model_fixture.h"
#include "ui/empty_state_view.h"
#include "views/clinical_norms_tab_view.h"
#include "views/clinical_tabs_view.h"
#include "views/spectrum_tab_view.h"
#include "views/workspace_filter_bar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;

namespace {

// Each test gets a fresh workspace holding the two records below, and a view model created over
// it.
class MonitoringViewTest : public testsupport::ViewModelFixture {
  protected:
    // The two records get different interval counts (400 and 300), so selecting one and then the
    // other yields distinct sessions.
    PersistedOpenedRecord first = named("first", viewtest::restingSeries(400));
    PersistedOpenedRecord second = named("second", viewtest::restingSeries(300));
    // Created in SetUp only after prepare has stored the workspace, so it starts with both
    // records. Screens hold a reference to it, so it must outlive every screen a test makes;
    // screens are test locals and are gone before TearDown resets it.
    std::unique_ptr<HeartRateViewModel> viewModel;

    // Copies a stored record under the given name and replaces its intervals, so each record
    // carries its own data.
    static PersistedOpenedRecord named(const QString &name, const QList<double> &intervals) {
        PersistedOpenedRecord record = testsupport::storedRecord(name);
        record.intervals = intervals;
        return record;
    }

    // The order matters: the base fixture is set up first, the state is prepared before the view
    // model is made, and nextTurn gives queued work one turn before the test begins.
    void SetUp() override {
        ViewModelFixture::SetUp();
        PersistedWorkspaceState state;
        state.records = {first, second};
        prepare(state);
        viewModel = makeViewModel();
        nextTurn();
    }
    void TearDown() override { viewModel.reset(); }

    // No size class gives the regular layout (see the first test). The default 1000 × 800 window
    // is large enough for that layout.
    std::unique_ptr<MonitoringView> makeScreen(std::optional<SizeClass> sizeClass = std::nullopt,
                                               QSize size = QSize(1000, 800)) {
        auto screen = std::make_unique<MonitoringView>(*viewModel, *preferences, sizeClass);
        screen->resize(size);
        screen->show();
        settle();
        return screen;
    }
    // Nested layouts take a few passes.
    static void settle() {
        // A single processEvents pass does not settle nested layouts, so three passes are run
        // before any size is read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Returns an empty string when the tab content is not an EmptyStateView, so a wrong content
    // fails the comparison instead of crashing on a null pointer.
    static QString placeholderTitle(const MonitoringView &screen) {
        auto *placeholder = qobject_cast<EmptyStateView *>(screen.clinicalTabs()->contentView());
        return placeholder ? placeholder->title() : QString();
    }
};

} // namespace

// With nothing selected there is no analysis session: only the live chart is shown, there is no
// metrics row, and the tabs show the waiting placeholder.
TEST_F(MonitoringViewTest, LiveViewShowsNoRecordForms) {
    auto screen = makeScreen();
    ASSERT_EQ(viewModel->analysisSession(), nullptr);
    EXPECT_FALSE(screen->isCompactLayout()) << "no size class gives the regular layout";
    EXPECT_EQ(screen->metricsRow(), nullptr);
    EXPECT_EQ(screen->filterBar()->currentStatusBadge().text, "Awaiting session");
    EXPECT_EQ(placeholderTitle(*screen), "Awaiting Recording");
    ASSERT_NE(screen->upperChart()->liveChart(), nullptr);
    EXPECT_EQ(screen->upperChart()->recordChart(), nullptr);
    // The chart alone fills its region.
    EXPECT_EQ(screen->upperChart()->height(), screen->chartRegion()->height());
}

// Walks through three states, first record, second record, then no record, and after each one
// checks that every child holds the session the view model reports.
TEST_F(MonitoringViewTest, ChildrenFollowTheDisplayedRecord) {
    auto screen = makeScreen();
    viewModel->select(first.id);
    settle();
    ClinicalAnalysisSession *session = viewModel->analysisSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(screen->filterBar()->analysisSession(), session);
    EXPECT_EQ(screen->clinicalTabs()->analysisSession(), session);
    ASSERT_NE(screen->metricsRow(), nullptr);
    EXPECT_TRUE(screen->metricsRow()->isVisible());
    EXPECT_EQ(screen->metricsRow()->session(), session);
    auto *chart = qobject_cast<FullSessionRRChart *>(screen->upperChart()->recordChart());
    ASSERT_NE(chart, nullptr) << "the record's chronogram, not a stand-in";
    EXPECT_EQ(&chart->session(), session);
    EXPECT_NE(qobject_cast<ClinicalNormsTabView *>(screen->clinicalTabs()->contentView()), nullptr);
    // Chart and metrics share the region, 4 points apart.
    EXPECT_EQ(screen->upperChart()->height() + 4 + screen->metricsRow()->height(),
              screen->chartRegion()->height());

    // Another record on the tab already chosen.
    screen->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
    // The frequency tab is chosen before the switch, so the check below proves that the tab choice
    // survives a change of record.
    viewModel->select(second.id);
    settle();
    ClinicalAnalysisSession *other = viewModel->analysisSession();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, session);
    EXPECT_EQ(screen->clinicalTabs()->selectedTab(), ClinicalWorkspaceTab::frequencyDomain);
    EXPECT_NE(qobject_cast<SpectrumTabView *>(screen->clinicalTabs()->contentView()), nullptr);
    chart = qobject_cast<FullSessionRRChart *>(screen->upperChart()->recordChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(&chart->session(), other);
    EXPECT_EQ(screen->filterBar()->analysisSession(), other);
    EXPECT_EQ(screen->metricsRow()->session(), other);

    // Back to the live view.
    viewModel->select(std::nullopt);
    settle();
    EXPECT_EQ(screen->metricsRow(), nullptr);
    EXPECT_EQ(screen->filterBar()->analysisSession(), nullptr);
    EXPECT_EQ(placeholderTitle(*screen), "Awaiting Recording");
    EXPECT_NE(screen->upperChart()->liveChart(), nullptr);
}

// Removes the record being displayed while a non-default tab is open. nextTurn runs before settle
// so that the removal is complete before the children are inspected.
TEST_F(MonitoringViewTest, RemovingTheDisplayedRecordLeavesNothingDrawingIt) {
    auto screen = makeScreen();
    viewModel->select(first.id);
    settle();
    screen->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
    viewModel->removeRecords({first.id});
    nextTurn();
    settle();
    // Whatever the view model displays now, every child shows that, and the screen draws.
    ClinicalAnalysisSession *now = viewModel->analysisSession();
    EXPECT_EQ(screen->filterBar()->analysisSession(), now);
    EXPECT_EQ(screen->clinicalTabs()->analysisSession(), now);
    // No chart of the removed record is left behind, even hidden: a grab resizes hidden children.
    for (const FullSessionRRChart *chart : screen->findChildren<FullSessionRRChart *>())
        EXPECT_EQ(&chart->session(), now);
    // Rendering the whole screen makes every child paint with the session it still holds, hidden
    // children included.
    screen->grab();
}

// A worked case: at height 600 the region is 40 %, 240, and the tabs get 600 − barHeight − 240 −
// 2. At 500 and 550 the region stays at its floor of 220.
TEST_F(MonitoringViewTest, RegularChartRegionFollowsTheHeight) {
    auto screen = makeScreen(SizeClass::regular);
    viewModel->select(first.id);
    for (const auto &[height, region] : {std::pair{500, 220}, {550, 220}, {600, 240}, {1000, 400}}) {
        screen->resize(900, height);
        settle();
        EXPECT_EQ(screen->chartRegion()->height(), region) << height;
        EXPECT_EQ(screen->filterBar()->height(), WorkspaceFilterBar::barHeight);
        // The tabs take what remains below the region and the two dividers.
        EXPECT_EQ(screen->clinicalTabs()->height(), height - WorkspaceFilterBar::barHeight - region - 2)
            << height;
    }
}

// The record is selected before the screen is built, so the compact screen starts with a session
// and a metrics row. The compact layout has no chart region at all, which is why chartRegion is
// null.
TEST_F(MonitoringViewTest, CompactLayoutScrollsUnderTheFilterBar) {
    viewModel->select(first.id);
    auto screen = makeScreen(SizeClass::compact, QSize(520, 700));
    EXPECT_TRUE(screen->isCompactLayout());
    EXPECT_EQ(screen->chartRegion(), nullptr);
    auto *scroll = screen->findChild<QScrollArea *>("monitoringScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isAncestorOf(screen->filterBar())) << "the bar stays fixed above";
    EXPECT_TRUE(scroll->isAncestorOf(screen->upperChart()));
    EXPECT_TRUE(scroll->isAncestorOf(screen->clinicalTabs()));
    EXPECT_EQ(screen->upperChart()->height(), MonitoringView::compactChartIdealHeight);
    EXPECT_GE(screen->clinicalTabs()->height(), MonitoringView::compactTabsMinimumHeight);
    EXPECT_TRUE(screen->metricsRow()->isCompact());
    EXPECT_TRUE(screen->clinicalTabs()->isCompactLayout());
    // Taller content than the window: the column scrolls.
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    // A positive scroll maximum shows that the column can scroll, not only that the content is
    // taller.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// A change of size class destroys and rebuilds the tabs. The rebuilt tabs open on the time-domain
// tab, not on the frequency tab that was chosen before, while the session and the record chart
// carry over.
TEST_F(MonitoringViewTest, ChangingLayoutBuildsTheChildrenAfresh) {
    viewModel->select(first.id);
    auto screen = makeScreen();
    screen->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
    // A QPointer becomes null when its widget is deleted, which is how the old tabs are shown to
    // be gone.
    QPointer<ClinicalTabsView> before = screen->clinicalTabs();
    screen->setHorizontalSizeClass(SizeClass::compact);
    settle();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(screen->clinicalTabs()->selectedTab(), ClinicalWorkspaceTab::timeDomain);
    EXPECT_EQ(screen->filterBar()->analysisSession(), viewModel->analysisSession());
    EXPECT_NE(qobject_cast<FullSessionRRChart *>(screen->upperChart()->recordChart()), nullptr);
    // The same layout again builds nothing.
    QPointer<ClinicalTabsView> compactTabs = screen->clinicalTabs();
    // Setting the same class a second time must not rebuild anything, so the pointer taken after
    // the first switch stays valid.
    screen->setHorizontalSizeClass(SizeClass::compact);
    EXPECT_FALSE(compactTabs.isNull());
}

// The minimum size is 480 × 500. A resize below it is clamped to that size.
TEST_F(MonitoringViewTest, TitleAndMinimumSize) {
    auto screen = makeScreen();
    // The strap's name becomes the window title.
    screen->setStrap(DiscoveredStrap{QUuid::createUuid(), QStringLiteral("Polar H10 A1B2C3D4"), -60});
    EXPECT_EQ(screen->windowTitle(), "Polar H10 A1B2C3D4");
    EXPECT_EQ(screen->minimumSize(), QSize(480, 500));
    screen->resize(300, 300);
    EXPECT_EQ(screen->size(), QSize(480, 500));
}

// There is no settle after the preference change, so the live chart must take up the new metric
// straight away. The marker-placement flag is checked in both directions: from the view model to
// the chart, and from the chart's signal back to the view model.
TEST_F(MonitoringViewTest, TheChartFollowsTheMetricAndThePlacementFlag) {
    auto screen = makeScreen();
    preferences->setChartMetric(ChartMetric::heartRate);
    EXPECT_EQ(screen->upperChart()->liveChart()->input().metric, ChartMetric::heartRate);

    viewModel->select(first.id);
    settle();
    auto *chart = qobject_cast<FullSessionRRChart *>(screen->upperChart()->recordChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->metric(), ChartMetric::heartRate);
    viewModel->setIsMarkerPlacementArmed(true);
    EXPECT_TRUE(chart->isMarkerPlacementArmed());
    // The chart's own disarming goes back to the view model.
    emit chart->markerPlacementArmedChanged(false);
    EXPECT_FALSE(viewModel->isMarkerPlacementArmed());
}

// This is the regular layout at its minimum size, 480 × 500. Every tab is opened in turn, and its
// content must keep its minimum size hint while the surrounding scroll area takes up the overflow.
TEST_F(MonitoringViewTest, NarrowRegularWindowScrollsTheTabsRatherThanCuttingThem) {
    viewModel->select(first.id);
    auto screen = makeScreen(SizeClass::regular, QSize(480, 500));
    for (ClinicalWorkspaceTab tab : kAllClinicalWorkspaceTabs) {
        screen->clinicalTabs()->selectClinicalTab(tab);
        settle();
        const QWidget *holder = screen->findChild<QWidget *>("clinicalTabContent");
        ASSERT_NE(holder, nullptr);
        // The tab's content gets at least the room it needs; the scroll area shows the rest.
        EXPECT_GE(holder->width(), holder->minimumSizeHint().width()) << rawValue(tab).toStdString();
        EXPECT_GE(holder->height(), holder->minimumSizeHint().height()) << rawValue(tab).toStdString();
        auto *scroll = screen->findChild<QScrollArea *>("clinicalTabContentScroll");
        ASSERT_NE(scroll, nullptr);
        // A sum above zero means that at least one of the two directions scrolls.
        EXPECT_GT(scroll->horizontalScrollBar()->maximum() + scroll->verticalScrollBar()->maximum(), 0);
    }
    EXPECT_EQ(screen->size(), QSize(480, 500)) << "the screen itself still goes down to its minimum";
}

// Starting a recording takes the displayed record away so that the live view comes to the front.
// The bar then shows a dot badge, and the tabs show the acquisition placeholder instead of record
// content.
TEST_F(MonitoringViewTest, ARunningRecordingShowsInTheBarAndTheTabs) {
    viewModel->select(first.id);
    auto screen = makeScreen();
    viewModel->handleRecordingState(RecordingSessionState::Recording{std::nullopt, 3, 4});
    settle();
    ASSERT_TRUE(viewModel->isRecording());
    ASSERT_EQ(viewModel->analysisSession(), nullptr) << "the live view comes to the front";
    const StatusBadge badge = screen->filterBar()->currentStatusBadge();
    EXPECT_EQ(badge.text, "Acquisition in progress…");
    EXPECT_EQ(badge.leading.kind, BadgeMark::Kind::dot);
    EXPECT_EQ(placeholderTitle(*screen), "Data Acquisition in Progress");
    EXPECT_EQ(screen->metricsRow(), nullptr);

    // A screen built during the recording starts in that state too.
    auto other = makeScreen(SizeClass::compact);
    // The second screen is built after the recording has begun, so its first state must come from
    // the view model rather than from a change signal.
    EXPECT_EQ(other->filterBar()->currentStatusBadge().text, "Acquisition in progress…");
    EXPECT_EQ(placeholderTitle(*other), "Data Acquisition in Progress");

    // There is no settle after going idle, so the badge and the placeholder must update straight
    // away.
    viewModel->handleRecordingState(RecordingSessionState::Idle{});
    EXPECT_EQ(screen->filterBar()->currentStatusBadge().text, "Awaiting session");
    EXPECT_EQ(placeholderTitle(*screen), "Awaiting Recording");
}

// With thresholds 760 and 800, a width of 800 or more is regular and a width below 760 is compact.
// From 760 to 799 the current class is kept, or regular when there is none yet. NaN also keeps the
// current class, or gives regular when there is none.
TEST(SizeClassForWidth, HysteresisKeepsTheClassBetweenTheThresholds) {
    const SizeClassThresholds t{760, 800};
    struct Case {
        const char *name;
        double width;
        std::optional<SizeClass> current;
        SizeClass expected;
    };
    const Case cases[] = {
        {"wide", 1200, SizeClass::compact, SizeClass::regular},
        {"at the regular threshold", 800, SizeClass::compact, SizeClass::regular},
        {"in the band, was compact", 799, SizeClass::compact, SizeClass::compact},
        {"in the band, was regular", 760, SizeClass::regular, SizeClass::regular},
        {"below the band", 759, SizeClass::regular, SizeClass::compact},
        {"first measure in the band: the regular layout fits", 760, std::nullopt, SizeClass::regular},
        {"not a number keeps the class", std::numeric_limits<double>::quiet_NaN(), SizeClass::compact,
         SizeClass::compact},
        {"not a number, first measure", std::numeric_limits<double>::quiet_NaN(), std::nullopt,
         SizeClass::regular},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeClassForWidth(c.width, c.current, t), c.expected) << c.name;
}

// After followAvailableWidth, the screen's own width picks its class. The resizes step across both
// thresholds in turn to show that there is no flip back inside the band, from either side.
TEST_F(MonitoringViewTest, FollowingItsWidthTheScreenSwitchesLayoutWithHysteresis) {
    viewModel->select(first.id);
    auto screen = makeScreen(std::nullopt, QSize(1000, 700));
    screen->followAvailableWidth();
    EXPECT_FALSE(screen->isCompactLayout());
    const auto widthGives = [&](int width) {
        screen->resize(width, 700);
        settle();
        return screen->isCompactLayout();
    };
    // The thresholds are read from the shared constant, not written out, so the test still holds
    // if their values change.
    const SizeClassThresholds t = kMonitoringSizeClassThresholds;
    EXPECT_FALSE(widthGives(static_cast<int>(t.compactBelow))) << "still fits";
    EXPECT_TRUE(widthGives(static_cast<int>(t.compactBelow) - 1));
    EXPECT_TRUE(screen->clinicalTabs()->isCompactLayout()) << "the tabs take the screen's class";
    EXPECT_TRUE(widthGives(static_cast<int>(t.regularFrom) - 1)) << "no flip back inside the band";
    EXPECT_FALSE(widthGives(static_cast<int>(t.regularFrom)));
    EXPECT_FALSE(widthGives(static_cast<int>(t.compactBelow) + 1));
    // The tabs' content takes it too.
    EXPECT_TRUE(widthGives(600));
    screen->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
    auto *spectrum = qobject_cast<SpectrumTabView *>(screen->clinicalTabs()->contentView());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_TRUE(spectrum->isCompactLayout());
}

// A regular screen at the compact threshold width must show every tab, with and without the
// breathing section, with no sideways scroll.
TEST_F(MonitoringViewTest, RegularLayoutsFitWithoutSidewaysScrollingDownToTheThreshold) {
    // The narrowest regular screen: every tab (the spectrum with its breathing section too) fits
    // beside the tab column without a horizontal scroll bar.
    viewModel->select(first.id);
    const int narrowest = static_cast<int>(kMonitoringSizeClassThresholds.compactBelow);
    auto screen = makeScreen(SizeClass::regular, QSize(narrowest, 700));
    for (bool breathing : {false, true}) {
        preferences->setShowRespirationAnalysis(breathing);
        for (ClinicalWorkspaceTab tab : kAllClinicalWorkspaceTabs) {
            screen->clinicalTabs()->selectClinicalTab(tab);
            settle();
            auto *scroll = screen->findChild<QScrollArea *>("clinicalTabContentScroll");
            ASSERT_NE(scroll, nullptr);
            // The screen width minus the viewport width is everything around the content, such as
            // the tab column and margins. Adding the content's minimum width gives the narrowest
            // screen width at which this tab fits.
            const int needed =
                screen->width() - scroll->viewport()->width() + scroll->widget()->minimumSizeHint().width();
            // Records the needed width in the test output for each tab and breathing setting, so
            // the margin left below the threshold can be read off.
            RecordProperty(rawValue(tab).toStdString() + (breathing ? "WithBreathing" : "") + "Width",
                           needed);
            EXPECT_LE(needed, narrowest) << rawValue(tab).toStdString();
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << rawValue(tab).toStdString();
        }
    }
}
