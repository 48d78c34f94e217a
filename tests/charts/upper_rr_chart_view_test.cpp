// The upper chart's switch between the live chart and the displayed record's chart.
#include "chart_test_support.h"
#include "charts/upper_rr_chart_view.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;
using namespace rythmora::testing;

namespace {

class StubRecordChart : public RecordChartWidget {
  public:
    using RecordChartWidget::RecordChartWidget;
    void setMetric(ChartMetric metric) override { this->metric = metric; }
    void setMarkerPlacementArmed(bool armed) override { this->armed = armed; }
    ChartMetric metric = ChartMetric::rr;
    bool armed = false;
    ClinicalAnalysisSession *session = nullptr;
};

// Two sessions over flat series (60 intervals of 800 ms and 60 of 900 ms) share one preferences
// object, so a record switch can be told apart by which session the new chart holds; `built`
// counts factory calls.
struct UpperViewFixture : ::testing::Test {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession first{QList<double>(60, 800), prefs};
    ClinicalAnalysisSession second{QList<double>(60, 900), prefs};
    UpperRRChartView view;
    int built = 0;

    void SetUp() override {
        // Each factory call builds a stub seeded with the session, metric and flag it is handed
        // and bumps `built`, which lets tests tell a reused chart from a rebuilt one.
        view.setRecordChartFactory(
            [this](ClinicalAnalysisSession &session, ChartMetric metric, bool armed, QWidget *parent) {
                auto *chart = new StubRecordChart(parent);
                chart->session = &session;
                chart->metric = metric;
                chart->armed = armed;
                ++built;
                return chart;
            });
        view.resize(600, 260);
        view.show();
        // An ASSERT in SetUp ends the test here if the window is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A session plus a record id is what the tests use to make the view show a record chart
    // instead of the live one.
    UpperChartInput record(ClinicalAnalysisSession &session, const QUuid &id,
                           ChartMetric metric = ChartMetric::rr) {
        UpperChartInput input;
        input.analysisSession = &session;
        input.selectedRecordID = id;
        input.metric = metric;
        return input;
    }
    // Null when the view shows no record chart or shows one the factory did not build.
    StubRecordChart *stub() const { return dynamic_cast<StubRecordChart *>(view.recordChart()); }
};

} // namespace

TEST_F(UpperViewFixture, LiveChartWithoutARecordEvenWithoutPoints) {
    // Even an empty input gets a live chart, with a 45 s window and no points.
    view.setInput({});
    ASSERT_TRUE(view.liveChart());
    EXPECT_FALSE(view.recordChart());
    EXPECT_EQ(view.liveChart()->input().windowSeconds, 45);
    EXPECT_TRUE(view.liveChart()->input().points.isEmpty());

    UpperChartInput live;
    live.rrHistory = beatsEverySecond(1, 10);
    live.liveMarkers = {makeMarker(5)};
    live.instantaneousBPM = 75;
    live.metric = ChartMetric::heartRate;
    // Each live field is handed to the live chart unchanged, the heart-rate metric included.
    view.setInput(live);
    const LiveChartInput &shown = view.liveChart()->input();
    EXPECT_EQ(shown.points, live.rrHistory);
    EXPECT_EQ(shown.markers, live.liveMarkers);
    EXPECT_EQ(shown.instantaneousBPM, 75);
    EXPECT_EQ(shown.metric, ChartMetric::heartRate);
}

TEST_F(UpperViewFixture, ARecordShowsItsChartKeptWhileTheSameRecordStaysSelected) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    view.setInput(record(first, a));
    EXPECT_FALSE(view.liveChart());
    ASSERT_TRUE(stub());
    EXPECT_EQ(stub()->session, &first);
    // The QPointer turns null once the widget is deleted, which is how the later check sees the
    // old chart go.
    QPointer<QWidget> chartOfA = view.recordChart();

    // Another metric or the placement flag: the same chart, told the new values.
    UpperChartInput again = record(first, a, ChartMetric::heartRate);
    again.isMarkerPlacementArmed = true;
    view.setInput(again);
    EXPECT_EQ(view.recordChart(), chartOfA.data());
    EXPECT_EQ(stub()->metric, ChartMetric::heartRate);
    EXPECT_TRUE(stub()->armed);
    EXPECT_EQ(built, 1);

    // Another record: a new chart; the old one (with whatever it was doing) goes at once, before
    // its session can go.
    view.setInput(record(second, b));
    // Checked straight after setInput, with no event loop run, so a deferred deletion would still
    // leave the old chart alive here.
    EXPECT_FALSE(chartOfA);
    EXPECT_EQ(stub()->session, &second);
    EXPECT_EQ(built, 2);
    // Only one stub is left among the view's children, so the replaced chart was not merely
    // hidden.
    EXPECT_EQ(view.findChildren<StubRecordChart *>().size(), 1);
}

TEST_F(UpperViewFixture, TheLiveChartComesBackAtRest) {
    // Designated initializers set only the live fields; everything else stays default, so no
    // record is selected.
    view.setInput({.rrHistory = beatsEverySecond(1, 30), .liveMarkers = {makeMarker(20)}});
    QPointer<LiveRollingRRChart> before = view.liveChart();
    view.setInput(record(first, QUuid::createUuid()));
    view.setInput({.rrHistory = beatsEverySecond(1, 30), .liveMarkers = {makeMarker(20)}});
    ASSERT_TRUE(view.liveChart());
    // Coming back from a record builds a new live chart instead of reviving the old one, so no
    // marker edit or hover location carries over.
    EXPECT_NE(view.liveChart(), before.data());
    EXPECT_FALSE(view.liveChart()->viewState().markerBeingEdited);
    EXPECT_FALSE(view.liveChart()->viewState().lastHoverLocation);
}

TEST_F(UpperViewFixture, RequestsAreForwarded) {
    view.setInput({.rrHistory = beatsEverySecond(1, 30)});
    // Each spy records only emissions made after it exists, so the counts start at zero here.
    QSignalSpy added(&view, &UpperRRChartView::addMarkerRequested);
    QSignalSpy renamed(&view, &UpperRRChartView::renameMarkerRequested);
    QSignalSpy removed(&view, &UpperRRChartView::removeMarkerRequested);
    QSignalSpy armed(&view, &UpperRRChartView::markerPlacementArmedChanged);
    // Emitting the live chart's signals directly stands in for user actions; the view must re-emit
    // each as its own signal (update becomes rename) and keep the 12.5 argument.
    emit view.liveChart()->addMarkerRequested(12.5);
    emit view.liveChart()->updateMarkerRequested(QUuid(), "Rest");
    emit view.liveChart()->removeMarkerRequested(QUuid());
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(added[0][0].toDouble(), 12.5);
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(removed.count(), 1);

    view.setInput(record(first, QUuid::createUuid()));
    // The stub exists only once a record is selected; the view relays its armed-change signal with
    // the same false value.
    emit stub()->markerPlacementArmedChanged(false);
    ASSERT_EQ(armed.count(), 1);
    EXPECT_FALSE(armed[0][0].toBool());
}

// With no factory set, a selected record still yields a record chart, a placeholder named
// "recordChartPlaceholder", and no live chart.
TEST(UpperRRChartView, WithoutAFactoryARecordShowsAnEmptyStandIn) {
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(QList<double>(30, 800), prefs);
    UpperRRChartView view;
    UpperChartInput input;
    input.analysisSession = &session;
    input.selectedRecordID = QUuid::createUuid();
    view.setInput(input);
    ASSERT_TRUE(view.recordChart());
    EXPECT_EQ(view.recordChart()->objectName(), "recordChartPlaceholder");
    EXPECT_FALSE(view.liveChart());
}
