// What the report's two charts share: a plot that leaves room on its left for the value labels and
// below it for the labels of the horizontal axis, default grid lines at every tick, and the small
// axis labels. Both charts are marks of the plot core, so the preview and the PDF draw the same.
#pragma once

#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "model/closed_range.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace rythmora {

struct ReportAxisTick {
    double value = 0;
    QString label;
};

struct ReportChartFrame {
    QRectF chart; // the chart's whole area, labels included
    plot::PlotGeometry plot;
    QList<ReportAxisTick> xTicks;
    QList<ReportAxisTick> yTicks;
};

// "The system font of size 6" of the axis labels.
QFont reportAxisFont();

// The plot inside `chart`: the widest y label and a gap on the left, a line of x labels and a gap
// below, and at least half a label (so the top y label is not cut) or `topReserve` above. None
// when no plot area is left.
std::optional<ReportChartFrame> reportChartFrame(const QRectF &chart, ClosedRange xDomain,
                                                 ClosedRange yDomain, QList<ReportAxisTick> xTicks,
                                                 QList<ReportAxisTick> yTicks, double topReserve = 0);

// A grid line across the plot at every tick inside the domains.
void appendGridMarks(plot::Marks &marks, const ReportChartFrame &frame);
// y labels right-aligned left of the plot, x labels centred below it and kept inside the chart.
void appendAxisLabelMarks(plot::Marks &marks, const ReportChartFrame &frame);

// The domain grown outwards to whole multiples of the step `niceTickStep` gives for it (at least
// `minimumStep`), a bound within a rounding error of a multiple kept on it; a range without width
// is widened by one step each way.
ClosedRange niceDomain(ClosedRange range, int desiredCount, double minimumStep = 0);

// Multiples of the nice step inside the domain, the step at least `minimumStep`.
// The plot's height in a chart of this rectangle, as reportChartFrame places it.
double reportPlotHeight(const QRectF &chart, double topReserve = 0);
// Values for a value axis of this plot height: about the desired count, never two labels closer
// than a line, and at least three whenever the plot has room for three labels.
QList<double> reportValueTicks(ClosedRange domain, int desiredCount, double plotHeight);

QList<double> reportTickValues(ClosedRange domain, int desiredCount, double minimumStep = 0);

} // namespace rythmora
