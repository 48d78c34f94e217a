#include "charts/plot_decimation.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <limits>

namespace rythmora::plot {

namespace {

// A cell index that stays defined for positions far outside any plot (or NaN).
int64_t cellIndex(double position, double side) {
    const double c = std::floor(position / side);
    if (std::isnan(c)) return std::numeric_limits<int64_t>::min();
    if (c >= 9.0e18) return std::numeric_limits<int64_t>::max();
    if (c <= -9.0e18) return std::numeric_limits<int64_t>::min() + 1;
    return static_cast<int64_t>(c);
}

void flushColumn(QPolygonF &out, const QPolygonF &points, qsizetype first, qsizetype last) {
    qsizetype lo = first, hi = first;
    for (qsizetype i = first + 1; i <= last; ++i) {
        if (points[i].y() < points[lo].y()) lo = i;
        if (points[i].y() > points[hi].y()) hi = i;
    }
    // Emit in index order, each index once.
    qsizetype keep[4] = {first, std::min(lo, hi), std::max(lo, hi), last};
    qsizetype previous = -1;
    for (qsizetype k : keep) {
        if (k == previous) continue;
        out.push_back(points[k]);
        previous = k;
    }
}

} // namespace

QPolygonF decimatePolyline(const QPolygonF &points, double columnWidth) {
    if (!(columnWidth > 0) || points.size() <= 4) return points;
    QPolygonF out;
    out.reserve(std::min<qsizetype>(points.size(), 4096));
    qsizetype start = 0;
    int64_t column = cellIndex(points[0].x(), columnWidth);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const int64_t c = cellIndex(points[i].x(), columnWidth);
        if (c == column) continue;
        flushColumn(out, points, start, i - 1);
        start = i;
        column = c;
    }
    flushColumn(out, points, start, points.size() - 1);
    return out;
}

QList<QPolygonF> decimateRuns(const QList<QPolygonF> &runs, double columnWidth) {
    if (!(columnWidth > 0)) return runs;
    QList<QPolygonF> out;
    // Column → (lowest, highest) of the runs that stay inside it, in order of first appearance.
    QHash<int64_t, qsizetype> slot;
    QList<std::pair<int64_t, std::pair<double, double>>> columns;
    for (const QPolygonF &run : runs) {
        if (run.isEmpty()) continue;
        // A run narrower than a column counts as inside the column of its first point, even when
        // it happens to cross into the next one.
        const int64_t column = cellIndex(run.front().x(), columnWidth);
        const QRectF box = run.boundingRect();
        const bool inside = box.width() < columnWidth;
        const double lo = box.top(), hi = box.bottom();
        if (!inside) {
            out.push_back(decimatePolyline(run, columnWidth));
            continue;
        }
        const auto found = slot.constFind(column);
        if (found == slot.cend()) {
            slot.insert(column, columns.size());
            columns.push_back({column, {lo, hi}});
        } else {
            auto &range = columns[*found].second;
            range.first = std::min(range.first, lo);
            range.second = std::max(range.second, hi);
        }
    }
    for (const auto &[column, range] : columns) {
        const double x = (static_cast<double>(column) + 0.5) * columnWidth;
        out.push_back(QPolygonF({QPointF(x, range.first), QPointF(x, range.second)}));
    }
    return out;
}

QList<QPointF> thinPoints(const QList<QPointF> &points, double cellSide) {
    if (!(cellSide > 0)) return points;
    QSet<QPair<int64_t, int64_t>> taken;
    QList<QPointF> kept;
    for (const QPointF &p : points) {
        const QPair<int64_t, int64_t> cell(cellIndex(p.x(), cellSide), cellIndex(p.y(), cellSide));
        if (taken.contains(cell)) continue;
        taken.insert(cell);
        kept.push_back(p);
    }
    return kept;
}

} // namespace rythmora::plot
