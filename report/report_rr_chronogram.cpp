/*
 * Builds the R-R chronogram of the report page as plot marks inside a given slot. layout splits
 * the slot into a title line, a legend line and the chart. It takes the time domain from the
 * beats, the artifact segments' beats and the markers, and the value domain from the report, then
 * builds a chart frame with ticks. marks emits the title and legend, and when a frame exists the
 * grid, axis labels and, inside a plot clip, the raw artifact traces, the corrected line, the
 * non-normal raw points and the marker rules. It finally lifts the clip and adds a flag per finite
 * marker above the plot.
 */
#include "report/report_rr_chronogram.h"

#include "charts/chart_style.h"
#include "charts/plot_decimation.h"
#include "report/report_style.h"
#include "report/report_text_fit.h"
#include "ui/formatting.h"
#include "ui/readout_texts.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rythmora {

namespace {

constexpr double kStackSpacing = 4;
constexpr double kLegendItemSpacing = 12;
constexpr double kLegendSwatchSpacing = 3;
constexpr double kLegendSwatch = 5;
constexpr double kFlagSpacing = 1; // between a rule's top end and its flag
constexpr double kLineWidth = 1;
constexpr double kArtifactPointArea = 24;
constexpr double kRuleWidth = 0.8;
// A quarter of a point: finer than a printer shows, so a day-long record keeps its look while the
// PDF holds a few thousand points per line instead of a hundred thousand.
constexpr double kDecimationColumn = 0.25;
// The time domain used when no beat or marker has a finite time.
constexpr ClosedRange kEmptyTimeDomain{0, 60};
// The value domain used when the report's y domain has a non-finite bound.
constexpr ClosedRange kFallbackValueDomain{400, 1400};

QFont titleFont() { return reportFont(textFont(TextStyle::caption, QFont::DemiBold)); }
QFont legendFont() { return reportSystemFont(7); }
QFont flagSymbolFont() { return reportSystemFont(5, QFont::DemiBold); }
QFont flagTextFont() { return reportSystemFont(6, QFont::DemiBold); }

// Opacities set the layering: the corrected line and the artifact points at 0.85, the raw traces
// faint at 0.25.
QColor correctedColour() { return withOpacity(chartstyle::blue(), 0.85); }
QColor traceColour() { return withOpacity(chartstyle::orange(), 0.25); }
QColor artifactPointColour() { return withOpacity(chartstyle::orange(), 0.85); }

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Consecutive finite points as runs; a point that is no number breaks the line.
QList<QPolygonF> runsOf(const QList<QPointF> &points) {
    // Each run is decimated on its own, so the gap left by a non-finite point survives; e.g. p0,
    // p1, NaN, p2 give the runs {p0, p1} and {p2}.
    QList<QPolygonF> runs;
    QPolygonF run;
    for (const QPointF &p : points) {
        if (finite(p.x(), p.y())) {
            run.push_back(p);
            continue;
        }
        if (!run.isEmpty()) runs.push_back(plot::decimatePolyline(run, kDecimationColumn));
        run.clear();
    }
    if (!run.isEmpty()) runs.push_back(plot::decimatePolyline(run, kDecimationColumn));
    return runs;
}

ClosedRange valueDomain(const ClinicalAnalysisReport &report) {
    // Reversed bounds are swapped, and a zero-height domain such as 800..800 becomes 750..850 so
    // the axis keeps some height.
    ClosedRange y = report.yAxisDomain();
    if (!std::isfinite(y.lower) || !std::isfinite(y.upper)) return kFallbackValueDomain;
    if (y.lower > y.upper) std::swap(y.lower, y.upper);
    if (y.lower == y.upper) return {y.lower - 50, y.upper + 50};
    return y;
}

// A single capsule-shaped line holding a flag symbol and the title in red, on a white fill at 90%
// opacity.
plot::AnnotationBox flagBox(const QString &title) {
    const QColor red = reportMarkerRed();
    plot::AnnotationLine line;
    line.spacing = 2;
    line.runs = {plot::AnnotationRun::makeSymbol(QStringLiteral("flag.fill"), flagSymbolFont(), red),
                 plot::AnnotationRun::makeText(title, flagTextFont(), red)};
    plot::AnnotationBox box;
    box.lines = {line};
    box.padding = QMarginsF(3, 1, 3, 1);
    box.shape = plot::BoxShape::capsule;
    box.fills = {withOpacity(QColor(Qt::white), 0.9)};
    return box;
}

// The height a flag takes above the plot, its spacing included.
double flagReserve() {
    // Measured with a sample title, since only the box's height is used here.
    plot::AnnotationMark probe;
    probe.box = flagBox(QStringLiteral("00:00"));
    return plot::annotationFrame(probe).height() + kFlagSpacing;
}

} // namespace

// Built once on first use; every caller gets a reference to the same colour.
const QColor &reportMarkerRed() {
    static const QColor colour = QColor::fromRgbF(0.72f, 0.1f, 0.1f);
    return colour;
}

QString rrAxisValueText(double valueMs) { return formatKey("%lld ms", valueMs); }

QString markerFlagTitle(const ChronogramMarker &marker) {
    return marker.label.isEmpty() ? markerTimeText(marker.timeSeconds) : marker.label;
}

// The filtered entry's swatch uses 0.45 opacity; the markers entry is added only when there are
// markers.
QList<ReportPDFRRChronogram::LegendItem> ReportPDFRRChronogram::legendItems() const {
    QList<LegendItem> items{
        {correctedColour(), localizedText("Normal / corrected rhythm")},
        {withOpacity(chartstyle::orange(), 0.45), localizedText("Filtered points & traces (dimmed)")}};
    if (!markers.isEmpty()) items.push_back({withOpacity(reportMarkerRed(), 0.85), localizedText("Markers")});
    return items;
}

// Spans every finite time among the beats, the artifact segments' beats and the markers. With
// none, lower stays +∞ above upper −∞ and the 0–60 s fallback is used; otherwise the span goes
// through niceDomain.
ClosedRange ReportPDFRRChronogram::xDomain() const {
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    const auto take = [&](double t) {
        if (!std::isfinite(t)) return;
        lower = std::min(lower, t);
        upper = std::max(upper, t);
    };
    for (const ProcessedBeat &beat : report.beats())
        take(beat.timeSeconds);
    for (const RawArtifactSegment &segment : report.rawArtifactSegments())
        for (const ProcessedBeat &beat : segment.beats)
            take(beat.timeSeconds);
    for (const ChronogramMarker &marker : markers)
        take(marker.timeSeconds);
    if (lower > upper) return kEmptyTimeDomain;
    return niceDomain({lower, upper}, desiredTimeTicks, 1.0);
}

// Title and legend take fixed heights from their fonts, 4 pt apart; the chart gets what remains of
// the slot, clamped at zero.
ReportPDFRRChronogram::Layout ReportPDFRRChronogram::layout(const QRectF &slot) const {
    Layout out;
    const double titleHeight = reportLineHeight(titleFont());
    const double legendHeight = std::max(kLegendSwatch, reportLineHeight(legendFont()));
    out.title = QRectF(slot.left(), slot.top(), slot.width(), titleHeight);
    out.legend = QRectF(slot.left(), out.title.bottom() + kStackSpacing, slot.width(), legendHeight);
    const double chartTop = out.legend.bottom() + kStackSpacing;
    out.chart = QRectF(slot.left(), chartTop, slot.width(), std::max(0.0, slot.bottom() - chartTop));

    const ClosedRange x = xDomain();
    const ClosedRange y = valueDomain(report);
    // Whole seconds only: the labels show whole seconds.
    QList<ReportAxisTick> xTicks, yTicks;
    for (double t : reportTickValues(x, desiredTimeTicks, 1.0))
        xTicks.push_back({t, markerTimeText(t)});
    // With markers, room for a flag is reserved above the plot, and the y ticks are chosen for the
    // plot height left below that room.
    const double topReserve = markers.isEmpty() ? 0 : flagReserve();
    for (double v : reportValueTicks(y, desiredValueTicks, reportPlotHeight(out.chart, topReserve)))
        yTicks.push_back({v, rrAxisValueText(v)});
    // The frame is optional; when reportChartFrame gives none, marks stops after the title and
    // legend.
    out.frame = reportChartFrame(out.chart, x, y, xTicks, yTicks, topReserve);
    return out;
}

// Anchored at the marker's x on the plot's top edge and placed above it. It may shift sideways to
// stay within the plot's width, but not vertically, so it stands above the plot.
plot::AnnotationMark ReportPDFRRChronogram::flagMark(const ChronogramMarker &marker,
                                                     const ReportChartFrame &frame) const {
    const QRectF &r = frame.plot.plotRect();
    plot::AnnotationMark flag;
    flag.role = QStringLiteral("marker-flag");
    flag.anchor = QPointF(frame.plot.pixelX(marker.timeSeconds), r.top());
    flag.position = plot::AnnotationPosition::top;
    flag.spacing = kFlagSpacing;
    flag.box = flagBox(markerFlagTitle(marker));
    flag.keepInside = r;
    flag.fitHorizontally = true;
    flag.fitVertically = false;
    return flag;
}

plot::Marks ReportPDFRRChronogram::marks(const QRectF &slot) const {
    const Layout l = layout(slot);
    plot::Marks marks;
    marks.push_back(plot::TextMark{QStringLiteral("title"), localizedText("R-R Intervals (corrected NN)"),
                                   l.title.topLeft(), Qt::AlignLeft | Qt::AlignTop, titleFont(),
                                   reportSecondaryGrey()});

    // Legend items run left to right: swatch, 3 pt, text, then 12 pt before the next item, with no
    // wrapping at the slot's right edge.
    double x = l.legend.left();
    const double legendMiddle = l.legend.center().y();
    for (const LegendItem &item : legendItems()) {
        marks.push_back(
            plot::RectMark{QStringLiteral("legend-swatch"),
                           QRectF(x, legendMiddle - kLegendSwatch / 2, kLegendSwatch, kLegendSwatch),
                           item.colour, std::nullopt, kLegendSwatch / 2});
        x += kLegendSwatch + kLegendSwatchSpacing;
        marks.push_back(plot::TextMark{QStringLiteral("legend-text"), item.text, QPointF(x, legendMiddle),
                                       Qt::AlignLeft | Qt::AlignVCenter, legendFont(),
                                       reportSecondaryGrey()});
        x += reportTextWidth(item.text, legendFont()) + kLegendItemSpacing;
    }

    if (!l.frame) return marks;
    const ReportChartFrame &frame = *l.frame;
    const plot::PlotGeometry &g = frame.plot;
    const QRectF &r = g.plotRect();
    appendGridMarks(marks, frame);
    appendAxisLabelMarks(marks, frame);

    // Marks from here up to the next ClipMark are clipped to the plot rectangle.
    marks.push_back(plot::ClipMark{r});
    // Raw artifact traces come first, so the corrected line is drawn over them; each segment gets
    // its own mark, named by its id.
    for (const RawArtifactSegment &segment : report.rawArtifactSegments()) {
        QList<QPointF> points;
        points.reserve(segment.beats.size());
        for (const ProcessedBeat &beat : segment.beats)
            points.push_back(g.toPixel(beat.timeSeconds, beat.rawRRMs));
        marks.push_back(plot::LineMark{QStringLiteral("artifact_") + QString::number(segment.id),
                                       runsOf(points),
                                       {traceColour(), kLineWidth}});
    }

    QList<QPointF> corrected;
    QList<QPointF> artifacts;
    corrected.reserve(report.beats().size());
    for (const ProcessedBeat &beat : report.beats()) {
        // Corrected values go in as they are; a non-finite one breaks the line in runsOf.
        corrected.push_back(g.toPixel(beat.timeSeconds, beat.correctedRRMs));
        // Non-normal beats also get a point at their raw value, but only when both time and raw
        // value are finite.
        if (beat.classification != BeatClassification::normal && finite(beat.timeSeconds, beat.rawRRMs))
            artifacts.push_back(g.toPixel(beat.timeSeconds, beat.rawRRMs));
    }
    marks.push_back(
        plot::LineMark{QStringLiteral("corrected"), runsOf(corrected), {correctedColour(), kLineWidth}});
    if (!artifacts.isEmpty())
        marks.push_back(plot::PointMark{QStringLiteral("artifact-points"),
                                        plot::thinPoints(artifacts, kDecimationColumn), kArtifactPointArea,
                                        artifactPointColour()});

    // One dashed red rule per finite marker, running from the top of the plot to its bottom.
    const plot::StrokeStyle rule{withOpacity(reportMarkerRed(), 0.85), kRuleWidth, {3, 2}};
    for (const ChronogramMarker &marker : markers) {
        if (!std::isfinite(marker.timeSeconds)) continue;
        const double px = g.pixelX(marker.timeSeconds);
        marks.push_back(
            plot::RuleMark{QStringLiteral("marker-rule"), QLineF(px, r.top(), px, r.bottom()), rule});
    }
    // The flags stand above the plot, outside its clip.
    marks.push_back(plot::ClipMark{std::nullopt});
    // Flags come after the rules and after the clip is lifted, so they draw on top and are not cut
    // at the plot's top edge.
    for (const ChronogramMarker &marker : markers)
        if (std::isfinite(marker.timeSeconds)) marks.push_back(flagMark(marker, frame));
    return marks;
}

} // namespace rythmora
