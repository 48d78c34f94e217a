/*
 * Builds the power-spectrum chart's marks for a page slot. layout() stacks one title line over the
 * chart area. It then builds the axis frame from the fixed frequency ticks and a PSD domain taken
 * from the plotted values, and marks() draws from that layout. The title always comes first. When
 * there is a frame, the grid and axis labels follow, then, inside a clip to the plot rectangle,
 * each band's area with its outline, the LF and HF peak dots and the dashed cutoff rules, and
 * finally the clip is reset. Without a frame only the title is returned.
 */
#include "report/report_spectrum_chart.h"

#include "charts/chart_style.h"
#include "report/report_style.h"
#include "report/report_text_fit.h"
#include "ui/formatting.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kStackSpacing = 4;
constexpr double kAreaOpacity = 0.35;
constexpr double kOutlineWidth = 1;
constexpr double kPeakArea = 30;
constexpr double kRuleWidth = 0.8;

QFont titleFont() { return reportFont(textFont(TextStyle::caption, QFont::DemiBold)); }

// Points whose frequency or PSD is not finite are skipped, so the polygon can have fewer vertices
// than the slice, and a slice with no valid point gives an empty outline.
QPolygonF pixelsOf(const QList<SpectralPoint> &points, const plot::PlotGeometry &g) {
    QPolygonF out;
    out.reserve(points.size());
    for (const SpectralPoint &p : points)
        if (std::isfinite(p.freq) && std::isfinite(p.psd)) out.push_back(g.toPixel(p.freq, p.psd));
    return out;
}

} // namespace

QString frequencyAxisValueText(double hz) { return fixedText(hz, 2); }

// 250 reads as a whole number, while 12.34 reads "12.3".
QString psdAxisValueText(double psd) { return psd >= 100 ? roundedText(psd) : fixedText(psd, 1); }

QList<double> ReportPDFSpectrumChart::frequencyTicks() { return {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}; }

// highest starts at 0, so negative PSD values never lower the top of the axis, and NaN or infinite
// values are ignored by take.
ClosedRange ReportPDFSpectrumChart::psdDomain() const {
    double highest = 0;
    const auto take = [&](double psd) {
        if (std::isfinite(psd)) highest = std::max(highest, psd);
    };
    for (const SpectralBandSlice &slice : report.spectralBands())
        for (const SpectralPoint &p : slice.points)
            take(p.psd);
    if (const auto lf = report.lfPeakPoint()) take(lf->psd);
    if (const auto hf = report.hfPeakPoint()) take(hf->psd);
    // With nothing positive the axis falls back to 0…1 so its span is never zero; otherwise
    // niceDomain grows the range from 0 to a whole tick.
    if (!(highest > 0)) return {0, 1};
    return niceDomain({0, highest}, desiredValueTicks);
}

ReportPDFSpectrumChart::Layout ReportPDFSpectrumChart::layout(const QRectF &slot) const {
    Layout out;
    out.title = QRectF(slot.left(), slot.top(), slot.width(), reportLineHeight(titleFont()));
    // The chart starts 4 points below the title and takes the rest of the slot, with its height
    // clamped at zero when the slot is shorter than the title plus that spacing.
    const double chartTop = out.title.bottom() + kStackSpacing;
    out.chart = QRectF(slot.left(), chartTop, slot.width(), std::max(0.0, slot.bottom() - chartTop));
    const ClosedRange y = psdDomain();
    QList<ReportAxisTick> xTicks, yTicks;
    for (double f : frequencyTicks())
        xTicks.push_back({f, frequencyAxisValueText(f)});
    // Only the value ticks depend on the data and the plot height; the frequency ticks stay the
    // same at any size.
    for (double v : reportValueTicks(y, desiredValueTicks, reportPlotHeight(out.chart)))
        yTicks.push_back({v, psdAxisValueText(v)});
    // The x domain is always 0…maxFrequency, so any band point above 0.5 Hz lies outside the plot
    // rectangle and is cut by the clip below.
    out.frame = reportChartFrame(out.chart, {0, maxFrequency}, y, xTicks, yTicks);
    return out;
}

plot::Marks ReportPDFSpectrumChart::marks(const QRectF &slot) const {
    const Layout l = layout(slot);
    plot::Marks marks;
    marks.push_back(plot::TextMark{QStringLiteral("title"), localizedText("Power Spectral Density"),
                                   l.title.topLeft(), Qt::AlignLeft | Qt::AlignTop, titleFont(),
                                   reportSecondaryGrey()});
    if (!l.frame) return marks;
    const ReportChartFrame &frame = *l.frame;
    const plot::PlotGeometry &g = frame.plot;
    const QRectF &r = g.plotRect();
    appendGridMarks(marks, frame);
    appendAxisLabelMarks(marks, frame);

    // This clip is closed by the empty clip at the end, and everything pushed in between is
    // confined to the plot rectangle.
    marks.push_back(plot::ClipMark{r});
    // Each band filled from zero up to its own stretch of the curve, its outline on top.
    const double baseline = g.pixelY(0);
    for (const SpectralBandSlice &slice : report.spectralBands()) {
        const QColor colour = ClinicalTheme::Spectral::color(slice.name, bandColors);
        const QPolygonF outline = pixelsOf(slice.points, g);
        // The area is pushed before its line so that the opaque outline lies over the fill drawn
        // at 35% opacity, and the mark ids carry the slice id.
        marks.push_back(plot::AreaMark{QStringLiteral("band-area:") + slice.id, outline, baseline,
                                       withOpacity(colour, kAreaOpacity)});
        marks.push_back(
            plot::LineMark{QStringLiteral("band-line:") + slice.id, {outline}, {colour, kOutlineWidth}});
    }
    // A peak that is missing or has a non-finite coordinate gives no dot; the colour is looked up
    // by the band name "LF" or "HF", the same way the slices are coloured by their name.
    const auto peak = [&](const std::optional<SpectralPoint> &point, const char *band) {
        if (!point || !std::isfinite(point->freq) || !std::isfinite(point->psd)) return;
        marks.push_back(
            plot::PointMark{QStringLiteral("peak:") + QLatin1String(band),
                            {g.toPixel(point->freq, point->psd)},
                            kPeakArea,
                            ClinicalTheme::Spectral::color(QString::fromLatin1(band), bandColors)});
    };
    peak(report.lfPeakPoint(), "LF");
    peak(report.hfPeakPoint(), "HF");

    const FrequencyBandCutoffs &c = report.bandCutoffs();
    // Grey at 55% opacity, 0.8 pt wide, with a {3, 2} dash pattern.
    const plot::StrokeStyle rule{withOpacity(chartstyle::gray(), 0.55), kRuleWidth, {3, 2}};
    for (double cutoff : {c.vlfLfCutoff, c.lfHfCutoff, c.hfVhfCutoff}) {
        // A cutoff that is not finite gets no rule; each one that is finite spans the full height
        // of the plot rectangle.
        if (!std::isfinite(cutoff)) continue;
        const double x = g.pixelX(cutoff);
        marks.push_back(plot::RuleMark{QStringLiteral("cutoff"), QLineF(x, r.top(), x, r.bottom()), rule});
    }
    marks.push_back(plot::ClipMark{std::nullopt});
    return marks;
}

} // namespace rythmora
