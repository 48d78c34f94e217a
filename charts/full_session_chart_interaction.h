// What the pointer does on the full-record chronogram, without a widget: hover and cursors, the
// analysis-window drag and resize, double and single clicks, the long-press marker move, the
// context menu, the draft marker with its editor and the marker deletion. Every change of the
// record goes through the session's own operations; the view state lives here.
#pragma once

#include "charts/full_session_chart_model.h"
#include "charts/gesture_recognizer.h"
#include "charts/live_rolling_chart_model.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace rythmora {

struct ChronogramMenuItem {
    enum class Action { editMarker, deleteMarker, addMarker };
    Action action;
    SystemImageLabel label;
    bool destructive = false;
    std::optional<ChronogramMarker> marker; // edit and delete
    double time = 0;                        // add: the time under the pointer when the menu was built
};

class FullChartInteraction {
  public:
    static constexpr double hoverEdgeTolerance = 8;    // points
    static constexpr double grabEdgeTolerance = 10;    // points
    static constexpr double markerTolerance = 20;      // points
    static constexpr double contextMenuTolerance = 40; // points
    static constexpr double sameGestureDistance = 4;   // points on each axis

    explicit FullChartInteraction(ClinicalAnalysisSession &session) : session_(session) {}

    ClinicalAnalysisSession &session() const { return session_; }
    const FullChartViewState &state() const { return state_; }
    void setPlot(std::optional<plot::PlotGeometry> plot) { plot_ = std::move(plot); }
    const std::optional<plot::PlotGeometry> &plot() const { return plot_; }

    // The view model's placement flag, seen through the chart; the chart clears it itself when a
    // draft is made and tells the owner through the callback.
    bool isMarkerPlacementArmed() const { return armed_; }
    void setMarkerPlacementArmed(bool armed) { armed_ = armed; }
    void setPlacementDisarmed(std::function<void()> callback) { placementDisarmed_ = std::move(callback); }

    // The cursor last set by a handler.
    ChartCursor cursor() const { return cursor_; }

    // Pointer geometry.
    std::optional<PointerTime> pointerTimeAt(QPointF p) const { return pointerTime(p, plot_); }
    std::optional<double> timeAt(double x) const { return timeAtX(x, plot_); }
    // The time a window drag reads: at or left of the plot's left edge, where the first beat
    // ends, the record's start, so that a window drawn to that edge holds the first interval.
    std::optional<double> windowTimeAt(double x) const;
    std::optional<ChronogramMarker> markerHit(QPointF p, double tolerancePoints) const;
    // The nearer edge of the applied window and its distance in points; none without a window.
    std::optional<std::pair<WindowEdge, double>> nearestEdge(const PointerTime &at) const;

    // Hover.
    void hover(QPointF p);
    void hoverEnded();
    void updateHover(QPointF p);

    // The window drag.
    void windowDragChanged(const plot::DragValue &value);
    void windowDragEnded(const plot::DragValue &value);
    // A press whose release will not come: drop what it was doing, apply nothing.
    void gestureCancelled();

    // Clicks.
    void doubleClick(QPointF p);
    void click(QPointF p);

    // The long-press marker move; without a value the long press alone was recognised.
    void markerDragChanged(const std::optional<plot::DragValue> &value);
    void markerDragEnded(const std::optional<plot::DragValue> &value);
    std::optional<double> markerDragTime(QPointF p) const;

    QList<ChronogramMenuItem> contextMenuItems() const;

    // Markers.
    void beginDraftMarker(double t);
    void editMarker(const ChronogramMarker &marker) { state_.markerBeingEdited = marker; }
    void saveMarkerEdit(const QString &label, const ChronogramMarker &marker);
    // The editor popover of this marker closed, saved or not.
    void editorDismissed(const QUuid &id);
    void requestDeletion(const ChronogramMarker &marker) { state_.markerPendingDeletion = marker; }
    void deleteMarkerConfirmed(const ChronogramMarker &marker);
    void deletionDismissed() { state_.markerPendingDeletion.reset(); }

  private:
    std::optional<double> dragAnchor(const plot::DragValue &value) const;
    void resetWindowDrag();

    ClinicalAnalysisSession &session_;
    std::optional<plot::PlotGeometry> plot_;
    FullChartViewState state_;
    bool armed_ = false;
    std::function<void()> placementDisarmed_;
    ChartCursor cursor_ = ChartCursor::arrow;
};

} // namespace rythmora
