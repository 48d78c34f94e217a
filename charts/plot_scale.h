// Continuous linear scales between data values and drawing positions, and the geometry of one plot:
// its rectangle and the two scales that fill it. Every chart, on screen and on the report page,
// converts through these, so hit-testing and drawing always agree.
#pragma once

#include "model/closed_range.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace rythmora::plot {

class LinearScale {
  public:
    LinearScale() = default;
    // A domain of zero width maps every value to the middle of the range.
    LinearScale(ClosedRange domain, double range0, double range1);

    ClosedRange domain() const { return domain_; }
    double range0() const { return range0_; }
    double range1() const { return range1_; }

    double map(double value) const;
    // Extrapolates beyond the range; the domain's lower bound when the range has no extent.
    double invert(double position) const;
    // The position is first brought into the range, so the result stays inside the domain.
    double invertClamped(double position) const;

  private:
    ClosedRange domain_{0, 1};
    double range0_ = 0;
    double range1_ = 1;
};

// A plot rectangle with x growing to the right and y growing upwards (larger values nearer the top).
class PlotGeometry {
  public:
    PlotGeometry() = default;
    PlotGeometry(QRectF plotRect, ClosedRange xDomain, ClosedRange yDomain);

    const QRectF &plotRect() const { return plotRect_; }
    const LinearScale &x() const { return x_; }
    const LinearScale &y() const { return y_; }

    QPointF toPixel(double xValue, double yValue) const;
    double pixelX(double xValue) const { return x_.map(xValue); }
    double pixelY(double yValue) const { return y_.map(yValue); }

    // Positions measured from the plot's left edge, as a chart's pointer handlers use them. None when
    // the plot has no width or the result is not a finite number.
    std::optional<double> xValueAtPlotPosition(double plotX) const;
    std::optional<double> plotPositionOfX(double xValue) const;
    // The x value under a position in the plot's own coordinates, the position brought into the plot
    // horizontally first: left of the plot gives its first value, right of it its last.
    std::optional<double> xValueClamped(double x) const;
    // Data units of x per point of width; none without a width or for a non-finite result.
    std::optional<double> xUnitsPerPoint() const;
    // Left and top edges included, right and bottom edges excluded.
    bool contains(QPointF p) const;

  private:
    QRectF plotRect_;
    LinearScale x_;
    LinearScale y_;
};

} // namespace rythmora::plot
