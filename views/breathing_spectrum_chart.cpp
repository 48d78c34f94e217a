/*
 * Builds the breathing spectrum chart as an ordered list of plot marks over a frame scaled from 0
 * to the largest breathing PSD. Marks draw in list order, so the shaded LF band lies under the
 * filled curve, and the curve lies under the peak rule, point and label. A clip mark with the plot
 * rectangle opens the data marks. Clip marks without a rectangle close the clip, which lets the
 * peak label rise into the top inset.
 */
#include "views/breathing_spectrum_chart.h"

#include "ui/system_colors.h"
#include "views/breathing_spectrum_model.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

BreathingSpectrumChart breathingSpectrumChart(const QRectF &bounds, const ClinicalAnalysisReport &report) {
    BreathingSpectrumChart chart;
    const std::optional<RespirationCoherence> &coherence = report.respirationCoherence();
    // Without a coherence result the scale tops out at the floor, so the axes still span a nonzero
    // range.
    const double maximum = coherence ? breathingPsdMaximum(*coherence) : kBreathingPsdFloor;
    chart.frame = spectrumChartFrame(bounds, {0, maximum}, {kBreathingChartTopInset, 0});
    chart.marks = spectrumAxisMarks(chart.frame);
    if (!coherence) return chart;

    const plot::PlotGeometry &g = chart.frame.geometry;
    const QRectF plot = g.plotRect();
    const QColor indigo = systemColor(SystemColor::indigo);
    plot::Marks &marks = chart.marks;
    marks.push_back(plot::ClipMark{plot});

    // The report's own LF band, which moves with its cutoffs.
    const FrequencyBandCutoffs &cutoffs = report.bandCutoffs();
    // Skipped when either cutoff is not finite. Taking min and max of the two pixels keeps the
    // rectangle valid even if the cutoffs come reversed.
    if (std::isfinite(cutoffs.vlfLfCutoff) && std::isfinite(cutoffs.lfHfCutoff)) {
        const double left = g.pixelX(cutoffs.vlfLfCutoff);
        const double right = g.pixelX(cutoffs.lfHfCutoff);
        marks.push_back(plot::RectMark{
            QStringLiteral("breathing.lfBand"),
            QRectF(QPointF(std::min(left, right), plot.top()), QPointF(std::max(left, right), plot.bottom())),
            withOpacity(indigo, 0.1), std::nullopt, 0});
    }

    QPolygonF curve;
    for (const SpectralPoint &p : breathingChartPoints(*coherence))
        curve << g.toPixel(p.freq, p.psd);
    // The area fills down to the pixel of PSD zero, the bottom of the y scale.
    marks.push_back(
        plot::AreaMark{QStringLiteral("breathing.area"), curve, g.pixelY(0), withOpacity(indigo, 0.25)});
    marks.push_back(
        plot::LineMark{QStringLiteral("breathing.line"), {curve}, plot::StrokeStyle(indigo, 1.8)});

    if (const std::optional<BreathingPeak> peak = breathingSpectrumPeak(report)) {
        const double x = g.pixelX(peak->frequencyHz);
        marks.push_back(plot::RuleMark{QStringLiteral("breathing.peak.rule"),
                                       QLineF(x, plot.top(), x, plot.bottom()),
                                       plot::StrokeStyle(withOpacity(indigo, 0.85), 1.6, {4, 3})});
        constexpr double pointArea = 50;
        // Without a finite peak power no point is drawn, and the label hangs from the plot top at
        // the rule. Otherwise it sits one point radius above the point, clear of the dot.
        QPointF labelAnchor(x, plot.top());
        if (std::isfinite(peak->power)) {
            const QPointF point = g.toPixel(peak->frequencyHz, peak->power);
            marks.push_back(
                plot::PointMark{QStringLiteral("breathing.peak.point"), {point}, pointArea, indigo});
            labelAnchor = QPointF(x, point.y() - plot::pointRadius(pointArea));
        }
        // Clipping ends before the label so it may stand above the plot, in the top inset.
        marks.push_back(plot::ClipMark{std::nullopt});
        plot::AnnotationMark label;
        label.role = QStringLiteral("breathing.peak.label");
        label.anchor = labelAnchor;
        label.position = plot::AnnotationPosition::top;
        label.spacing = 6;
        label.box = respirationRateLabelBox(peak->frequencyHz, peak->rateCpm(), peak->isSlowBreathingBias);
        // Within the plot's width: beside it stand the value labels.
        label.keepInside = QRectF(plot.left(), bounds.top(), plot.width(), plot.bottom() - bounds.top());
        label.fitVertically = true;
        marks.push_back(label);
    }
    // Closes the clip on the path without a peak too; after a peak it repeats the earlier close.
    marks.push_back(plot::ClipMark{std::nullopt});
    return chart;
}

} // namespace rythmora
