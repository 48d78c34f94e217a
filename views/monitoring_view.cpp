/*
 * Builds the monitoring screen's child widgets and keeps them fed from the view model and the
 * preferences. The constructor copies the view model's current values into chartInput_, connects
 * to both sources' changed signals, and then builds one of two layouts. Each later announcement
 * either updates chartInput_ and pushes the whole input to the upper chart, or hands the session
 * or the recording state to whichever children exist. build() tears the children down and rebuilds
 * them only when the choice between compact and regular flips. resizeEvent drives both the
 * width-following size class and the regular layout's chart-region height.
 */
#include "views/monitoring_view.h"

#include "charts/full_session_rr_chart.h"
#include "charts/time_domain_metrics_row.h"
#include "preferences/preferences_store.h"
#include "session/clinical_analysis_session.h"
#include "views/clinical_tabs_view.h"
#include "views/filled_box.h"
#include "views/workspace_filter_bar.h"
#include "workspace/heart_rate_view_model.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace rythmora {

namespace {

// Converts the view model's R-R history into the live chart's point type, one point per entry in
// the same order, keeping the identifier, time and value in milliseconds; an empty history gives
// an empty list.
QList<LiveChartPoint> livePoints(const QList<RRPoint> &history) {
    QList<LiveChartPoint> points;
    points.reserve(history.size());
    for (const RRPoint &point : history)
        points.append({point.id, point.time, point.valueMs});
    return points;
}

// The compact layout's chart: at its ideal height inside the scrolling column, never below its
// minimum.
class CompactChartHolder final : public QWidget {
  public:
    // The chart fills the holder because the holder has no margins. The fixed vertical policy
    // makes the scrolling column give it exactly its size hint's height, and the minimum height
    // keeps it from going shorter.
    explicit CompactChartHolder(QWidget *chart, QWidget *parent) : QWidget(parent) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(chart);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumHeight(MonitoringView::compactChartMinimumHeight);
    }
    // A width of 0 leaves the width to the column, which the scroll area resizes to its viewport;
    // only the heights matter here.
    QSize sizeHint() const override { return {0, MonitoringView::compactChartIdealHeight}; }
    QSize minimumSizeHint() const override { return {0, MonitoringView::compactChartMinimumHeight}; }
};

} // namespace

MonitoringView::MonitoringView(HeartRateViewModel &viewModel, PreferencesStore &preferences,
                               std::optional<SizeClass> sizeClass, QWidget *parent)
    : QWidget(parent), viewModel_(viewModel), preferences_(preferences), sizeClass_(sizeClass) {
    setObjectName(QStringLiteral("monitoringView"));
    setMinimumSize(minimumContentWidth, minimumContentHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Seeded before build(): the first build ends with showSession(chartInput_.analysisSession),
    // which pushes this input to the freshly made chart. A view model with no selected record
    // gives a null QUuid.
    chartInput_.analysisSession = viewModel_.analysisSession();
    chartInput_.selectedRecordID = viewModel_.selectedRecordID().value_or(QUuid());
    chartInput_.rrHistory = livePoints(viewModel_.rrHistory());
    chartInput_.liveMarkers = viewModel_.liveMarkers();
    chartInput_.instantaneousBPM = viewModel_.instantaneousBPM();
    chartInput_.isMarkerPlacementArmed = viewModel_.isMarkerPlacementArmed();
    chartInput_.metric = preferences_.chartMetric();
    // Connected before any child exists. The handlers reach the children only through the QPointer
    // members, which stay null until build() fills them, so announcements that arrive early only
    // update chartInput_.
    observeViewModel();
    build();
}

WorkspaceFilterBar *MonitoringView::filterBar() const { return filterBar_; }

TimeDomainMetricsRow *MonitoringView::metricsRow() const {
    // The row widget exists in both layouts, but it is reported only while a session is shown;
    // otherwise this returns null.
    return metricsRow_ && chartInput_.analysisSession ? metricsRow_.data() : nullptr;
}

ClinicalTabsView *MonitoringView::clinicalTabs() const { return clinicalTabs_; }

void MonitoringView::setStrap(const DiscoveredStrap &strap) { setWindowTitle(strap.name); }

void MonitoringView::setHorizontalSizeClass(std::optional<SizeClass> sizeClass) {
    sizeClass_ = sizeClass;
    // build() returns at once when the new class gives the same compact or regular choice, so the
    // children are rebuilt only when the layout flips.
    build();
}

void MonitoringView::followAvailableWidth() {
    followsWidth_ = true;
    // Before it is laid out the screen's width means nothing yet; its first resize measures it.
    if (isVisible()) followWidth();
}

void MonitoringView::followWidth() {
    // A width of 0 or less means the screen has not been laid out yet. The current class is passed
    // along so that the thresholds can give a different answer depending on which side the screen
    // is on now.
    if (!followsWidth_ || width() <= 0) return;
    const SizeClass measured = sizeClassForWidth(width(), sizeClass_, kMonitoringSizeClassThresholds);
    if (measured != sizeClass_) setHorizontalSizeClass(measured);
}

void MonitoringView::observeViewModel() {
    const HeartRateViewModel *vm = &viewModel_;
    // vm is captured as a pointer to the same view model, so the handler reads the freshly
    // announced value while it runs.
    connect(vm, &HeartRateViewModel::changed, this, [this, vm](ViewModelProperty property) {
        switch (property) {
        // Announced while the previous session still exists: it is handed over now.
        case ViewModelProperty::analysisSession:
            // Handled synchronously inside the announcement, so every child and the chart drop the
            // old session before it goes.
            showSession(vm->analysisSession());
            break;
        // The displayed record's identifier changes just before its session; the chart takes both
        // together with the session.
        case ViewModelProperty::selectedRecordID:
            // No push here: the session announcement that follows pushes the whole input,
            // identifier included.
            chartInput_.selectedRecordID = vm->selectedRecordID().value_or(QUuid());
            break;
        case ViewModelProperty::isRecording:
            // Only the filter bar and the tabs track recording; the chart input has no recording
            // field.
            if (filterBar_) filterBar_->setRecording(vm->isRecording());
            if (clinicalTabs_) clinicalTabs_->setRecording(vm->isRecording());
            break;
        case ViewModelProperty::rrHistory:
            // Each of the cases below replaces one field and then pushes the whole input, so the
            // chart always receives a consistent snapshot.
            chartInput_.rrHistory = livePoints(vm->rrHistory());
            pushChartInput();
            break;
        case ViewModelProperty::liveMarkers:
            chartInput_.liveMarkers = vm->liveMarkers();
            pushChartInput();
            break;
        case ViewModelProperty::instantaneousBPM:
            chartInput_.instantaneousBPM = vm->instantaneousBPM();
            pushChartInput();
            break;
        case ViewModelProperty::isMarkerPlacementArmed:
            chartInput_.isMarkerPlacementArmed = vm->isMarkerPlacementArmed();
            pushChartInput();
            break;
        // Properties not listed here have no effect on this screen.
        default:
            break;
        }
    });
    connect(&preferences_, &PreferencesStore::changed, this, [this](PreferenceProperty property) {
        // Every other preference change is ignored here; the children that take preferences handle
        // their own.
        if (property != PreferenceProperty::chartMetric) return;
        chartInput_.metric = preferences_.chartMetric();
        pushChartInput();
    });
}

void MonitoringView::showSession(ClinicalAnalysisSession *session) {
    // The metrics row is hidden rather than removed when there is no session, which is what makes
    // metricsRow() return null in that state. The chart gets the session last, through the pushed
    // input.
    chartInput_.analysisSession = session;
    if (filterBar_) filterBar_->setAnalysisSession(session);
    if (clinicalTabs_) clinicalTabs_->setAnalysisSession(session);
    if (metricsRow_) {
        metricsRow_->setSession(session);
        metricsRow_->setVisible(session != nullptr);
    }
    pushChartInput();
}

void MonitoringView::pushChartInput() {
    // Does nothing before the first build and in the short gap while build() is replacing the
    // children.
    if (upperChart_) upperChart_->setInput(chartInput_);
}

void MonitoringView::build() {
    // builtCompact_ starts empty, so the first call never equals either choice and always builds.
    const bool compact = isCompactLayout();
    if (builtCompact_ == compact) return;
    builtCompact_ = compact;
    // Each layout has children of its own: the old ones go, with their presentation state.
    delete content_;

    auto *content = new QWidget(this);
    content->setObjectName(compact ? QStringLiteral("monitoringCompact")
                                   : QStringLiteral("monitoringRegular"));
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *filterBar = new WorkspaceFilterBar(preferences_, content);
    filterBar->setRecording(viewModel_.isRecording());
    // Created without a parent; adding it to a layout gives it one: the holder in the compact
    // layout, the chart region in the regular one.
    auto *upperChart = new UpperRRChartView;
    upperChart->setRecordChartFactory(fullSessionRRChartFactory());
    // The chart's requests are only forwarded. The chart shows the result once the view model
    // announces liveMarkers and the handler above pushes the new input.
    connect(upperChart, &UpperRRChartView::markerPlacementArmedChanged, this,
            [this](bool armed) { viewModel_.setIsMarkerPlacementArmed(armed); });
    // The live chart only asks; the view model owns the live markers. The marker it returns is
    // shown once the view model publishes its markers.
    connect(upperChart, &UpperRRChartView::addMarkerRequested, this,
            [this](double seconds) { viewModel_.addMarker(seconds, QString()); });
    connect(upperChart, &UpperRRChartView::renameMarkerRequested, this,
            [this](const QUuid &id, const QString &label) { viewModel_.renameMarker(id, label); });
    connect(upperChart, &UpperRRChartView::removeMarkerRequested, this,
            [this](const QUuid &id) { viewModel_.removeMarker(id); });
    auto *metricsRow = new TimeDomainMetricsRow;
    metricsRow->setObjectName(QStringLiteral("timeDomainMetricsRow"));
    // The row is told which layout it sits in before it is placed.
    metricsRow->setCompact(compact);
    // A new tabs view is made on every rebuild, with the size class current at that moment.
    auto *tabs = new ClinicalTabsView(preferences_, sizeClass_);
    tabs->setRecording(viewModel_.isRecording());

    stack->addWidget(filterBar);
    stack->addWidget(makeDivider(content));
    if (compact) {
        auto *column = new QWidget;
        column->setObjectName(QStringLiteral("monitoringScrollColumn"));
        auto *items = new QVBoxLayout(column);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(8);
        // Spacing 8 between the chart holder, the metrics row, the divider and the tabs.
        items->addWidget(new CompactChartHolder(upperChart, column));
        items->addWidget(metricsRow);
        items->addWidget(makeDivider(column));
        tabs->setMinimumHeight(compactTabsMinimumHeight);
        tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Stretch 1 with an expanding policy lets the tabs take any leftover viewport height.
        // Their minimum height of 480 makes the column scroll once the viewport is shorter than
        // the column's total height.
        items->addWidget(tabs, 1);
        auto *scroll = new QScrollArea(content);
        scroll->setObjectName(QStringLiteral("monitoringScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // With a resizable widget the column follows the viewport's width, which is why the
        // horizontal bar can stay off.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(column);
        stack->addWidget(scroll, 1);
        // No chart region in the compact layout, so fitChartRegion() leaves the compact chart at
        // the holder's fixed height.
        chartRegion_ = nullptr;
    } else {
        auto *region = new QWidget(content);
        region->setObjectName(QStringLiteral("chartRegion"));
        auto *items = new QVBoxLayout(region);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(4);
        upperChart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Inside the region the chart takes whatever height the metrics row leaves. The region's
        // own height is fixed by fitChartRegion().
        items->addWidget(upperChart, 1);
        items->addWidget(metricsRow);
        stack->addWidget(region);
        stack->addWidget(makeDivider(content));
        tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The tabs take all the height below the fixed region and its divider.
        stack->addWidget(tabs, 1);
        chartRegion_ = region;
    }
    // Added to the QVBoxLayout made in the constructor, which holds only this container.
    layout()->addWidget(content);
    content_ = content;
    filterBar_ = filterBar;
    upperChart_ = upperChart;
    metricsRow_ = metricsRow;
    clinicalTabs_ = tabs;
    // Sizes the new region at once rather than waiting for a resize. showSession then hands the
    // current session to the new children, sets the metrics row's visibility, and pushes the full
    // input to the new chart.
    fitChartRegion();
    showSession(chartInput_.analysisSession);
}

void MonitoringView::fitChartRegion() {
    if (chartRegion_)
        chartRegion_->setFixedHeight(static_cast<int>(std::lround(upperRegionHeight(height()))));
}

void MonitoringView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // followWidth() may rebuild, and a rebuild fits the region itself; the following
    // fitChartRegion() then sizes whichever region exists for the new height.
    followWidth();
    fitChartRegion();
}

} // namespace rythmora
