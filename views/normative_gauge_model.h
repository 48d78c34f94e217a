// Geometry of the three-zone normative gauge: where the zones end and where the marker sits.
// Plain arithmetic so that the edge positions and tiny widths are checked without a window.
#pragma once

#include "model/normative_evaluation.h"

#include <QRectF>

#include <array>

namespace rythmora {

// The marker is a circle of this diameter; the gauge is as high as the marker.
inline constexpr double kNormativeGaugeMarkerDiameter = 18;
inline constexpr double kNormativeGaugeTrackHeight = 12;
inline constexpr double kNormativeGaugeZoneGap = 2;

// Widths of the below-normal, normal and above-normal zones for a gauge of this width; the normal
// bounds fall at the model's two gauge positions.
std::array<double, 3> normativeGaugeZoneWidths(double width);

// The three zone rectangles of a gauge of this width and the marker's height, from the leading edge
// with the gap between neighbours, vertically centred: the track runs 2 × gap beyond the width.
std::array<QRectF, 3> normativeGaugeTrackRects(double width);

// Leading edge of the marker: its centre at the clamped position, the circle kept within 0 … width
// (at 0 when the gauge is narrower than the marker). A position that is not a number counts as 0.
double normativeGaugeMarkerOffset(double position, double width);

} // namespace rythmora
