#include "charts/plot_raster.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace rythmora::plot {

namespace {

// A group smaller than this (in segments) is painted the ordinary way.
constexpr qsizetype kRasterGroupMinimumSegments = 16;

// Coverage of an area by a stroke, kept in sub-columns half a pixel wide: within one
// sub-column the stretches of several segments combine by the larger value (a series crossing
// itself is covered once, as a single stroke would be), and a pixel takes the mean of its two
// sub-columns (so two thin strokes side by side in one pixel add up).
struct Coverage {
    static constexpr int kSub = 2;

    Coverage(int width, int height)
        : width(width), height(height),
          cells(static_cast<size_t>(width) * kSub * static_cast<size_t>(height), 0) {}

    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells; // row-major, width × kSub sub-columns per row

    // The stretch [lo, hi] of sub-column s, with the part of the sub-column's width it covers.
    void column(int s, double lo, double hi, double horizontal) {
        if (!(hi > lo) || !(horizontal > 0) || s < 0 || s >= width * kSub) return;
        const int first = std::max(0, static_cast<int>(std::floor(lo)));
        const int last = std::min(height - 1, static_cast<int>(std::ceil(hi)) - 1);
        if (first > last) return;
        const size_t stride = static_cast<size_t>(width) * kSub;
        uint8_t *cell = cells.data() + static_cast<size_t>(first) * stride + static_cast<size_t>(s);
        const auto level = [horizontal](double vertical) {
            // Rounded to the nearest step; the value is never negative.
            return static_cast<uint8_t>(std::clamp(vertical * horizontal, 0.0, 1.0) * 255 + 0.5);
        };
        const auto cover = [](uint8_t *c, uint8_t value) { *c = std::max(*c, value); };
        // The end rows are partly covered; every row between them fully.
        cover(cell, level(std::min(hi, first + 1.0) - std::max(lo, static_cast<double>(first))));
        if (last == first) return;
        const uint8_t full = level(1.0);
        for (int row = first + 1; row < last; ++row)
            cover(cell += stride, full);
        cover(cell + stride, level(std::min(hi, last + 1.0) - std::max(lo, static_cast<double>(last))));
    }

    // One segment of a stroke of half width hw (flat ends), in area pixels: the rectangle around
    // it, cut into sub-columns, each covered from the lowest to the highest point of its slice.
    void segment(QPointF p, QPointF q, double hw) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(q.x()) || !std::isfinite(q.y()))
            return;
        const double dx = q.x() - p.x();
        const double dy = q.y() - p.y();
        const double length = std::hypot(dx, dy);
        std::array<QPointF, 4> corners;
        if (length > 0) {
            const QPointF normal(-dy / length * hw, dx / length * hw);
            corners = {p + normal, q + normal, q - normal, p - normal};
        } else {
            // A lone point still shows, as a square as wide as the stroke.
            corners = {p + QPointF(-hw, -hw), p + QPointF(hw, -hw), p + QPointF(hw, hw),
                       p + QPointF(-hw, hw)};
        }
        double minX = corners[0].x(), maxX = corners[0].x();
        for (const QPointF &c : corners) {
            minX = std::min(minX, c.x());
            maxX = std::max(maxX, c.x());
        }
        // The lowest and highest point of the rectangle's slice between two verticals.
        const auto slice = [&](double left, double right, double &lo, double &hi) {
            lo = std::numeric_limits<double>::infinity();
            hi = -lo;
            for (size_t k = 0; k < corners.size(); ++k) {
                const QPointF &a = corners[k];
                const QPointF &b = corners[(k + 1) % corners.size()];
                if (a.x() >= left && a.x() <= right) {
                    lo = std::min(lo, a.y());
                    hi = std::max(hi, a.y());
                }
                if (a.x() == b.x()) continue;
                for (const double edge : {left, right})
                    if ((a.x() - edge) * (b.x() - edge) <= 0) {
                        const double y = a.y() + (edge - a.x()) * (b.y() - a.y()) / (b.x() - a.x());
                        lo = std::min(lo, y);
                        hi = std::max(hi, y);
                    }
            }
        };
        // A shallow segment changes height by less than a sub-column's share across a pixel: whole
        // pixels inside its span are sliced once, not once per sub-column.
        const bool shallow = std::abs(dy) * kSub <= std::abs(dx);
        constexpr double step = 1.0 / kSub;
        const int firstPixel = std::max(0, static_cast<int>(std::floor(minX)));
        const int lastPixel = std::min(width - 1, static_cast<int>(std::ceil(maxX)) - 1);
        for (int c = firstPixel; c <= lastPixel; ++c) {
            double lo, hi;
            if (shallow && c >= minX && c + 1 <= maxX) {
                slice(c, c + 1.0, lo, hi);
                for (int k = 0; k < kSub; ++k)
                    column(c * kSub + k, lo, hi, 1.0);
                continue;
            }
            for (int k = 0; k < kSub; ++k) {
                const double left = c + k * step;
                const double right = left + step;
                const double horizontal = std::max(0.0, std::min(right, maxX) - std::max(left, minX)) / step;
                if (!(horizontal > 0)) continue;
                slice(left, right, lo, hi);
                column(c * kSub + k, lo, hi, horizontal);
            }
        }
    }
};

QImage toImage(const Coverage &coverage, const QColor &color) {
    // Each of the 256 coverage steps' premultiplied pixel is computed once.
    QRgb shades[256];
    const double alpha = color.alphaF();
    for (int k = 0; k < 256; ++k) {
        const double a = alpha * k / 255.0;
        const auto channel = [a](double v) {
            return static_cast<int>(std::lround(std::clamp(v * a, 0.0, 1.0) * 255));
        };
        shades[k] =
            qRgba(channel(color.redF()), channel(color.greenF()), channel(color.blueF()), channel(1.0));
    }
    QImage image(coverage.width, coverage.height, QImage::Format_ARGB32_Premultiplied);
    const size_t stride = static_cast<size_t>(coverage.width) * Coverage::kSub;
    for (int y = 0; y < coverage.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uint8_t *cells = coverage.cells.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < coverage.width; ++x, cells += Coverage::kSub)
            line[x] = shades[(cells[0] + cells[1] + 1) / 2];
    }
    return image;
}

double halfWidth(const StrokeStyle &stroke, const QTransform &toDevice) {
    // Widths scale with the transform (no rotation: either axis gives the scale); a hairline
    // still covers a pixel.
    const double scale = std::sqrt(std::abs(toDevice.m11() * toDevice.m22()));
    return std::max(stroke.width * scale, 1.0) / 2;
}

// Line marks and rules drawn alike, as polylines.
const StrokeStyle *strokeOf(const Mark &mark) {
    if (const auto *line = std::get_if<LineMark>(&mark)) return &line->stroke;
    if (const auto *rule = std::get_if<RuleMark>(&mark)) return &rule->stroke;
    return nullptr;
}

bool plainStroke(const StrokeStyle &stroke) {
    return stroke.dash.isEmpty() && stroke.width > 0 && stroke.color.alpha() > 0;
}

qsizetype segmentCount(const Mark &mark) {
    if (const auto *line = std::get_if<LineMark>(&mark)) {
        qsizetype n = 0;
        for (const QPolygonF &run : line->runs)
            n += std::max<qsizetype>(0, run.size() - 1);
        return n;
    }
    return 1;
}

QList<QPolygonF> polylinesOf(const Mark &mark) {
    if (const auto *line = std::get_if<LineMark>(&mark)) return line->runs;
    const auto &rule = std::get<RuleMark>(mark);
    return {QPolygonF({rule.line.p1(), rule.line.p2()})};
}

} // namespace

QImage rasterizeLine(const LineMark &mark, const QTransform &toDevice, const QRect &deviceArea) {
    if (deviceArea.isEmpty()) return {};
    Coverage coverage(deviceArea.width(), deviceArea.height());
    const double hw = halfWidth(mark.stroke, toDevice);
    const QPointF origin = deviceArea.topLeft();
    for (const QPolygonF &run : mark.runs) {
        if (run.size() == 1) {
            const QPointF p = toDevice.map(run.front()) - origin;
            coverage.segment(p, p, hw);
        }
        for (qsizetype i = 0; i + 1 < run.size(); ++i)
            coverage.segment(toDevice.map(run[i]) - origin, toDevice.map(run[i + 1]) - origin, hw);
    }
    return toImage(coverage, mark.stroke.color);
}

bool canRasterizeLines(const QPainter &painter) {
    if (!painter.isActive() || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
}

void paintMarksFast(QPainter &painter, const Marks &marks, const SymbolPainter &symbols) {
    if (!canRasterizeLines(painter)) {
        paintMarks(painter, marks, symbols);
        return;
    }
    const QPaintDevice *device = painter.device();
    const double dpr = device->devicePixelRatioF();
    const QRect deviceBounds(0, 0, static_cast<int>(std::ceil(device->width() * dpr)),
                             static_cast<int>(std::ceil(device->height() * dpr)));
    const QTransform toDevice = painter.deviceTransform();

    // Ordinary marks go to paintMarks in batches, each starting with the clip in force.
    std::optional<QRectF> clip;
    Marks batch;
    const auto flush = [&] {
        if (batch.empty()) return;
        paintMarks(painter, batch, symbols);
        batch.clear();
    };
    const auto paintOrdinary = [&](const Mark &mark) {
        if (batch.empty() && clip) batch.push_back(ClipMark{clip});
        batch.push_back(mark);
    };

    const auto isPlainRect = [](const Mark &mark) {
        const auto *rect = std::get_if<RectMark>(&mark);
        return rect && rect->cornerRadius == 0 && !rect->border;
    };

    for (size_t i = 0; i < marks.size();) {
        const Mark &mark = marks[i];
        if (const auto *c = std::get_if<ClipMark>(&mark)) clip = c->rect;
        if (isPlainRect(mark)) {
            // Square rectangles (the dashes of marker rules, bands) are plain fills, not paths.
            flush();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            if (clip) painter.setClipRect(*clip);
            for (; i < marks.size() && isPlainRect(marks[i]); ++i) {
                const auto &rect = std::get<RectMark>(marks[i]);
                if (!rect.rect.isEmpty() && rect.fill.alpha() != 0) painter.fillRect(rect.rect, rect.fill);
            }
            painter.restore();
            continue;
        }
        const StrokeStyle *stroke = strokeOf(mark);
        if (!stroke || !plainStroke(*stroke)) {
            paintOrdinary(mark);
            ++i;
            continue;
        }
        // A run of lines and rules of one stroke: drawn together, overlaps counting once, as one
        // series would be.
        size_t end = i;
        qsizetype segments = 0;
        while (end < marks.size() && strokeOf(marks[end]) && *strokeOf(marks[end]) == *stroke) {
            segments += segmentCount(marks[end]);
            ++end;
        }
        if (segments < kRasterGroupMinimumSegments) {
            for (; i < end; ++i)
                paintOrdinary(marks[i]);
            continue;
        }
        flush();
        const double hw = halfWidth(*stroke, toDevice);
        QRectF reach;
        QList<QPolygonF> lines;
        for (size_t k = i; k < end; ++k)
            for (QPolygonF &polyline : polylinesOf(marks[k])) {
                polyline = toDevice.map(polyline);
                reach |= polyline.boundingRect();
                lines.push_back(std::move(polyline));
            }
        QRect area =
            reach.adjusted(-hw - 1, -hw - 1, hw + 1, hw + 1).toAlignedRect().intersected(deviceBounds);
        if (clip) area = area.intersected(toDevice.mapRect(*clip).toAlignedRect());
        i = end;
        if (area.isEmpty()) continue;
        Coverage coverage(area.width(), area.height());
        const QPointF origin = area.topLeft();
        for (const QPolygonF &polyline : lines) {
            if (polyline.size() == 1) coverage.segment(polyline[0] - origin, polyline[0] - origin, hw);
            for (qsizetype k = 0; k + 1 < polyline.size(); ++k)
                coverage.segment(polyline[k] - origin, polyline[k + 1] - origin, hw);
        }
        QImage image = toImage(coverage, stroke->color);
        image.setDevicePixelRatio(dpr);
        painter.save();
        painter.resetTransform();
        painter.setClipping(false);
        painter.drawImage(QPointF(area.x() / dpr, area.y() / dpr), image);
        painter.restore();
    }
    flush();
}

} // namespace rythmora::plot
