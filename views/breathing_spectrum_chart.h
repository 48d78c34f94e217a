// The breathing spectrum as plot marks: the LF band of the report shaded, the breathing PSD as one
// filled curve, and the breathing peak with its rule and label. The plot is clipped, so nothing
// beyond 0–0.5 Hz or above the largest PSD is drawn; the label stays whole inside the chart.
#pragma once

#include "charts/plot_marks.h"
#include "model/clinical_analysis_report.h"
#include "views/spectrum_chart_model.h"

#include <QRectF>

namespace rythmora {

// Room above the plot for the peak label.
inline constexpr double kBreathingChartTopInset = 24;

struct BreathingSpectrumChart {
    SpectrumChartFrame frame;
    plot::Marks marks;
};

// Expects a report with a coherence result; without one the chart has its axes only.
BreathingSpectrumChart breathingSpectrumChart(const QRectF &bounds, const ClinicalAnalysisReport &report);

} // namespace rythmora
