// What the live chart and the full-record chronogram share: the dashed marker rule, marker labels
// shortened for flags and the delete message, the minutes-and-seconds text of a chart time, the
// time under a pointer position, the marker under the pointer and the menu labels with a symbol.
#pragma once

#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "model/chronogram_marker.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

namespace rythmora {

// Markers shown on a flag and in the delete message are cut to this many characters.
inline constexpr int kMarkerLabelMaxLength = 20;

// Seconds truncated toward zero, "%02d:%02d" of minutes (not capped) and seconds: the marker time
// text of every view. "—" for a value that is not finite or beyond the 64-bit range.
QString formatChartTime(double seconds);

// The marker's label, or the fallback when the label has no character at all; longer than
// maxLength user-perceived characters, its first maxLength characters and "…".
QString markerDisplayLabel(const ChronogramMarker &marker, const QString &fallback, int maxLength);

// The label, or the time when unlabelled, cut to 20 characters; not translated.
QString deleteMarkerAlertMessage(const ChronogramMarker &marker);

// A menu entry's translated title and the name of its symbol.
struct SystemImageLabel {
    QString title;
    QString systemImage;

    friend bool operator==(const SystemImageLabel &, const SystemImageLabel &) = default;
};
SystemImageLabel localizedSystemImageLabel(const char *titleKey, const QString &systemImage);

// The time under an x position of the chart area, the position brought into the plot first; none
// before the chart has a plot.
std::optional<double> timeAtX(double x, const std::optional<plot::PlotGeometry> &geometry);

// The time under a pointer inside the plot with the seconds one point of width covers there; none
// outside the plot, without a plot, or when the plot's time span is not positive.
struct PointerTime {
    double seconds = 0;
    double secondsPerPoint = 0;
};
std::optional<PointerTime> pointerTime(QPointF p, const std::optional<plot::PlotGeometry> &geometry);

// The index of the marker nearest in time to t when it lies within the tolerance (in seconds,
// bound included); on equal distances the earlier marker wins.
std::optional<qsizetype> nearestMarkerIndex(const QList<ChronogramMarker> &markers, double t,
                                            double tolerance);

// The marker under a pointer with a tolerance in points, by the two functions above.
std::optional<ChronogramMarker> markerUnderPointer(const QList<ChronogramMarker> &markers, QPointF p,
                                                   const std::optional<plot::PlotGeometry> &geometry,
                                                   double tolerancePoints);

// A dashed red vertical line drawn at a marker: 4-point dashes and 3-point gaps from the top.
struct MarkerRuleLine {
    double lineWidth = 1.2;
    double height = 0;
};
// The painted stretches (top, bottom) of a rule of this height, measured from its top.
QList<std::pair<double, double>> markerRuleDashes(double height);
// The rule centred on a point, as rectangles.
plot::Marks markerRuleLineMarks(const MarkerRuleLine &rule, QPointF center);

// A marker's flag: the flag symbol and its text in red on a small capsule, centred on a point.
plot::AnnotationMark markerFlagMark(const QString &text, QPointF center, double scale = 1.0);

// Flags that would cover one another on a narrow chart. Taken from left to right, each flag goes up
// by whole rows until it covers none placed before it, as long as it stays below `ceiling`; where
// no row is free it is shortened to its symbol, and where not even that fits it is left out (its
// rule still shows the marker). Rows are worked out at the flags' resting size, so a hovered or
// dragged flag does not move the others. Returns each flag, in the order given, or none.
QList<std::optional<plot::AnnotationMark>> arrangeMarkerFlags(const QList<plot::AnnotationMark> &flags,
                                                              double ceiling);

} // namespace rythmora
