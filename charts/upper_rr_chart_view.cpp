/*
 * Keeps one child in a zero-margin vertical layout: the live chart when the input has no analysis
 * session, otherwise a record chart. The live chart is kept and fed each input until a record is
 * shown. A record chart is kept while both the record ID and the session pointer match. Otherwise
 * it is replaced, either by the factory's chart or by an empty placeholder. Chart signals are
 * re-emitted as the view's own.
 */
#include "charts/upper_rr_chart_view.h"

#include <QVBoxLayout>

namespace rythmora {

UpperRRChartView::UpperRRChartView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("upperRRChartView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Starts on the live chart with default input, so liveChart() is non-null after construction.
    showLive({});
}

void UpperRRChartView::setMarkerEditorFactory(MarkerEditorFactory factory) {
    editorFactory_ = std::move(factory);
    // Also passes the factory to an existing live chart; a live chart created later gets it in
    // showLive.
    if (liveChart_) liveChart_->setMarkerEditorFactory(editorFactory_);
}

void UpperRRChartView::setInput(const UpperChartInput &input) {
    if (input.analysisSession)
        showRecord(input);
    else
        showLive(input);
}

// The pointer is taken by reference and nulled. Callers pass a raw copy of their QPointer and then
// reset the member themselves.
void UpperRRChartView::discard(QWidget *&widget) {
    if (!widget) return;
    layout()->removeWidget(widget);
    // At once, not later: a record's chart reads its session on every resize and paint, and the
    // view model lets the previous session go as soon as the new one is handed over.
    delete widget;
    widget = nullptr;
}

void UpperRRChartView::showLive(const UpperChartInput &input) {
    if (recordChart_) {
        QWidget *old = recordChart_;
        discard(old);
        recordChart_ = nullptr;
        recordChartSession_ = nullptr;
        recordChartID_ = QUuid();
    }
    if (!liveChart_) {
        auto *chart = new LiveRollingRRChart(this);
        chart->setMarkerEditorFactory(editorFactory_);
        connect(chart, &LiveRollingRRChart::addMarkerRequested, this, &UpperRRChartView::addMarkerRequested);
        connect(chart, &LiveRollingRRChart::updateMarkerRequested, this,
                &UpperRRChartView::renameMarkerRequested);
        connect(chart, &LiveRollingRRChart::removeMarkerRequested, this,
                &UpperRRChartView::removeMarkerRequested);
        layout()->addWidget(chart);
        liveChart_ = chart;
    }
    liveChart_->setInput(liveChartInput(input));
}

void UpperRRChartView::showRecord(const UpperChartInput &input) {
    if (liveChart_) {
        QWidget *old = liveChart_;
        discard(old);
        liveChart_ = nullptr;
    }
    // Both the ID and the session pointer must match. A new session for the same record ID still
    // rebuilds the chart.
    const bool sameRecord = recordChart_ && recordChartID_ == input.selectedRecordID &&
                            recordChartSession_ == input.analysisSession;
    if (sameRecord) {
        // The cast fails for the placeholder, which is then kept as it is.
        if (auto *chart = qobject_cast<RecordChartWidget *>(recordChart_.data())) {
            chart->setMetric(input.metric);
            chart->setMarkerPlacementArmed(input.isMarkerPlacementArmed);
        }
        return;
    }
    if (recordChart_) {
        QWidget *old = recordChart_;
        discard(old);
    }
    QWidget *chart = nullptr;
    if (recordChartFactory_) {
        RecordChartWidget *record =
            recordChartFactory_(*input.analysisSession, input.metric, input.isMarkerPlacementArmed, this);
        if (record)
            connect(record, &RecordChartWidget::markerPlacementArmedChanged, this,
                    &UpperRRChartView::markerPlacementArmedChanged);
        chart = record;
    }
    // When there is no factory or it returns null, a placeholder is added instead. The ID and
    // session are still recorded, so the next input for the same record returns early.
    if (!chart) {
        chart = new QWidget(this);
        chart->setObjectName(QStringLiteral("recordChartPlaceholder"));
    }
    layout()->addWidget(chart);
    recordChart_ = chart;
    recordChartID_ = input.selectedRecordID;
    recordChartSession_ = input.analysisSession;
}

} // namespace rythmora
