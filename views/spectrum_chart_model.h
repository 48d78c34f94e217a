// What the power spectrum and the breathing spectrum share: the plot's place inside the chart
// (room for the value labels on the trailing side and the frequency labels below), the fixed
// 0–0.5 Hz axis with its six marks, an automatic value axis, and the breathing-rate label.
#pragma once

#include "charts/plot_marks.h"
#include "charts/plot_scale.h"
#include "model/closed_range.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace rythmora {

// Room left around the plot for what hangs outside it.
struct SpectrumChartInsets {
    double top = 0;    // annotations above the plot
    double bottom = 0; // at least the frequency labels
};

// The plot inside a chart's bounds, its x axis fixed to 0–0.5 Hz.
struct SpectrumChartFrame {
    QRectF bounds;
    plot::PlotGeometry geometry;
    QList<double> valueTicks;
    double valueTickStep = 0;
};

// A value axis the charting toolkit would choose: from 0 up to the next nice value at or above
// the largest value (1 when there is nothing positive to show).
ClosedRange automaticValueDomain(double maximum);

// A value label: whole numbers without decimals; steps below 1 with as many decimals as the step
// needs; very small steps in exponent form. Never follows the locale.
QString valueAxisLabel(double value, double step);

SpectrumChartFrame spectrumChartFrame(const QRectF &bounds, ClosedRange valueDomain,
                                      const SpectrumChartInsets &insets);

// Grid lines, ticks and labels of both axes, drawn first.
plot::Marks spectrumAxisMarks(const SpectrumChartFrame &frame);

// The breathing label: the wind symbol (a warning triangle when slow breathing biases the
// spectrum) and "Resp 0.25 Hz (15.0 cpm)", indigo on a tinted rounded box.
plot::AnnotationBox respirationRateLabelBox(double hz, double cyclesPerMinute, bool isSlowBreathingBias);

// The application's symbols for marks that carry one.
plot::SymbolPainter viewSymbolPainter();

// Font of the axis labels.
QFont spectrumAxisFont();

} // namespace rythmora
