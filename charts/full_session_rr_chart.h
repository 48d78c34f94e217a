// The chronogram of one opened record: its whole R-R series with the analysis window, corrected
// and filtered beats and markers. Dragging draws a new analysis window, an edge drag resizes it,
// a double click opens a marker's editor or restores the whole record; markers are placed by a
// click while placement is armed or from the context menu, moved by a long press and deleted
// after a confirmation. Every change goes to the record's analysis session; the chart redraws
// whenever the session publishes.
#pragma once

#include "charts/full_session_chart_interaction.h"
#include "charts/gesture_recognizer.h"
#include "charts/marker_presentations.h"
#include "charts/pointer_gesture_source.h"
#include "charts/upper_rr_chart_view.h"

#include <QToolButton>

#include <functional>

namespace rythmora {

class FullSessionRRChart : public RecordChartWidget {
    Q_OBJECT

  public:
    using Time = plot::PointerGestureRecognizer::Time;
    using Clock = std::function<Time()>;

    FullSessionRRChart(ClinicalAnalysisSession &session, ChartMetric metric, bool isMarkerPlacementArmed,
                       QWidget *parent = nullptr);
    ~FullSessionRRChart() override;

    void setMetric(ChartMetric metric) override;
    void setMarkerPlacementArmed(bool armed) override;
    void setMarkerEditorFactory(MarkerEditorFactory factory) { editorFactory_ = std::move(factory); }
    // The time the long press reads; a steady clock unless a test sets one.
    void setClock(Clock clock);

    ClinicalAnalysisSession &session() const { return interaction_.session(); }
    ChartMetric metric() const { return metric_; }
    bool isMarkerPlacementArmed() const { return interaction_.isMarkerPlacementArmed(); }
    const FullChartViewState &viewState() const { return interaction_.state(); }
    const ChronogramLayout &chartLayout() const { return layout_; }
    const ChronogramSeries &series() const { return series_; }
    plot::Marks marks() const;
    // Draws the chart as it stands into any painter sized like the widget. On screen the
    // record's series are kept drawn between reports, so hover and drags repaint only what moves.
    void render(QPainter &painter) const;

    QToolButton *resetButton() const { return resetButton_; }
    // The transparent layer over the plot and its axes that takes the pointer.
    QWidget *interactionOverlay() const { return overlay_; }
    MarkerEditorPopover *editorPopover() const { return presentations_.popover(); }
    QMessageBox *deleteConfirmation() const { return presentations_.deleteAlert(); }
    QMenu *contextMenu() const { return presentations_.menu(); }

    QSize sizeHint() const override { return {760, 300}; }
    QSize minimumSizeHint() const override { return {460, 200}; }

  protected:
    // The paint device's own metric() stays reachable beside the chart's (clang warns when it is hidden).
    using RecordChartWidget::metric;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void sessionChanged(ClinicalAnalysisSession::Property property);
    void refreshSeries();
    // The series drawn at this pixel ratio over the plot, drawn anew when missing.
    const QImage &seriesLayer(double dpr) const;
    // The whole raw trace at this pixel ratio, drawn anew when the record or the plot changes.
    const QImage &rawTraceLayer(double dpr) const;
    void relayout();
    void afterPointerEvent();
    void applyCursor();
    void syncPresentations();
    void openEditor(const ChronogramMarker &marker);
    void openDeleteConfirmation(const ChronogramMarker &marker);
    void openContextMenu(QPoint at);

    FullChartInteraction interaction_;
    QWidget *overlay_ = nullptr;
    plot::PointerGestureSource *gestures_ = nullptr;
    ChartMetric metric_;
    ChronogramSeries series_;
    ChronogramLayout layout_;
    // What the kept layer was drawn from. A new report with the same beats (a cutoff moved, a
    // breathing result) or a new layout with the same plot draws the same pixels, so it is kept:
    // drawing a day's beats again costs several frames.
    struct LayerSource {
        QList<ProcessedBeat> beats;
        QList<RawArtifactSegment> segments;
        std::optional<IntervalRange> range;
        ChronogramSeries series;
        ChartMetric metric = ChartMetric::rr;
        QRectF plotRect;
        double dpr = 1;
        bool operator==(const LayerSource &other) const;
    };
    LayerSource layerSource() const;
    mutable QImage seriesLayer_;
    mutable LayerSource seriesLayerSource_;
    mutable QPointF seriesLayerOrigin_;
    // The raw trace does not change with the window: a window drag only moves where it shows.
    struct RawTraceSource {
        QList<double> intervals;
        QList<double> times;
        ChronogramSeries series;
        ChartMetric metric = ChartMetric::rr;
        QRectF plotRect;
        double dpr = 1;
        bool operator==(const RawTraceSource &other) const;
    };
    mutable QImage rawTraceLayer_;
    mutable RawTraceSource rawTraceSource_;
    MarkerEditorFactory editorFactory_;
    QToolButton *resetButton_ = nullptr;
    MarkerPresentations presentations_;
    // The hovered marker grows over 0.12 s, the dragged one over 0.15 s; the previous ones shrink back.
    MarkerEmphasisAnimation hover_;
    MarkerEmphasisAnimation drag_;
};

// The factory the upper chart builds a record's chronogram with.
RecordChartFactory fullSessionRRChartFactory(MarkerEditorFactory editorFactory = {});

} // namespace rythmora
