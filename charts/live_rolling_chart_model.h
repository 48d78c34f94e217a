// The live rolling chart without its widget: the window and ranges it shows, the marks it draws and
// what its pointer gestures do to its view state. The widget (live_rolling_rr_chart.h) only feeds
// events in and draws what comes out.
#pragma once

#include "charts/chart_helpers.h"
#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "model/chart_metric.h"
#include "model/chronogram_marker.h"
#include "model/closed_range.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace rythmora {

// One beat of the live history: the live time at the end of the interval and the interval.
// The same fields as the view model's history points.
struct LiveChartPoint {
    QUuid id;
    double time = 0;    // s
    double valueMs = 0; // ms

    friend bool operator==(const LiveChartPoint &, const LiveChartPoint &) = default;
};

struct LiveChartInput {
    QList<LiveChartPoint> points; // oldest first
    ChartMetric metric = ChartMetric::rr;
    QList<ChronogramMarker> markers;
    double windowSeconds = 45;
    int64_t instantaneousBPM = 0;
};

// Newest beat at the right edge once the history is longer than the window; until then 0…window.
ClosedRange liveXDomain(const QList<LiveChartPoint> &points, double windowSeconds);
ClosedRange liveChartYDomain(const LiveChartInput &input);
// The markers inside the x range, both ends included, in list order.
QList<ChronogramMarker> liveVisibleMarkers(const LiveChartInput &input);

enum class ChartCursor { arrow, crosshair, pointingHand, resizeLeftRight, closedHand };
// The pointer shape the chart widgets show for each.
Qt::CursorShape chartCursorShape(ChartCursor cursor);

struct LiveChartViewState {
    using Time = std::chrono::steady_clock::time_point;

    std::optional<ChronogramMarker> markerBeingEdited;
    std::optional<ChronogramMarker> markerPendingDeletion;
    std::optional<QPointF> lastHoverLocation;
    std::optional<std::pair<Time, QPointF>> lastMarkerTap; // the last click that added a marker
    std::optional<QUuid> hoveredMarkerID;
};

// Where things go in a widget of a given size. The plot is absent while there is no room for it.
struct LiveChartLayout {
    QRectF chartRect; // inside the chart's padding; overlays are placed on it
    std::optional<plot::PlotGeometry> plot;
    QList<double> yTicks;
    // Ticks 0, stride, 2 × stride, … carry a label and a solid grid line: every fourth, closer
    // when that would leave fewer than three labels on a plot tall enough for three.
    int yLabelStride = 4;
};

inline constexpr int kLiveChartDesiredYTicks = 8;
inline constexpr int kLiveChartLabelledTickEvery = 4;
inline constexpr double kLiveChartPaddingX = 16;
inline constexpr double kLiveChartPaddingY = 8;

LiveChartLayout layoutLiveChart(QSizeF size, const LiveChartInput &input);

// How strongly each marker is shown as hovered, 0 to 1; the widget animates it.
using MarkerEmphasis = std::function<double(const QUuid &)>;

// Marks in drawing order: y grid and labels, the line, the points, the marker rules and flags, and
// the waiting text while there are no points. The badge is the widget's.
plot::Marks buildLiveChartMarks(const LiveChartInput &input, const LiveChartViewState &state,
                                const LiveChartLayout &layout, const MarkerEmphasis &emphasis = {});

// The flag of a visible marker as drawn (for anchoring its editor); none when it is not drawn.
std::optional<plot::AnnotationMark> liveMarkerFlag(const ChronogramMarker &marker,
                                                   const LiveChartLayout &layout, double emphasis = 0);
// The visible markers' flags as drawn, arranged so that none covers another, with the identifier
// of each flag's marker; a marker whose flag found no room has none.
QList<std::pair<QUuid, plot::AnnotationMark>>
liveMarkerFlags(const LiveChartInput &input, const LiveChartLayout &layout,
                const std::function<double(const QUuid &)> &emphasis = {});

struct LiveContextMenuItem {
    enum class Action { editMarker, deleteMarker };
    Action action;
    SystemImageLabel label;
    bool destructive = false;
    ChronogramMarker marker;
};

// What the pointer does to the chart's view state, and the three requests it makes.
class LiveChartInteraction {
  public:
    using Time = LiveChartViewState::Time;

    static constexpr double hoverTolerance = 20;       // points
    static constexpr double contextMenuTolerance = 40; // points
    static constexpr double repeatTapPoints = 4;
    static constexpr std::chrono::milliseconds repeatTapInterval{350};

    struct Requests {
        std::function<void(double)> addMarker = {};
        std::function<void(const QUuid &, const QString &)> updateMarker = {};
        std::function<void(const QUuid &)> removeMarker = {};
    };

    void setRequests(Requests requests) { requests_ = std::move(requests); }
    void setInput(LiveChartInput input) { input_ = std::move(input); }
    void setLayout(LiveChartLayout layout) { layout_ = std::move(layout); }
    const LiveChartInput &input() const { return input_; }
    const LiveChartLayout &layout() const { return layout_; }
    const LiveChartViewState &state() const { return state_; }

    std::optional<ChronogramMarker> markerUnder(QPointF p, double tolerancePoints) const;
    bool isRepeatedMarkerTap(QPointF p, Time now) const;

    ChartCursor hover(QPointF p);
    ChartCursor hoverEnded();
    void click(QPointF p, Time now);
    void doubleClick(QPointF p, Time now);
    QList<LiveContextMenuItem> contextMenuItems() const;

    void editMarker(const ChronogramMarker &marker);
    void requestDeletion(const ChronogramMarker &marker);
    void confirmDeletion();
    void cancelDeletion();
    // The editor popover of this marker closed, saved or not.
    void editorClosed(const QUuid &id);
    void saveEdit(const QUuid &id, const QString &label);

  private:
    LiveChartInput input_;
    LiveChartLayout layout_;
    LiveChartViewState state_;
    Requests requests_;
};

} // namespace rythmora
