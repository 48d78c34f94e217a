// The "Clinical Assessment" block of the report: one card per normative evaluation, side by side,
// each with the metric's name and value, a three-zone gauge and the expected range (or a badge
// when the norm does not apply).
#pragma once

#include "model/normative_evaluation.h"
#include "report/report_gauge_model.h"
#include "report/report_page.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

namespace rythmora {

// The normative colour of the status when the norm applies, else the report's secondary grey.
QColor reportGaugeMarkerColour(const MetricNormativeEvaluation &evaluation);

struct ReportPDFNormativeGauges {
    QList<MetricNormativeEvaluation> evaluations;

    // Lays the block out from `topLeft` across `width` into `layout` (cards, fills, gauges,
    // symbols, texts) and returns its rectangle. Nothing for an empty list.
    QRectF layout(QPointF topLeft, double width, ReportPageLayout &layout) const;
};

} // namespace rythmora
