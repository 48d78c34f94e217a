// The full-record chronogram without its widget: where each beat of the report lies on the
// record's time axis, the layout of the header, the window row and the plot, and the marks drawn
// for a session and the chart's view state. The widget (full_session_rr_chart.h) feeds pointer
// events into full_session_chart_interaction.h and paints what comes out of here.
#pragma once

#include "charts/chart_helpers.h"
#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "model/chart_metric.h"
#include "model/chronogram_marker.h"
#include "model/closed_range.h"
#include "model/processed_beat.h"
#include "session/clinical_analysis_session.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace rythmora {

enum class WindowEdge { lower, upper };

// A window as it is dragged: start is the fixed anchor, end follows the pointer; not ordered.
struct DragWindow {
    double start = 0;
    double end = 0;

    double lower() const { return std::min(start, end); }
    double upper() const { return std::max(start, end); }
    friend bool operator==(const DragWindow &, const DragWindow &) = default;
};

// Presentation state of one chart; it lives as long as the chart shows the same record.
struct FullChartViewState {
    std::optional<DragWindow> dragWindow;
    std::optional<WindowEdge> dragAdjustEdge;
    std::optional<WindowEdge> hoveredEdge;
    std::optional<QUuid> hoveredMarkerID;
    std::optional<QUuid> draggingMarkerID;
    std::optional<double> dragMarkerTime;
    std::optional<QPointF> dragStartLocation;
    bool dragDecisionMade = false;
    bool suppressesWindowDrag = false;
    std::optional<QPointF> lastHoverLocation;
    std::optional<ChronogramMarker> markerPendingDeletion;
    std::optional<ChronogramMarker> markerBeingEdited;
    std::optional<ChronogramMarker> draftMarker;
};

// "%.1f s" of the span below a rounded minute (decimal separator of the current locale), otherwise
// "%lld min %lld s" of the rounded whole seconds. Negative spans count as 0.
QString formatDuration(double seconds);

// The intervals the report was computed on: the applied range when it holds any, else the record.
IntervalRange analysedSpan(const ClinicalAnalysisSession &session);

// The time of each report beat on the record's axis. The engine times its beats by the running sum
// of the corrected intervals, which drifts away from the raw beat times wherever an interval was
// replaced; every mark of the chart (raw traces, window, markers, beat ranges) uses the raw times.
// So each beat is placed at the session time of the raw interval it stands for: a merged pair at
// the end of its second interval, the parts of a split interval evenly across that interval.
QList<double> chronogramBeatTimes(const QList<ProcessedBeat> &beats, const QList<double> &rawRR,
                                  const QList<double> &beatTimesSeconds, IntervalRange span);

// What the chart draws from a session's current report, recomputed when the report, the range or
// the metric change.
struct ChronogramSeries {
    QList<double> beatTimes; // per report beat, on the record's axis
    ClosedRange xDomain;     // follows the drawn marks
    ClosedRange yDomain;     // in the metric's unit
};
ChronogramSeries chronogramSeries(const ClinicalAnalysisSession &session, ChartMetric metric);

// Where things go in a widget of a given size.
struct ChronogramLayout {
    QRectF bounds;
    QRectF headerRect;
    QPointF titleOrigin;                   // left end of the title's vertical middle
    QList<QPointF> legendOrigins;          // left end of each legend item's vertical middle
    std::optional<QRectF> windowRowRect;   // absent without an applied window
    std::optional<QRectF> resetButtonRect; // in the window row
    QRectF chartRect;                      // plot with its axes; the pointer overlay covers it
    std::optional<plot::PlotGeometry> plot;
    QList<double> xTicks;
    QList<double> yTicks;
};

inline constexpr double kChronogramPaddingX = 16;
inline constexpr double kChronogramHeaderTop = 8;
inline constexpr double kChronogramRowSpacing = 8;
inline constexpr double kChronogramBottomPadding = 8;
inline constexpr int kChronogramDesiredXTicks = 10;
// At most this many report beats get a point of their own.
inline constexpr qsizetype kChronogramMaxNormalPoints = 40;

// The legend: normal beats, filtered beats, and markers while the record has any.
struct LegendItem {
    enum class Kind { normal, filtered, markers };
    Kind kind;
    QString text;
};
QList<LegendItem> chronogramLegend(bool hasMarkers);

// The texts of the window row for an applied window (start, end) and its range.
struct WindowRowTexts {
    QString label;    // "Analysis window"
    QString times;    // "mm:ss – mm:ss"
    QString beats;    // "N beats"
    QString duration; // formatDuration of the span
};
WindowRowTexts windowRowTexts(double start, double end, IntervalRange range);

// Lays out the chart. resetButtonSize is the size the window row's button asks for.
ChronogramLayout layoutChronogram(QSizeF size, const ClinicalAnalysisSession &session, ChartMetric metric,
                                  const ChronogramSeries &series, QSizeF resetButtonSize);

// The window edge rule: a vertical rule across the plot at the edge's bound, wider and more opaque
// when highlighted, a little less while dragged.
plot::RuleMark windowEdgeRule(WindowEdge edge, std::optional<WindowEdge> highlighted, bool dragging,
                              double lower, double upper, const plot::PlotGeometry &plot);

// The two lines of the drag read-out: "DURATION" with the span, then its times and, when the
// release would apply a range, the number of its intervals.
QList<plot::AnnotationLine> windowDragReadoutLines(const ClinicalAnalysisSession &session, double lower,
                                                   double upper);

// The hint while placement is armed, at the top of the chart area.
plot::AnnotationMark markerPlacementHint(const ChronogramLayout &layout);

// Markers as displayed: the session's followed by the draft, each at its display time.
struct DisplayedMarker {
    ChronogramMarker marker;
    double displayTime = 0;
    bool isDraft = false;
};
QList<DisplayedMarker> displayedMarkers(const ClinicalAnalysisSession &session,
                                        const FullChartViewState &state);

// How strongly a marker shows hovered or dragged, 0 to 1; the widget animates them.
struct ChronogramEmphasis {
    std::function<double(const QUuid &)> hovered;
    std::function<double(const QUuid &)> dragged;
};

// The flag of a displayed marker where it is drawn; none when its time lies outside the plot.
std::optional<plot::AnnotationMark> chronogramMarkerFlag(const DisplayedMarker &marker,
                                                         const ChronogramLayout &layout, double hovered = 0,
                                                         double dragged = 0);
// The flags of the shown markers as drawn, arranged so that none covers another, with the
// identifier of each flag's marker; a marker whose flag found no room has none.
QList<std::pair<QUuid, plot::AnnotationMark>>
chronogramMarkerFlags(const QList<DisplayedMarker> &shown, const ChronogramLayout &layout,
                      const std::function<double(const QUuid &)> &hovered = {},
                      const std::function<double(const QUuid &)> &dragged = {});

// The record's series as drawn in the plot: raw traces around the window, artifact traces, the
// corrected line and the beat points. They depend on the session's report and range, the metric
// and the plot alone, never on the pointer, so a widget can keep them drawn between reports.
// Without the raw traces when a widget shows them from its own kept drawing of the whole trace.
plot::Marks buildChronogramDataMarks(const ClinicalAnalysisSession &session, ChartMetric metric,
                                     const ChronogramSeries &series, const ChronogramLayout &layout,
                                     bool withRawTraces = true);

// The record's raw trace over its whole length, in the style of the traces around the window: a
// widget draws it once per record and plot and shows it clipped to either side of the window.
plot::LineMark chronogramRawTrace(const ClinicalAnalysisSession &session, ChartMetric metric,
                                  const ChronogramLayout &layout);
// The parts of the plot on either side of the applied window, where the raw traces show.
QList<QRectF> chronogramRawTraceAreas(const ClinicalAnalysisSession &session, const ChronogramLayout &layout);

// The marks under the series (header, window row, grid, the window band, ending with the plot's
// clip), the series, and the marks over them (starting with the plot's clip again).
struct ChronogramLayers {
    plot::Marks under;
    plot::Marks data;
    plot::Marks over;
};
ChronogramLayers buildChronogramLayers(const ClinicalAnalysisSession &session, ChartMetric metric,
                                       const ChronogramSeries &series, const FullChartViewState &state,
                                       const ChronogramLayout &layout, bool isMarkerPlacementArmed,
                                       const ChronogramEmphasis &emphasis, bool withData);

// Marks in drawing order: header, window row, grid, the plot's content clipped to the plot, axis
// ticks and labels, the drag read-out, marker rules and flags, and the placement hint.
plot::Marks buildChronogramMarks(const ClinicalAnalysisSession &session, ChartMetric metric,
                                 const ChronogramSeries &series, const FullChartViewState &state,
                                 const ChronogramLayout &layout, bool isMarkerPlacementArmed,
                                 const ChronogramEmphasis &emphasis = {});

} // namespace rythmora
