/*
 * Computes the normative gauge's geometry as plain rectangles. The marker offset clamps position
 * and width so the marker stays inside the track. reportGaugeShape splits the track at the two
 * normal bounds and places the marker through that offset.
 */
#include "report/report_gauge_model.h"

#include "model/normative_evaluation.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {
// A NaN width counts as 1, and a zero or negative width is raised to 1; infinity passes through.
double measured(double width) { return std::isnan(width) ? 1.0 : std::max(1.0, width); }
} // namespace

double reportGaugeMarkerOffset(double position, double measuredWidth) {
    const double w = measured(measuredWidth);
    const double p = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    // For width 100: position 0.5 gives 50 − 4.5 = 45.5, position 0 clamps −4.5 up to 0, and
    // position 1 stops at 100 − 9 = 91.
    const double offset =
        std::max(0.0, std::min(p * w - kReportGaugeMarkerDiameter / 2, w - kReportGaugeMarkerDiameter));
    // An infinite width leaves no finite place; the leading edge is the only sound one.
    return std::isfinite(offset) ? offset : 0.0;
}

ReportGaugeShape reportGaugeShape(const QRectF &frame, double position) {
    double w = measured(frame.width());
    // An infinite width becomes 1, keeping every rectangle finite.
    if (!std::isfinite(w)) w = 1;
    const double left = frame.left();
    const double midY = frame.top() + frame.height() / 2;
    const double lower = left + w * MetricNormativeEvaluation::lowerGaugeNormalPosition;
    const double upper = left + w * MetricNormativeEvaluation::upperGaugeNormalPosition;
    const double top = midY - kReportGaugeTrackHeight / 2;

    ReportGaugeShape shape;
    shape.track = QRectF(left, top, w, kReportGaugeTrackHeight);
    // Neighbouring zones share their boundary exactly, so no hairline gap shows between them.
    shape.belowZone = QRectF(QPointF(left, top), QPointF(lower, top + kReportGaugeTrackHeight));
    shape.normalZone = QRectF(QPointF(lower, top), QPointF(upper, top + kReportGaugeTrackHeight));
    shape.aboveZone = QRectF(QPointF(upper, top), QPointF(left + w, top + kReportGaugeTrackHeight));
    // A NaN position leaves the marker empty.
    if (!std::isnan(position)) {
        shape.marker =
            QRectF(left + reportGaugeMarkerOffset(position, w), midY - kReportGaugeMarkerDiameter / 2,
                   kReportGaugeMarkerDiameter, kReportGaugeMarkerDiameter);
    }
    return shape;
}

} // namespace rythmora
