/*
 * Lays out the rolling live chart and builds its marks from a LiveChartInput, and holds the
 * interaction logic that turns hover, clicks and menu choices into view-state changes and
 * requests. The x domain spans windowSeconds ending at the newest point or at windowSeconds,
 * whichever is later; layoutLiveChart derives the y ticks, label stride and plot geometry from it,
 * and buildLiveChartMarks draws grid, labels, series, marker rules and stacked flags from that
 * layout. LiveChartInteraction reads input_ and layout_, changes state_, and reaches outward only
 * through the requests_ callbacks that add, update and remove markers.
 */
#include "charts/live_rolling_chart_model.h"

#include "charts/chart_style.h"
#include "charts/plot_ticks.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace rythmora {

Qt::CursorShape chartCursorShape(ChartCursor cursor) {
    switch (cursor) {
    case ChartCursor::arrow:
        return Qt::ArrowCursor;
    case ChartCursor::crosshair:
        return Qt::CrossCursor;
    case ChartCursor::pointingHand:
        return Qt::PointingHandCursor;
    case ChartCursor::resizeLeftRight:
        return Qt::SizeHorCursor;
    case ChartCursor::closedHand:
        return Qt::ClosedHandCursor;
    }
    // Reached only for a value outside the listed enumerators, which then shows the arrow.
    return Qt::ArrowCursor;
}

namespace {

constexpr double kLabelGap = 6;         // between a y label and the plot
constexpr double kLabelMinGap = 2;      // between neighbouring y labels
constexpr double kFlagAboveBottom = 10; // the flag's centre above the plot's bottom edge
constexpr double kSeriesLineWidth = 2;
constexpr double kPointArea = 30;

QFont axisLabelFont() { return textFont(TextStyle::caption2); }

QList<double> rrValues(const QList<LiveChartPoint> &points) {
    QList<double> values;
    values.reserve(points.size());
    for (const LiveChartPoint &p : points)
        values.push_back(p.valueMs);
    return values;
}

// A stride below 1 is treated as 1, so every tick is labelled; with stride 3, ticks 0, 3 and 6
// carry labels.
bool isLabelled(qsizetype tickIndex, int stride) { return tickIndex % std::max(1, stride) == 0; }

// Returns the marker's offset from the plot's left edge, or nothing when there is no plot or the
// marker falls outside the plot's width.
std::optional<double> visibleMarkerX(const ChronogramMarker &marker, const LiveChartLayout &layout) {
    if (!layout.plot) return std::nullopt;
    const auto x = layout.plot->plotPositionOfX(marker.timeSeconds);
    if (!x || *x < 0 || *x > layout.plot->plotRect().width()) return std::nullopt;
    return x;
}

} // namespace

// Example: a 60 s window with the newest point at 45 s gives 0–60 s; at 130 s it gives 70–130 s;
// with no points it gives 0–60 s.
ClosedRange liveXDomain(const QList<LiveChartPoint> &points, double windowSeconds) {
    const double newest = points.isEmpty() ? windowSeconds : points.last().time;
    const double upper = std::max(newest, windowSeconds);
    return {upper - windowSeconds, upper};
}

ClosedRange liveChartYDomain(const LiveChartInput &input) {
    return liveYDomain(input.metric, rrValues(input.points));
}

QList<ChronogramMarker> liveVisibleMarkers(const LiveChartInput &input) {
    const ClosedRange x = liveXDomain(input.points, input.windowSeconds);
    QList<ChronogramMarker> visible;
    for (const ChronogramMarker &m : input.markers)
        if (m.timeSeconds >= x.lower && m.timeSeconds <= x.upper) visible.push_back(m);
    return visible;
}

LiveChartLayout layoutLiveChart(QSizeF size, const LiveChartInput &input) {
    LiveChartLayout layout;
    layout.chartRect =
        QRectF(QPointF(0, 0), size)
            .adjusted(kLiveChartPaddingX, kLiveChartPaddingY, -kLiveChartPaddingX, -kLiveChartPaddingY);
    const ClosedRange y = liveChartYDomain(input);
    layout.yTicks = plot::niceTicks(y.lower, y.upper, kLiveChartDesiredYTicks);

    const QFontMetricsF fm(axisLabelFont());
    // Half a label above and below, so the labels at the ends stay inside the chart.
    const double half = std::ceil(fm.height() / 2);
    const double plotHeight = layout.chartRect.height() - 2 * half;
    // The tick step is read from the first two ticks; with fewer than two it is 0.
    const double step = layout.yTicks.size() >= 2 ? layout.yTicks[1] - layout.yTicks[0] : 0;
    // The stride is computed only when the plot has height and the y domain has width, otherwise
    // it keeps the layout's default. The tick spacing in pixels is step × plotHeight ÷ span: a 100
    // ms step over a 400 ms span on 200 px gives 50 px between ticks.
    if (plotHeight > 0 && y.upper > y.lower)
        layout.yLabelStride = plot::labelStride(layout.yTicks.size(), step * plotHeight / (y.upper - y.lower),
                                                fm.height(), kLabelMinGap, kLiveChartLabelledTickEvery);
    // Only labelled ticks are measured, so the plot's left edge follows the widest label actually
    // drawn.
    double labelWidth = 0;
    for (qsizetype i = 0; i < layout.yTicks.size(); ++i)
        if (isLabelled(i, layout.yLabelStride))
            labelWidth =
                std::max(labelWidth, fm.horizontalAdvance(axisLabel(input.metric, layout.yTicks[i])));
    const QRectF plotRect = layout.chartRect.adjusted(labelWidth + kLabelGap, half, 0, -half);
    // A chart too small for a plot leaves layout.plot empty; the marks then hold at most the
    // waiting text.
    if (plotRect.width() > 0 && plotRect.height() > 0)
        layout.plot = plot::PlotGeometry(plotRect, liveXDomain(input.points, input.windowSeconds), y);
    return layout;
}

std::optional<plot::AnnotationMark> liveMarkerFlag(const ChronogramMarker &marker,
                                                   const LiveChartLayout &layout, double emphasis) {
    const auto x = visibleMarkerX(marker, layout);
    if (!x) return std::nullopt;
    const QRectF &r = layout.plot->plotRect();
    const QString text =
        markerDisplayLabel(marker, formatChartTime(marker.timeSeconds), kMarkerLabelMaxLength);
    // The flag grows from scale 1.0 to 1.07 at full emphasis and sits kFlagAboveBottom above the
    // plot's bottom edge.
    return markerFlagMark(text, QPointF(r.left() + *x, r.bottom() - kFlagAboveBottom), 1.0 + 0.07 * emphasis);
}

QList<std::pair<QUuid, plot::AnnotationMark>>
liveMarkerFlags(const LiveChartInput &input, const LiveChartLayout &layout,
                const std::function<double(const QUuid &)> &emphasis) {
    QList<std::pair<QUuid, plot::AnnotationMark>> flags;
    if (!layout.plot) return flags;
    QList<plot::AnnotationMark> unplaced;
    QList<QUuid> ids;
    for (const ChronogramMarker &m : liveVisibleMarkers(input))
        if (auto flag = liveMarkerFlag(m, layout, emphasis ? emphasis(m.id) : 0)) {
            unplaced.push_back(std::move(*flag));
            ids.push_back(m.id);
        }
    // Close together on the rolling axis, flags stack rather than cover each other.
    const auto placed = arrangeMarkerFlags(unplaced, layout.plot->plotRect().top());
    for (qsizetype i = 0; i < placed.size(); ++i)
        if (placed[i]) flags.push_back({ids[i], *placed[i]});
    return flags;
}

plot::Marks buildLiveChartMarks(const LiveChartInput &input, const LiveChartViewState &state,
                                const LiveChartLayout &layout, const MarkerEmphasis &emphasis) {
    plot::Marks marks;
    // A supplied emphasis function is clamped to 0–1; without one, only the hovered marker is
    // emphasised, fully.
    const auto emphasisOf = [&](const QUuid &id) {
        if (emphasis) return std::clamp(emphasis(id), 0.0, 1.0);
        return state.hoveredMarkerID == id ? 1.0 : 0.0;
    };

    if (layout.plot) {
        const plot::PlotGeometry &g = *layout.plot;
        const QRectF &r = g.plotRect();
        const QColor gray = chartstyle::gray();
        for (qsizetype i = 0; i < layout.yTicks.size(); ++i) {
            const double v = layout.yTicks[i];
            const double y = g.pixelY(v);
            const QLineF line(r.left(), y, r.right(), y);
            // Unlabelled ticks draw faint dashed minor lines and no label.
            if (!isLabelled(i, layout.yLabelStride)) {
                marks.push_back(plot::RuleMark{
                    QStringLiteral("grid-minor"), line, {withOpacity(gray, 0.25), 0.5, {2, 3}}});
                continue;
            }
            marks.push_back(plot::RuleMark{QStringLiteral("grid-major"), line, {withOpacity(gray, 0.6), 1}});
            // A non-finite tick keeps its grid line but gets no label.
            if (std::isfinite(v))
                marks.push_back(plot::TextMark{
                    QStringLiteral("y-label"), axisLabel(input.metric, v), QPointF(r.left() - kLabelGap, y),
                    Qt::AlignRight | Qt::AlignVCenter, axisLabelFont(), chartstyle::primaryLabel()});
        }

        // line and centers hold the same pixels: one feeds the connecting line, the other the
        // dots.
        QPolygonF line;
        QList<QPointF> centers;
        line.reserve(input.points.size());
        for (const LiveChartPoint &p : input.points) {
            const QPointF pixel = g.toPixel(p.time, valueFromRRMs(input.metric, p.valueMs));
            line.push_back(pixel);
            centers.push_back(pixel);
        }
        const QColor series = chartstyle::accent();
        marks.push_back(plot::LineMark{QStringLiteral("series"), {line}, {series, kSeriesLineWidth}});
        marks.push_back(plot::PointMark{QStringLiteral("points"), centers, kPointArea, series});

        const QList<ChronogramMarker> visible = liveVisibleMarkers(input);
        for (const ChronogramMarker &m : visible) {
            const auto x = visibleMarkerX(m, layout);
            if (!x) continue;
            // The rule widens from 1.2 at no emphasis to 2.2 at full; an emphasis of 0.5 gives
            // 1.7.
            const MarkerRuleLine rule{1.2 + (2.2 - 1.2) * emphasisOf(m.id), r.height()};
            for (plot::Mark &mark : markerRuleLineMarks(rule, QPointF(r.left() + *x, r.center().y())))
                marks.push_back(std::move(mark));
        }
        for (const auto &placed : liveMarkerFlags(input, layout, emphasisOf))
            marks.push_back(placed.second);
    }

    // Drawn whenever there are no points, with or without a plot.
    if (input.points.isEmpty())
        marks.push_back(plot::TextMark{QStringLiteral("waiting"), localizedText("Waiting for data…"),
                                       layout.chartRect.center(), Qt::AlignCenter,
                                       textFont(TextStyle::caption), chartstyle::secondaryLabel()});
    return marks;
}

std::optional<ChronogramMarker> LiveChartInteraction::markerUnder(QPointF p, double tolerancePoints) const {
    return markerUnderPointer(liveVisibleMarkers(input_), p, layout_.plot, tolerancePoints);
}

bool LiveChartInteraction::isRepeatedMarkerTap(QPointF p, Time now) const {
    if (!state_.lastMarkerTap) return false;
    const auto &[when, where] = *state_.lastMarkerTap;
    // The tolerance is a box, compared on each axis separately, not a radius.
    return now - when < repeatTapInterval && std::abs(where.x() - p.x()) < repeatTapPoints &&
           std::abs(where.y() - p.y()) < repeatTapPoints;
}

ChartCursor LiveChartInteraction::hover(QPointF p) {
    state_.lastHoverLocation = p;
    const auto marker = markerUnder(p, hoverTolerance);
    state_.hoveredMarkerID = marker ? std::optional<QUuid>(marker->id) : std::nullopt;
    if (marker) return ChartCursor::pointingHand;
    if (layout_.plot && layout_.plot->contains(p)) return ChartCursor::crosshair;
    return ChartCursor::arrow;
}

ChartCursor LiveChartInteraction::hoverEnded() {
    state_.hoveredMarkerID.reset();
    return ChartCursor::arrow;
}

void LiveChartInteraction::click(QPointF p, Time now) {
    // Clicks do nothing while an editor or a delete confirmation is open.
    if (state_.markerBeingEdited || state_.markerPendingDeletion) return;
    // Inside the plot, with a time under the pointer and a window of positive width.
    if (!pointerTime(p, layout_.plot) || input_.points.isEmpty()) return;
    if (markerUnder(p, hoverTolerance)) return;
    auto t = timeAtX(p.x(), layout_.plot);
    if (!t) return;
    // The second click of a quick double click on empty space would otherwise add a second marker.
    if (isRepeatedMarkerTap(p, now)) return;
    // A click right of the newest beat places the marker on that beat.
    const double time = std::min(*t, input_.points.last().time);
    // Recorded before the request so a double click at the same spot is recognised as a repeat.
    state_.lastMarkerTap = std::make_pair(now, p);
    if (requests_.addMarker) requests_.addMarker(time);
}

void LiveChartInteraction::doubleClick(QPointF p, Time now) {
    // The clicks of a quick double click on empty space added a marker; it must not open its editor.
    if (isRepeatedMarkerTap(p, now)) return;
    // Only sets the marker being edited in the view state; a double click on empty space changes
    // nothing.
    if (const auto marker = markerUnder(p, hoverTolerance)) state_.markerBeingEdited = *marker;
}

QList<LiveContextMenuItem> LiveChartInteraction::contextMenuItems() const {
    // The menu is built from the last hover location, not the menu event's point, with the wider
    // context-menu tolerance; before any hover it is empty.
    if (!state_.lastHoverLocation) return {};
    const auto marker = markerUnder(*state_.lastHoverLocation, contextMenuTolerance);
    if (!marker) return {};
    return {
        {LiveContextMenuItem::Action::editMarker,
         localizedSystemImageLabel(QT_TRANSLATE_NOOP("Rythmora", "Edit Marker"), "pencil"), false, *marker},
        {LiveContextMenuItem::Action::deleteMarker,
         localizedSystemImageLabel(QT_TRANSLATE_NOOP("Rythmora", "Delete Marker"), "trash"), true, *marker}};
}

void LiveChartInteraction::editMarker(const ChronogramMarker &marker) { state_.markerBeingEdited = marker; }

void LiveChartInteraction::requestDeletion(const ChronogramMarker &marker) {
    state_.markerPendingDeletion = marker;
}

// Also closes any open editor before asking for removal; with nothing pending it does nothing.
void LiveChartInteraction::confirmDeletion() {
    if (!state_.markerPendingDeletion) return;
    const QUuid id = state_.markerPendingDeletion->id;
    state_.markerPendingDeletion.reset();
    state_.markerBeingEdited.reset();
    if (requests_.removeMarker) requests_.removeMarker(id);
}

void LiveChartInteraction::cancelDeletion() { state_.markerPendingDeletion.reset(); }

void LiveChartInteraction::editorClosed(const QUuid &id) {
    // A close for a different marker leaves the current editor open.
    if (state_.markerBeingEdited && state_.markerBeingEdited->id == id) state_.markerBeingEdited.reset();
}

void LiveChartInteraction::saveEdit(const QUuid &id, const QString &label) {
    // Saving does not clear the edited marker; editorClosed does that.
    if (requests_.updateMarker) requests_.updateMarker(id, label);
}

} // namespace rythmora
