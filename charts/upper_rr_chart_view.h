// The upper chart of the monitoring screen: the live rolling chart while no record is displayed,
// the displayed record's chronogram otherwise. The live chart is built anew (its view state at
// rest) whenever it reappears; the record's chart is built anew for every newly selected record,
// so drags, hover, open editors and drafts of the previous record are dropped.
#pragma once

#include "charts/live_rolling_rr_chart.h"
#include "charts/marker_editor_popover.h"
#include "charts/upper_rr_chart_model.h"
#include "model/chart_metric.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace rythmora {

class ClinicalAnalysisSession;

// A record's chronogram as the upper chart holds it.
class RecordChartWidget : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

    virtual void setMetric(ChartMetric metric) = 0;
    virtual void setMarkerPlacementArmed(bool armed) = 0;

  signals:
    // The chart's side of the two-way placement flag (it disarms placement when a draft is made).
    void markerPlacementArmedChanged(bool armed);
};

using RecordChartFactory = std::function<RecordChartWidget *(
    ClinicalAnalysisSession &session, ChartMetric metric, bool isMarkerPlacementArmed, QWidget *parent)>;

class UpperRRChartView : public QWidget {
    Q_OBJECT

  public:
    explicit UpperRRChartView(QWidget *parent = nullptr);

    void setRecordChartFactory(RecordChartFactory factory) { recordChartFactory_ = std::move(factory); }
    void setMarkerEditorFactory(MarkerEditorFactory factory);
    void setInput(const UpperChartInput &input);

    LiveRollingRRChart *liveChart() const { return liveChart_; }
    // The record's chart, or the empty stand-in shown when no factory is set.
    QWidget *recordChart() const { return recordChart_; }

  signals:
    // The view model's addMarker(atSeconds:) with an empty label.
    void addMarkerRequested(double seconds);
    void renameMarkerRequested(const QUuid &id, const QString &label);
    void removeMarkerRequested(const QUuid &id);
    void markerPlacementArmedChanged(bool armed);

  private:
    void showLive(const UpperChartInput &input);
    void showRecord(const UpperChartInput &input);
    void discard(QWidget *&widget);

    RecordChartFactory recordChartFactory_;
    MarkerEditorFactory editorFactory_;
    QPointer<LiveRollingRRChart> liveChart_;
    QPointer<QWidget> recordChart_;
    QUuid recordChartID_;
    ClinicalAnalysisSession *recordChartSession_ = nullptr;
};

} // namespace rythmora
