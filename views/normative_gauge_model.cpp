/*
 * Computes the normative gauge's geometry from a width alone. It derives the three zone widths
 * from the evaluation model's two gauge positions, lays the track rectangles out from those
 * widths, and places the marker's leading edge.
 */
#include "views/normative_gauge_model.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

std::array<double, 3> normativeGaugeZoneWidths(double width) {
    constexpr double lower = MetricNormativeEvaluation::lowerGaugeNormalPosition;
    constexpr double upper = MetricNormativeEvaluation::upperGaugeNormalPosition;
    // The second and third widths are clamped at 0, so an upper position below the lower one or
    // above 1 gives no negative zone.
    return {width * lower, width * std::max(0.0, upper - lower), width * std::max(0.0, 1.0 - upper)};
}

std::array<QRectF, 3> normativeGaugeTrackRects(double width) {
    const std::array<double, 3> zones = normativeGaugeZoneWidths(width);
    const double top = (kNormativeGaugeMarkerDiameter - kNormativeGaugeTrackHeight) / 2;
    std::array<QRectF, 3> rects;
    double x = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
        // x advances by the clamped width plus the gap, so the rectangles never overlap.
        rects[i] = QRectF(x, top, std::max(0.0, zones[i]), kNormativeGaugeTrackHeight);
        x += std::max(0.0, zones[i]) + kNormativeGaugeZoneGap;
    }
    return rects;
}

double normativeGaugeMarkerOffset(double position, double width) {
    // A NaN would put the marker nowhere; the gauge's start is the honest place for "no position".
    const double clamped = std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
    const double centre = clamped * width;
    constexpr double radius = kNormativeGaugeMarkerDiameter / 2;
    return std::max(0.0, std::min(centre - radius, width - kNormativeGaugeMarkerDiameter));
}

} // namespace rythmora
