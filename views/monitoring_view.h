// The screen of the detail column while there is something to look at: a displayed record with its
// analysis session, or the live strap. From top to bottom: the filter bar, the upper R-R chart
// (live rolling chart or the record's chronogram) with the record's time-domain metrics, and the
// clinical tabs.
//
// Regular layout: the chart region takes 40 % of the screen's height, never less than 220 points,
// and the tabs the rest. Compact layout: everything under the filter bar scrolls, the chart at 260
// points and the tabs at least 480. A change between the two layouts builds the children afresh
// (the tabs start again on the time domain). In the application the class follows the screen's
// width, with a band of hysteresis between the two layouts.
//
// It keeps no state of its own: it follows the view model's published changes as they are
// announced and hands each child what it shows. The displayed session is handed over the moment its
// change is announced, while the previous one still exists, so nothing ever draws a session that
// has gone.
#pragma once

#include "charts/upper_rr_chart_view.h"
#include "model/strap_acquisition_state.h"
#include "views/monitoring_model.h"
#include "views/size_class.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace rythmora {

class ClinicalTabsView;
class HeartRateViewModel;
class PreferencesStore;
class TimeDomainMetricsRow;
class WorkspaceFilterBar;

class MonitoringView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int minimumContentWidth = 480;
    static constexpr int minimumContentHeight = 500;
    static constexpr double upperRegionShare = kUpperRegionShare;
    static constexpr double upperRegionFloor = kUpperRegionFloor;
    static constexpr int compactChartMinimumHeight = 240;
    static constexpr int compactChartIdealHeight = 260;
    static constexpr int compactTabsMinimumHeight = 480;

    // The view model and the preferences must outlive the screen.
    MonitoringView(HeartRateViewModel &viewModel, PreferencesStore &preferences,
                   std::optional<SizeClass> sizeClass = std::nullopt, QWidget *parent = nullptr);

    // Only the strap's name is used: it becomes the screen's title (windowTitle).
    void setStrap(const DiscoveredStrap &strap);
    void setHorizontalSizeClass(std::optional<SizeClass> sizeClass);
    bool isCompactLayout() const { return rythmora::isCompactLayout(sizeClass_); }
    std::optional<SizeClass> horizontalSizeClass() const { return sizeClass_; }
    // From now on the size class follows the screen's own width (kMonitoringSizeClassThresholds),
    // measured at once when the screen has been laid out and again at every resize.
    void followAvailableWidth();

    WorkspaceFilterBar *filterBar() const;
    UpperRRChartView *upperChart() const { return upperChart_; }
    // Present exactly while a record is displayed.
    TimeDomainMetricsRow *metricsRow() const;
    ClinicalTabsView *clinicalTabs() const;
    // The regular layout's chart region (none in the compact layout).
    QWidget *chartRegion() const { return chartRegion_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void build();
    void observeViewModel();
    void showSession(ClinicalAnalysisSession *session);
    void pushChartInput();
    void fitChartRegion();
    void followWidth();

    HeartRateViewModel &viewModel_;
    PreferencesStore &preferences_;
    std::optional<SizeClass> sizeClass_;
    bool followsWidth_ = false;
    std::optional<bool> builtCompact_;
    // What the upper chart is shown, kept from the announced values.
    UpperChartInput chartInput_;

    QPointer<QWidget> content_;
    QPointer<WorkspaceFilterBar> filterBar_;
    QPointer<UpperRRChartView> upperChart_;
    QPointer<TimeDomainMetricsRow> metricsRow_;
    QPointer<ClinicalTabsView> clinicalTabs_;
    QPointer<QWidget> chartRegion_;
};

} // namespace rythmora
