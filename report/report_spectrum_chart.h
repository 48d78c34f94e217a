// The report's power spectral density: each band's stretch of the spectrum as a filled area with
// its outline, the LF and HF peaks as dots and the three cutoffs as dashed rules, on a fixed
// 0 … 0.5 Hz axis. Plot-core marks, drawn alike in the sheet's preview and in the PDF.
#pragma once

#include "charts/plot_marks.h"
#include "model/clinical_analysis_report.h"
#include "report/report_chart_frame.h"
#include "ui/clinical_theme.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace rythmora {

// "%.2f" of the frequency.
QString frequencyAxisValueText(double hz);
// From 100 on the value rounded half away from zero in plain digits; below, "%.1f".
QString psdAxisValueText(double psd);

struct ReportPDFSpectrumChart {
    ClinicalAnalysisReport report;
    // The user's band colours of the moment the page is drawn.
    ClinicalTheme::Spectral::BandColors bandColors = ClinicalTheme::Spectral::defaultBandColors();

    static constexpr double maxFrequency = 0.5; // Hz
    static constexpr int desiredValueTicks = 5;

    // Every tick: 0, 0.1, … 0.5 Hz.
    static QList<double> frequencyTicks();
    // From zero to the largest plotted PSD (the slices and the peaks), grown to a whole tick; 0…1
    // when nothing positive is plotted.
    ClosedRange psdDomain() const;

    struct Layout {
        QRectF title;
        QRectF chart;
        std::optional<ReportChartFrame> frame; // none when the slot leaves no room for a plot
    };
    Layout layout(const QRectF &slot) const;
    // Everything in drawing order, in page points inside the slot.
    plot::Marks marks(const QRectF &slot) const;
};

} // namespace rythmora
