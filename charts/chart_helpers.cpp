/*
 * Implements the marker and pointer helpers declared in the header. pointerTime turns a position
 * into a time and the seconds one point covers. markerUnderPointer multiplies a point tolerance by
 * that rate and hands it to nearestMarkerIndex. markerRuleDashes supplies the stretches that
 * markerRuleLineMarks turns into rectangles. Flags built by markerFlagMark are placed by
 * arrangeMarkerFlags, which keeps each flag's resting frame so later flags avoid it.
 */
#include "charts/chart_helpers.h"

#include "charts/chart_style.h"

#include "ui/formatting.h"
#include "ui/readout_texts.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace rythmora {

namespace {

// One dash and one gap make a 7-point period: a rule 10 high gets (0, 4) and (7, 10), the last
// dash cut at the bottom.
constexpr double kRuleDash = 4;
constexpr double kRuleGap = 3;

// Where each user-perceived character ends, so that an accent or an emoji is never cut in half.
QList<qsizetype> graphemeEnds(const QString &text) {
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Each boundary after the start is kept, so ends.size() is the count of graphemes and ends[k]
    // is the offset just past grapheme k; the loop stops when the finder reports no further
    // boundary.
    while (finder.toNextBoundary() > 0)
        ends.push_back(finder.position());
    return ends;
}

} // namespace

QString formatChartTime(double seconds) { return markerTimeText(seconds); }

QString markerDisplayLabel(const ChronogramMarker &marker, const QString &fallback, int maxLength) {
    QString text = marker.label.isEmpty() ? fallback : marker.label;
    const QList<qsizetype> ends = graphemeEnds(text);
    // Counting graphemes rather than code units keeps a label of 20 emoji uncut even though it
    // holds more than 20 code units.
    if (ends.size() <= maxLength) return text;
    // With maxLength 20 and a 25-grapheme label, the cut falls after grapheme 20 at ends[19]; a
    // maxLength of zero or below leaves only the ellipsis.
    const qsizetype cut = maxLength > 0 ? ends[maxLength - 1] : 0;
    return text.left(cut) + QChar(0x2026);
}

QString deleteMarkerAlertMessage(const ChronogramMarker &marker) {
    // An unlabelled marker is named by its time text, which can itself be cut.
    return markerDisplayLabel(marker, formatChartTime(marker.timeSeconds), kMarkerLabelMaxLength);
}

SystemImageLabel localizedSystemImageLabel(const char *titleKey, const QString &systemImage) {
    return {localizedText(titleKey), systemImage};
}

std::optional<double> timeAtX(double x, const std::optional<plot::PlotGeometry> &geometry) {
    if (!geometry) return std::nullopt;
    return geometry->xValueClamped(x);
}

std::optional<PointerTime> pointerTime(QPointF p, const std::optional<plot::PlotGeometry> &geometry) {
    if (!geometry || !geometry->contains(p)) return std::nullopt;
    const auto t = timeAtX(p.x(), geometry);
    const auto start = geometry->xValueAtPlotPosition(0);
    const auto end = geometry->xValueAtPlotPosition(geometry->plotRect().width());
    // A span that is not positive (or is NaN) would give a zero, negative or meaningless
    // seconds-per-point, so it yields none.
    if (!t || !start || !end || !(*end > *start)) return std::nullopt;
    // A plot 200 points wide spanning 0 to 600 s gives 3 s per point.
    return PointerTime{*t, (*end - *start) / geometry->plotRect().width()};
}

std::optional<qsizetype> nearestMarkerIndex(const QList<ChronogramMarker> &markers, double t,
                                            double tolerance) {
    std::optional<qsizetype> best;
    // Read only once best is set, so its starting value never decides anything.
    double bestDistance = 0;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const double d = std::abs(markers[i].timeSeconds - t);
        // Strictly nearer only: the earlier marker keeps a tie.
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // An empty list, or a NaN distance from a NaN t, also fails here and gives none.
    if (!best || !(bestDistance <= tolerance)) return std::nullopt;
    return best;
}

std::optional<ChronogramMarker> markerUnderPointer(const QList<ChronogramMarker> &markers, QPointF p,
                                                   const std::optional<plot::PlotGeometry> &geometry,
                                                   double tolerancePoints) {
    const auto at = pointerTime(p, geometry);
    if (!at) return std::nullopt;
    // A tolerance of 6 points at 3 s per point accepts markers within 18 s.
    const auto index = nearestMarkerIndex(markers, at->seconds, at->secondsPerPoint * tolerancePoints);
    if (!index) return std::nullopt;
    return markers[*index];
}

QList<std::pair<double, double>> markerRuleDashes(double height) {
    QList<std::pair<double, double>> dashes;
    // A height that is zero, negative, NaN or infinite gives no dashes; an infinite one would
    // otherwise never end the loop.
    if (!(height > 0) || !std::isfinite(height)) return dashes;
    for (double top = 0; top < height; top += kRuleDash + kRuleGap)
        dashes.push_back({top, std::min(top + kRuleDash, height)});
    return dashes;
}

plot::Marks markerRuleLineMarks(const MarkerRuleLine &rule, QPointF center) {
    plot::Marks marks;
    // A width that is zero, negative or NaN draws nothing.
    if (!(rule.lineWidth > 0)) return marks;
    // The rule is centred on the point both ways: its top lies half its height above it.
    const double top = center.y() - rule.height / 2;
    const double left = center.x() - rule.lineWidth / 2;
    for (const auto &[from, to] : markerRuleDashes(rule.height))
        marks.push_back(plot::RectMark{QStringLiteral("marker-rule"),
                                       QRectF(left, top + from, rule.lineWidth, to - from),
                                       withOpacity(chartstyle::red(), 0.8), std::nullopt, 0});
    return marks;
}

plot::AnnotationMark markerFlagMark(const QString &text, QPointF center, double scale) {
    const QColor red = chartstyle::red();
    plot::AnnotationLine line;
    line.spacing = 3;
    line.runs = {
        plot::AnnotationRun::makeSymbol(QStringLiteral("flag.fill"), systemFont(8, QFont::DemiBold), red),
        plot::AnnotationRun::makeText(text, systemFont(9, QFont::Medium), red)};
    plot::AnnotationMark mark;
    mark.role = QStringLiteral("marker-flag");
    mark.anchor = center;
    mark.position = plot::AnnotationPosition::center;
    mark.box.lines = {line};
    mark.box.padding = QMarginsF(5, 2, 5, 2);
    mark.box.shape = plot::BoxShape::capsule;
    mark.box.fills = {windowBackground(), withOpacity(red, 0.12)};
    mark.box.border = plot::StrokeStyle{withOpacity(red, 0.45), 0.8};
    mark.scale = scale;
    return mark;
}

namespace {

constexpr double kFlagGap = 2;   // between flags side by side or stacked
// Bounds the row search, so a ceiling far above the flags cannot make the loop run without end.
constexpr int kMaxFlagRows = 64; // more rows than any chart is tall

// Drops hover scale and drag offset, so frames and rows are worked out at the flag's resting size
// and place.
plot::AnnotationMark atRest(plot::AnnotationMark flag) {
    flag.scale = 1;
    flag.offset = QPointF();
    return flag;
}

// The shortened form keeps every run but the text, leaving the flag symbol.
plot::AnnotationMark symbolOnly(plot::AnnotationMark flag) {
    for (plot::AnnotationLine &line : flag.box.lines)
        line.runs.removeIf(
            [](const plot::AnnotationRun &run) { return run.kind == plot::AnnotationRun::Kind::text; });
    return flag;
}

} // namespace

QList<std::optional<plot::AnnotationMark>> arrangeMarkerFlags(const QList<plot::AnnotationMark> &flags,
                                                              double ceiling) {
    QList<qsizetype> order(flags.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps flags with the same x in the order given.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return flags[a].anchor.x() < flags[b].anchor.x(); });

    // Indexed by original position, so the result lines up with the input while placement runs
    // left to right.
    QList<std::optional<plot::AnnotationMark>> placed(flags.size());
    QList<QRectF> taken;
    const auto isFree = [&](const QRectF &frame) {
        // Padding by the gap keeps flags at least that far from every one already placed.
        const QRectF padded = frame.adjusted(-kFlagGap, -kFlagGap, kFlagGap, kFlagGap);
        return std::none_of(taken.begin(), taken.end(),
                            [&](const QRectF &r) { return r.intersects(padded); });
    };
    for (qsizetype i : order) {
        // The full flag is tried first; its symbol-only form only when the full one finds no free
        // row.
        for (const plot::AnnotationMark &candidate : {flags[i], symbolOnly(flags[i])}) {
            const QRectF rest = plot::annotationFrame(atRest(candidate));
            // A flag 14 points tall moves up by 16 per row, so row 2 lifts it 32 points.
            const double step = rest.height() + kFlagGap;
            std::optional<int> row;
            // The flag's own place first, then the rows above it that stay below the ceiling.
            for (int r = 0; r < kMaxFlagRows; ++r) {
                const QRectF frame = rest.translated(0, -r * step);
                // Row 0 is always tried; higher rows stop once their top rises above the ceiling,
                // or at once for a NaN ceiling.
                if (r > 0 && !(frame.top() >= ceiling)) break;
                if (isFree(frame)) {
                    row = r;
                    break;
                }
            }
            // With no free row the next candidate is tried; if neither fits, this flag's slot
            // stays empty.
            if (!row) continue;
            plot::AnnotationMark flag = candidate;
            // The row shift adds to any offset the flag already carries, so a dragged flag keeps
            // its own displacement.
            flag.offset.ry() -= *row * step;
            // The resting frame is recorded, not the scaled or offset one, so later flags avoid
            // the place this flag rests.
            taken.push_back(rest.translated(0, -*row * step));
            placed[i] = flag;
            break;
        }
    }
    return placed;
}

} // namespace rythmora
