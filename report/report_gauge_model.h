// Geometry of the report's three-zone normative gauge: pure arithmetic, so that it can be checked
// without drawing.
#pragma once

#include <QRectF>

#include <optional>

namespace rythmora {

inline constexpr double kReportGaugeHeight = 10;     // the gauge's frame
inline constexpr double kReportGaugeTrackHeight = 8; // the coloured zones
inline constexpr double kReportGaugeTrackRadius = 4;
inline constexpr double kReportGaugeMarkerDiameter = 9;
inline constexpr double kReportGaugeMarkerRing = 1.5; // white stroke centred on the outline

// The marker's leading edge from the gauge's leading edge: its centre sits at position × W
// wherever it fits, never past either end. W = max(1, width); the position is clamped to 0…1;
// a position or width that is not a number counts as 0.
double reportGaugeMarkerOffset(double position, double measuredWidth);

struct ReportGaugeShape {
    QRectF track; // clip of the three zones, with rounded corners
    QRectF belowZone;
    QRectF normalZone;
    QRectF aboveZone;
    // None when the position is not a number: there is nothing to show.
    std::optional<QRectF> marker;
};

// The gauge drawn in `frame` (its width measured there, 10 pt high): zones split at the two normal
// bounds, track and marker vertically centred.
ReportGaugeShape reportGaugeShape(const QRectF &frame, double position);

} // namespace rythmora
