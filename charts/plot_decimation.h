// Thinning of long series to what a plot of a given width can show. A day-long record holds about
// a hundred thousand beats, far more than the plot's columns: within one column of pixels only the
// first, lowest, highest and last point of a run can be seen, so the drawn picture is unchanged.
#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>

namespace rythmora::plot {

// Consecutive points falling into the same column (of the given width, counted from x = 0) are
// reduced to the first, the lowest, the highest and the last of them, in their original order.
// A column width that is not positive leaves the polyline as it is.
QPolygonF decimatePolyline(const QPolygonF &points, double columnWidth = 1.0);

// Many short runs (such as one trace per artifact segment of a day-long record): runs narrower than
// a column are merged, per column of their first point, into one vertical run from their lowest to
// their highest point; wider runs keep their own shape, decimated as above.
QList<QPolygonF> decimateRuns(const QList<QPolygonF> &runs, double columnWidth = 1.0);

// Points that would land in the same cell (of the given side) as a point already kept are left
// out; order is kept. A side that is not positive leaves the list as it is.
QList<QPointF> thinPoints(const QList<QPointF> &points, double cellSide = 1.0);

} // namespace rythmora::plot
