/*
 * Turns hover, click, double-click, drag and context-menu input on the full chart into interaction
 * state, a cursor shape and edits of the session. Hover prefers an analysis-window edge to a
 * marker. A window drag decides once, at its start, whether it resizes an edge, draws a new window
 * or gives way to a marker drag, and changes the session's range only when it ends. A marker drag
 * keeps a preview time in state and moves the marker in the session only at its end. A marker
 * placed by a click lives only in state as a draft until its editor saves it, and is dropped when
 * that editor is dismissed or the marker is deleted.
 */
#include "charts/full_session_chart_interaction.h"

#include "ui/formatting.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

std::optional<ChronogramMarker> FullChartInteraction::markerHit(QPointF p, double tolerancePoints) const {
    // Only markers of the record count: a draft not yet added is never under the pointer.
    return markerUnderPointer(session_.markers(), p, plot_, tolerancePoints);
}

// Distances are in points: for a window of 60 to 120 s, a pointer at 118 s and 2 s per point, the
// lower edge is 29 points away and the upper 1, so the upper edge is returned.
std::optional<std::pair<WindowEdge, double>> FullChartInteraction::nearestEdge(const PointerTime &at) const {
    const auto window = session_.analysisWindowSeconds();
    if (!window || !(at.secondsPerPoint > 0)) return std::nullopt;
    // The window's two ends are ordered here, so either order of the stored pair gives the same
    // edges.
    const double lo = std::min(window->first, window->second);
    const double hi = std::max(window->first, window->second);
    const double dLower = std::abs(at.seconds - lo) / at.secondsPerPoint;
    const double dUpper = std::abs(at.seconds - hi) / at.secondsPerPoint;
    // Equal distances go to the lower edge.
    if (dUpper < dLower) return std::pair{WindowEdge::upper, dUpper};
    return std::pair{WindowEdge::lower, dLower};
}

void FullChartInteraction::hover(QPointF p) {
    // Kept so the context menu can later be built for the last hovered place.
    state_.lastHoverLocation = p;
    updateHover(p);
}

void FullChartInteraction::hoverEnded() {
    // The last location stays: the context menu reads it.
    state_.hoveredEdge.reset();
    state_.hoveredMarkerID.reset();
    cursor_ = ChartCursor::arrow;
}

void FullChartInteraction::updateHover(QPointF p) {
    // Cleared first, so an edge or marker hovered earlier never lingers once the pointer moves off
    // it.
    state_.hoveredEdge.reset();
    state_.hoveredMarkerID.reset();
    if (!plot_ || !plot_->contains(p)) {
        cursor_ = ChartCursor::arrow;
        return;
    }
    // While placement is armed, edges and markers are not highlighted and any point of the plot
    // shows the crosshair.
    if (armed_) {
        cursor_ = ChartCursor::crosshair;
        return;
    }
    const auto at = pointerTimeAt(p);
    // An edge wins over a marker lying within both tolerances.
    if (at) {
        if (const auto edge = nearestEdge(*at); edge && edge->second <= hoverEdgeTolerance) {
            state_.hoveredEdge = edge->first;
            cursor_ = ChartCursor::resizeLeftRight;
            return;
        }
        if (const auto marker = markerHit(p, markerTolerance)) {
            state_.hoveredMarkerID = marker->id;
            cursor_ = ChartCursor::pointingHand;
            return;
        }
    }
    cursor_ = ChartCursor::crosshair;
}

std::optional<double> FullChartInteraction::windowTimeAt(double x) const {
    const std::optional<double> t = timeAt(x);
    const QList<double> &beats = session_.beatTimesSeconds();
    // A pointer at or left of the plot's left side whose time does not pass the first beat snaps
    // to 0, so a drag to the left side reaches the very start of the record.
    if (t && plot_ && x <= plot_->plotRect().left() && !beats.isEmpty() && *t <= beats.first()) return 0.0;
    return t;
}

std::optional<double> FullChartInteraction::dragAnchor(const plot::DragValue &value) const {
    if (state_.dragAdjustEdge) {
        const auto window = session_.analysisWindowSeconds();
        if (!window) return std::nullopt;
        // Resizing keeps the opposite edge where it is.
        return *state_.dragAdjustEdge == WindowEdge::upper ? window->first : window->second;
    }
    return windowTimeAt(value.startLocation.x());
}

void FullChartInteraction::windowDragChanged(const plot::DragValue &value) {
    // The choice is made once per gesture, from where it started, and holds until resetWindowDrag.
    if (!state_.dragDecisionMade) {
        state_.dragDecisionMade = true;
        const auto startTime = pointerTimeAt(value.startLocation);
        state_.suppressesWindowDrag = startTime && markerHit(value.startLocation, markerTolerance);
        if (!state_.suppressesWindowDrag) {
            const auto edge = startTime ? nearestEdge(*startTime) : std::nullopt;
            // Grabbing uses its own tolerance, separate from the hover one.
            if (edge && edge->second <= grabEdgeTolerance) {
                state_.dragAdjustEdge = edge->first;
                cursor_ = ChartCursor::resizeLeftRight;
            } else {
                state_.dragAdjustEdge.reset();
                cursor_ = ChartCursor::crosshair;
            }
        }
    }
    // A press on a marker belongs to the marker move for the whole gesture.
    if (state_.suppressesWindowDrag) return;
    const auto t = windowTimeAt(value.location.x());
    if (!t) return;
    const auto anchor = dragAnchor(value);
    if (!anchor) return;
    // Only a preview: the anchor may lie after the current time, and the session's range is not
    // touched until the drag ends.
    state_.dragWindow = DragWindow{*anchor, *t};
}

void FullChartInteraction::windowDragEnded(const plot::DragValue &value) {
    if (state_.suppressesWindowDrag) {
        resetWindowDrag();
        return;
    }
    const auto t = windowTimeAt(value.location.x());
    if (!t) {
        resetWindowDrag();
        return;
    }
    // Fewer than two intervals inside give no range, which restores the whole record.
    if (const auto anchor = dragAnchor(value)) session_.setAnalysisRange(session_.beatRange(*anchor, *t));
    // Hover is worked out again at the release point so the cursor reflects the new window edges.
    updateHover(value.location);
    resetWindowDrag();
}

void FullChartInteraction::resetWindowDrag() {
    state_.dragWindow.reset();
    state_.dragAdjustEdge.reset();
    // These two flags belong to one gesture; leaving them set would make the next drag reuse this
    // one's choice.
    state_.dragDecisionMade = false;
    state_.suppressesWindowDrag = false;
}

void FullChartInteraction::gestureCancelled() {
    resetWindowDrag();
    state_.draggingMarkerID.reset();
    state_.dragStartLocation.reset();
    state_.dragMarkerTime.reset();
}

void FullChartInteraction::doubleClick(QPointF p) {
    // A double-click does nothing while a marker's editor is open.
    if (state_.markerBeingEdited) return;
    // While placement is armed, clicks belong to the placement.
    if (armed_) return;
    if (pointerTimeAt(p)) {
        if (const auto marker = markerHit(p, markerTolerance)) {
            state_.markerBeingEdited = *marker;
            return;
        }
    }
    // A double-click that hits no marker, inside or outside the plot, clears the analysis range.
    session_.setAnalysisRange(std::nullopt);
}

void FullChartInteraction::click(QPointF p) {
    // A click does something only while placement is armed and only inside the plot.
    if (!armed_ || !plot_ || !plot_->contains(p)) return;
    if (const auto t = timeAt(p.x())) beginDraftMarker(*t);
}

std::optional<double> FullChartInteraction::markerDragTime(QPointF p) const {
    if (!plot_) return std::nullopt;
    const QRectF &r = plot_->plotRect();
    // The x position is clamped into the plot and a NaN position treated as its left side, so a
    // drag past either side still gives a time.
    const double x = std::clamp(p.x() - r.left(), 0.0, std::max(0.0, r.width()));
    const auto v = plot_->xValueAtPlotPosition(std::isnan(x) ? 0.0 : x);
    if (!v) return std::nullopt;
    const QList<double> &times = session_.beatTimesSeconds();
    const double last = times.isEmpty() ? 0.0 : times.last();
    // The time is kept between 0 and the last beat, or at 0 without beats: with the last beat at
    // 300 s, 320 becomes 300 and -5 becomes 0.
    return std::min(std::max(*v, 0.0), std::max(last, 0.0));
}

void FullChartInteraction::markerDragChanged(const std::optional<plot::DragValue> &value) {
    if (!value) return;
    // A later change of the same gesture shares its start location; a start moved by the
    // same-gesture distance or more, or a marker no longer in the session, marks a new gesture.
    const auto stillHeld = [&] {
        if (!state_.draggingMarkerID || !state_.dragStartLocation) return false;
        const QPointF delta = value->startLocation - *state_.dragStartLocation;
        if (!(std::abs(delta.x()) < sameGestureDistance && std::abs(delta.y()) < sameGestureDistance))
            return false;
        const QList<ChronogramMarker> &markers = session_.markers();
        return std::any_of(markers.cbegin(), markers.cend(),
                           [&](const ChronogramMarker &m) { return m.id == *state_.draggingMarkerID; });
    };
    if (!stillHeld()) {
        state_.draggingMarkerID.reset();
        state_.dragStartLocation.reset();
        state_.dragMarkerTime.reset();
        // A new marker drag starts only with no editor open and only from a press on a marker
        // inside the plot.
        if (state_.markerBeingEdited) return;
        if (!pointerTimeAt(value->startLocation)) return;
        const auto marker = markerHit(value->startLocation, markerTolerance);
        if (!marker) return;
        state_.draggingMarkerID = marker->id;
        state_.dragStartLocation = value->startLocation;
        state_.dragMarkerTime = marker->timeSeconds;
        cursor_ = ChartCursor::closedHand;
    }
    if (const auto t = markerDragTime(value->location)) state_.dragMarkerTime = *t;
}

void FullChartInteraction::markerDragEnded(const std::optional<plot::DragValue> &value) {
    if (!state_.draggingMarkerID) return;
    const QUuid id = *state_.draggingMarkerID;
    // Without a final position, or when it gives no time, the last preview time is used.
    std::optional<double> t = value ? markerDragTime(value->location) : std::nullopt;
    if (!t) t = state_.dragMarkerTime;
    // The session moves the marker only now: it clamps, unties it from its beat and re-sorts.
    if (t) session_.moveMarker(id, *t);
    state_.draggingMarkerID.reset();
    state_.dragStartLocation.reset();
    state_.dragMarkerTime.reset();
    cursor_ = ChartCursor::crosshair;
}

QList<ChronogramMenuItem> FullChartInteraction::contextMenuItems() const {
    const auto p = state_.lastHoverLocation;
    // Without a hovered location or a plot there is no menu.
    if (!p || !plot_) return {};
    if (pointerTimeAt(*p)) {
        // Edit and delete use the context-menu tolerance and take precedence over adding.
        if (const auto marker = markerHit(*p, contextMenuTolerance)) {
            return {{ChronogramMenuItem::Action::editMarker,
                     localizedSystemImageLabel(QT_TRANSLATE_NOOP("Rythmora", "Edit Marker"), "pencil"), false,
                     marker, 0},
                    {ChronogramMenuItem::Action::deleteMarker,
                     localizedSystemImageLabel(QT_TRANSLATE_NOOP("Rythmora", "Delete Marker"), "trash"), true,
                     marker, 0}};
        }
    }
    if (plot_->contains(*p)) {
        // Otherwise a place inside the plot offers a marker added at its time.
        if (const auto t = timeAt(p->x()))
            return {{ChronogramMenuItem::Action::addMarker,
                     localizedSystemImageLabel(QT_TRANSLATE_NOOP("Rythmora", "Add Marker"),
                                               "pencil.tip.crop.circle.badge.plus"),
                     false, std::nullopt, *t}};
    }
    return {};
}

void FullChartInteraction::beginDraftMarker(double t) {
    // A fresh id keeps the draft apart from every session marker, and being outside the session it
    // is never hit by markerHit.
    const ChronogramMarker draft{QUuid::createUuid(), t, std::nullopt, QString()};
    state_.draftMarker = draft;
    // Placing one marker disarms placement, and the callback, when set, is told so.
    if (armed_) {
        armed_ = false;
        if (placementDisarmed_) placementDisarmed_();
    }
    state_.markerBeingEdited = draft;
}

void FullChartInteraction::saveMarkerEdit(const QString &label, const ChronogramMarker &marker) {
    const QString trimmed = label.trimmed();
    // Saving the draft adds it to the session with the trimmed label; any other marker only has
    // its label replaced.
    if (state_.draftMarker && state_.draftMarker->id == marker.id) {
        session_.addMarker(marker.timeSeconds, trimmed);
        state_.draftMarker.reset();
    } else {
        session_.updateMarkerLabel(marker.id, trimmed);
    }
    state_.markerBeingEdited.reset();
}

void FullChartInteraction::editorDismissed(const QUuid &id) {
    // Only the editor for this id is closed, so dismissing an older editor leaves a newer one
    // open.
    if (state_.markerBeingEdited && state_.markerBeingEdited->id == id) state_.markerBeingEdited.reset();
    // An unsaved draft goes with its editor.
    if (state_.draftMarker && state_.draftMarker->id == id) state_.draftMarker.reset();
}

void FullChartInteraction::deleteMarkerConfirmed(const ChronogramMarker &marker) {
    // The editor and the draft for this marker are cleared before the session removes it.
    if (state_.markerBeingEdited && state_.markerBeingEdited->id == marker.id)
        state_.markerBeingEdited.reset();
    if (state_.draftMarker && state_.draftMarker->id == marker.id) state_.draftMarker.reset();
    session_.removeMarker(marker.id);
}

} // namespace rythmora
