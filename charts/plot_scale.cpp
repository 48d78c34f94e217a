#include "charts/plot_scale.h"

#include <algorithm>
#include <cmath>

namespace rythmora::plot {

LinearScale::LinearScale(ClosedRange domain, double range0, double range1)
    : domain_(domain), range0_(range0), range1_(range1) {}

double LinearScale::map(double value) const {
    const double span = domain_.upper - domain_.lower;
    if (span == 0) return (range0_ + range1_) / 2;
    return range0_ + (value - domain_.lower) / span * (range1_ - range0_);
}

double LinearScale::invert(double position) const {
    const double extent = range1_ - range0_;
    if (extent == 0) return domain_.lower;
    return domain_.lower + (position - range0_) / extent * (domain_.upper - domain_.lower);
}

double LinearScale::invertClamped(double position) const {
    const double lo = std::min(range0_, range1_);
    const double hi = std::max(range0_, range1_);
    // NaN compares false everywhere and would slip through std::clamp.
    if (std::isnan(position)) position = lo;
    return invert(std::clamp(position, lo, hi));
}

PlotGeometry::PlotGeometry(QRectF plotRect, ClosedRange xDomain, ClosedRange yDomain)
    : plotRect_(plotRect), x_(xDomain, plotRect.left(), plotRect.right()),
      y_(yDomain, plotRect.bottom(), plotRect.top()) {}

QPointF PlotGeometry::toPixel(double xValue, double yValue) const { return {x_.map(xValue), y_.map(yValue)}; }

std::optional<double> PlotGeometry::xValueAtPlotPosition(double plotX) const {
    if (!(plotRect_.width() > 0)) return std::nullopt;
    const double value = x_.invert(plotRect_.left() + plotX);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> PlotGeometry::plotPositionOfX(double xValue) const {
    if (!(plotRect_.width() > 0)) return std::nullopt;
    const double position = x_.map(xValue) - plotRect_.left();
    if (!std::isfinite(position)) return std::nullopt;
    return position;
}

std::optional<double> PlotGeometry::xValueClamped(double x) const {
    if (!(plotRect_.width() > 0) || std::isnan(x)) return std::nullopt;
    const double plotX = std::min(plotRect_.width(), std::max(0.0, x - plotRect_.left()));
    return xValueAtPlotPosition(plotX);
}

std::optional<double> PlotGeometry::xUnitsPerPoint() const {
    const auto left = xValueAtPlotPosition(0);
    const auto right = xValueAtPlotPosition(plotRect_.width());
    if (!left || !right) return std::nullopt;
    const double perPoint = (*right - *left) / plotRect_.width();
    if (!std::isfinite(perPoint)) return std::nullopt;
    return perPoint;
}

bool PlotGeometry::contains(QPointF p) const {
    return p.x() >= plotRect_.left() && p.x() < plotRect_.right() && p.y() >= plotRect_.top() &&
           p.y() < plotRect_.bottom();
}

} // namespace rythmora::plot
