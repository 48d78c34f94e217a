#include "report/report_chart_frame.h"

#include "charts/plot_ticks.h"
#include "report/report_style.h"
#include "report/report_text_fit.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {

constexpr double kYLabelGap = 3; // between a value label and the plot
constexpr double kGridWidth = 0.5;
constexpr double kYLabelMinGap = 1; // between neighbouring value labels

bool inside(double value, ClosedRange domain) {
    const double slack = 1e-9 * std::max(1.0, std::abs(domain.upper - domain.lower));
    return value >= domain.lower - slack && value <= domain.upper + slack;
}

// Between the plot and the labels below it: the bottom y label reaches half a line below the plot,
// and the first x label must not run into it.
double xLabelGap(double lineHeight) { return lineHeight / 2 + 0.5; }

} // namespace

QFont reportAxisFont() { return reportSystemFont(6); }

double reportPlotHeight(const QRectF &chart, double topReserve) {
    const double lineHeight = reportLineHeight(reportAxisFont());
    return chart.height() - std::max(lineHeight / 2, topReserve) - (lineHeight + xLabelGap(lineHeight));
}

QList<double> reportValueTicks(ClosedRange domain, int desiredCount, double plotHeight) {
    return plot::valueAxisTicks(domain.lower, domain.upper, plotHeight, reportLineHeight(reportAxisFont()),
                                kYLabelMinGap, desiredCount);
}

std::optional<ReportChartFrame> reportChartFrame(const QRectF &chart, ClosedRange xDomain,
                                                 ClosedRange yDomain, QList<ReportAxisTick> xTicks,
                                                 QList<ReportAxisTick> yTicks, double topReserve) {
    const QFont font = reportAxisFont();
    const double lineHeight = reportLineHeight(font);
    double labelWidth = 0;
    for (const ReportAxisTick &tick : yTicks)
        labelWidth = std::max(labelWidth, reportTextWidth(tick.label, font));
    const double top = std::max(lineHeight / 2, topReserve);
    const QRectF plotRect =
        chart.adjusted(labelWidth + kYLabelGap, top, 0, -(lineHeight + xLabelGap(lineHeight)));
    if (!(plotRect.width() > 0) || !(plotRect.height() > 0)) return std::nullopt;
    ReportChartFrame frame;
    frame.chart = chart;
    frame.plot = plot::PlotGeometry(plotRect, xDomain, yDomain);
    frame.xTicks = std::move(xTicks);
    frame.yTicks = std::move(yTicks);
    return frame;
}

void appendGridMarks(plot::Marks &marks, const ReportChartFrame &frame) {
    const QRectF &r = frame.plot.plotRect();
    const plot::StrokeStyle grid{reportRuleGrey(), kGridWidth};
    for (const ReportAxisTick &tick : frame.yTicks) {
        if (!inside(tick.value, frame.plot.y().domain())) continue;
        const double y = frame.plot.pixelY(tick.value);
        marks.push_back(plot::RuleMark{QStringLiteral("grid-y"), QLineF(r.left(), y, r.right(), y), grid});
    }
    for (const ReportAxisTick &tick : frame.xTicks) {
        if (!inside(tick.value, frame.plot.x().domain())) continue;
        const double x = frame.plot.pixelX(tick.value);
        marks.push_back(plot::RuleMark{QStringLiteral("grid-x"), QLineF(x, r.top(), x, r.bottom()), grid});
    }
}

void appendAxisLabelMarks(plot::Marks &marks, const ReportChartFrame &frame) {
    const QRectF &r = frame.plot.plotRect();
    const QFont font = reportAxisFont();
    const QColor colour = reportSecondaryGrey();
    for (const ReportAxisTick &tick : frame.yTicks) {
        if (!inside(tick.value, frame.plot.y().domain()) || tick.label.isEmpty()) continue;
        marks.push_back(plot::TextMark{QStringLiteral("y-label"), tick.label,
                                       QPointF(r.left() - kYLabelGap, frame.plot.pixelY(tick.value)),
                                       Qt::AlignRight | Qt::AlignVCenter, font, colour});
    }
    for (const ReportAxisTick &tick : frame.xTicks) {
        if (!inside(tick.value, frame.plot.x().domain()) || tick.label.isEmpty()) continue;
        // Centred under its tick, but the first and last labels are moved in rather than cut.
        const double width = reportTextWidth(tick.label, font);
        const double centre =
            std::clamp(frame.plot.pixelX(tick.value), frame.chart.left() + width / 2,
                       std::max(frame.chart.left() + width / 2, frame.chart.right() - width / 2));
        marks.push_back(plot::TextMark{QStringLiteral("x-label"), tick.label,
                                       QPointF(centre, r.bottom() + xLabelGap(reportLineHeight(font))),
                                       Qt::AlignHCenter | Qt::AlignTop, font, colour});
    }
}

ClosedRange niceDomain(ClosedRange range, int desiredCount, double minimumStep) {
    if (!std::isfinite(range.lower) || !std::isfinite(range.upper)) return range;
    if (range.lower > range.upper) std::swap(range.lower, range.upper);
    double step = std::max(plot::niceTickStep(range.lower, range.upper, desiredCount), minimumStep);
    if (range.lower == range.upper) {
        const double widen = step > 0 ? step : std::max(1.0, std::abs(range.lower) * 0.1);
        return {range.lower - widen, range.upper + widen};
    }
    if (!(step > 0)) return range;
    // A bound a rounding error past a multiple of the step stays on it rather than adding a step.
    constexpr double slack = 1e-9;
    const ClosedRange nice{std::floor(range.lower / step + slack) * step,
                           std::ceil(range.upper / step - slack) * step};
    if (!std::isfinite(nice.lower) || !std::isfinite(nice.upper)) return range;
    return nice;
}

QList<double> reportTickValues(ClosedRange domain, int desiredCount, double minimumStep) {
    const double step = plot::niceTickStep(domain.lower, domain.upper, desiredCount);
    if (step >= minimumStep || !(minimumStep > 0))
        return plot::niceTicks(domain.lower, domain.upper, desiredCount);
    // A coarser step than the nice one: as many ticks as that step gives.
    const double span = std::abs(domain.upper - domain.lower);
    const int count = static_cast<int>(std::clamp(std::floor(span / minimumStep), 1.0, 1000.0));
    return plot::niceTicks(domain.lower, domain.upper, count);
}

} // namespace rythmora
