// The report's R-R tachogram: a title, a one-line legend and a chart of the corrected series, the
// beats that were not normal, the raw artifact traces and the markers with their flags. A static
// picture made of plot-core marks, drawn alike in the sheet's preview and in the PDF.
#pragma once

#include "charts/plot_marks.h"
#include "model/chronogram_marker.h"
#include "model/clinical_analysis_report.h"
#include "report/report_chart_frame.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace rythmora {

// The markers' red: rules, flags and the legend swatch.
const QColor &reportMarkerRed();

// The value rounded half away from zero in "%lld ms" (849.5 gives "850 ms").
QString rrAxisValueText(double valueMs);
// The label as stored when it has any character, else the marker's time as "mm:ss".
QString markerFlagTitle(const ChronogramMarker &marker);

struct ReportPDFRRChronogram {
    ClinicalAnalysisReport report;
    QList<ChronogramMarker> markers; // already on the report's time axis

    static constexpr int desiredTimeTicks = 8;
    static constexpr int desiredValueTicks = 4;

    struct LegendItem {
        QColor colour;
        QString text;
    };
    // Two items, and the markers' third one when there are markers.
    QList<LegendItem> legendItems() const;
    // From the plotted data (beats, traces and markers), grown to whole time ticks; 0…60 s when
    // nothing is plotted.
    ClosedRange xDomain() const;

    struct Layout {
        QRectF title;
        QRectF legend;
        QRectF chart;
        std::optional<ReportChartFrame> frame; // none when the slot leaves no room for a plot
    };
    Layout layout(const QRectF &slot) const;
    // Everything in drawing order, in page points inside the slot.
    plot::Marks marks(const QRectF &slot) const;
    // A marker's flag as drawn above its rule.
    plot::AnnotationMark flagMark(const ChronogramMarker &marker, const ReportChartFrame &frame) const;
};

} // namespace rythmora
