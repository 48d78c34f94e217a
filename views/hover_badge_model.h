// The hover badge without its widget: how it looks along its hover animation and its hit shape.
#pragma once

#include <QPointF>
#include <QRectF>

namespace rythmora {

// How a badge looks at a point of its hover animation: 0 is at rest, 1 hovered.
struct HoverBadgeAppearance {
    double horizontalPadding = 4;
    double verticalPadding = 3;
    double backgroundOpacity = 0; // of the badge colour
    double labelOpacity = 0;

    friend bool operator==(const HoverBadgeAppearance &, const HoverBadgeAppearance &) = default;
};
HoverBadgeAppearance hoverBadgeAppearance(double progress);

// The capsule of a rectangle: the badge's hit shape.
bool capsuleContains(const QRectF &rect, QPointF point);

} // namespace rythmora
