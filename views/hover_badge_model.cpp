/*
 * Turns hover progress into padding, capsule opacity and label opacity, and tests whether a point
 * lies inside a capsule.
 */
#include "views/hover_badge_model.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

HoverBadgeAppearance hoverBadgeAppearance(double progress) {
    // NaN becomes 0 and other values are clamped to 0–1. For example, 0.5 gives horizontal padding
    // 5.5, vertical padding 3, background opacity 0.075 and label opacity 0.5.
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    return {4 + 3 * p, 3, 0.15 * p, p};
}

bool capsuleContains(const QRectF &rect, QPointF point) {
    if (!rect.contains(point)) return false;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    // Only the rounded ends can leave a point outside.
    const double cx = std::clamp(point.x(), rect.left() + radius, rect.right() - radius);
    const double cy = std::clamp(point.y(), rect.top() + radius, rect.bottom() - radius);
    // The point is compared with the nearest point on the capsule's straight centre segment; a
    // distance within the radius counts as inside.
    return std::hypot(point.x() - cx, point.y() - cy) <= radius;
}

} // namespace rythmora
