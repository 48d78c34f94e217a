#include "charts/plot_marks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rythmora::plot {

namespace {

// A symbol stands in a square as high as the font's ascent, close to a capital letter with room
// for the symbol's own overshoot.
double symbolSide(const QFont &font) { return QFontMetricsF(font).ascent(); }

struct RunMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

RunMetrics measure(const AnnotationRun &run) {
    const QFontMetricsF fm(run.font);
    if (run.kind == AnnotationRun::Kind::symbol) {
        const double side = symbolSide(run.font);
        return {side, side, 0};
    }
    return {fm.horizontalAdvance(run.text), fm.ascent(), fm.descent()};
}

struct LineMetrics {
    QList<RunMetrics> runs;
    double width = 0;
    double height = 0;
    double ascent = 0; // for baseline-aligned lines
};

LineMetrics measure(const AnnotationLine &line) {
    LineMetrics m;
    double maxAscent = 0, maxDescent = 0, maxHeight = 0;
    for (const AnnotationRun &run : line.runs) {
        const RunMetrics r = measure(run);
        m.runs.push_back(r);
        m.width += r.width;
        maxAscent = std::max(maxAscent, r.ascent);
        maxDescent = std::max(maxDescent, r.descent);
        maxHeight = std::max(maxHeight, r.ascent + r.descent);
    }
    if (line.runs.size() > 1) m.width += line.spacing * static_cast<double>(line.runs.size() - 1);
    m.ascent = maxAscent;
    m.height = line.alignment == AnnotationLine::VerticalAlignment::firstBaseline ? maxAscent + maxDescent
                                                                                  : maxHeight;
    return m;
}

QRectF placeBox(const AnnotationMark &mark, QSizeF size) {
    QRectF box(QPointF(0, 0), size);
    switch (mark.position) {
    case AnnotationPosition::center:
        box.moveCenter(mark.anchor);
        break;
    case AnnotationPosition::top:
        box.moveBottom(mark.anchor.y() - mark.spacing);
        box.moveLeft(mark.anchor.x() - size.width() / 2);
        break;
    case AnnotationPosition::bottom:
        box.moveTop(mark.anchor.y() + mark.spacing);
        box.moveLeft(mark.anchor.x() - size.width() / 2);
        break;
    }
    if (mark.keepInside) {
        const QRectF &bounds = *mark.keepInside;
        if (mark.fitHorizontally) {
            if (box.right() > bounds.right()) box.moveRight(bounds.right());
            if (box.left() < bounds.left()) box.moveLeft(bounds.left());
        }
        if (mark.fitVertically) {
            if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
            if (box.top() < bounds.top()) box.moveTop(bounds.top());
        }
    }
    return box;
}

QPainterPath shapePath(const QRectF &rect, BoxShape shape, double cornerRadius) {
    QPainterPath path;
    const double radius =
        shape == BoxShape::capsule ? std::min(rect.width(), rect.height()) / 2 : std::max(0.0, cornerRadius);
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void strokeInside(QPainter &painter, const QRectF &rect, BoxShape shape, double cornerRadius,
                  const StrokeStyle &stroke) {
    if (!(stroke.width > 0)) return;
    const double half = stroke.width / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    painter.setPen(penFor(stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shapePath(inner, shape, std::max(0.0, cornerRadius - half)));
}

void paint(QPainter &painter, const AreaMark &mark, const SymbolPainter &) {
    if (mark.points.size() < 2 || mark.fill.alpha() == 0) return;
    QPainterPath path;
    path.moveTo(mark.points.front().x(), mark.baselineY);
    for (const QPointF &p : mark.points)
        path.lineTo(p);
    path.lineTo(mark.points.back().x(), mark.baselineY);
    path.closeSubpath();
    painter.fillPath(path, mark.fill);
}

void paint(QPainter &painter, const LineMark &mark, const SymbolPainter &) {
    if (!(mark.stroke.width > 0) || mark.stroke.color.alpha() == 0) return;
    painter.setPen(penFor(mark.stroke));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF &run : mark.runs)
        if (run.size() >= 2) painter.drawPolyline(run);
}

void paint(QPainter &painter, const PointMark &mark, const SymbolPainter &) {
    const double r = pointRadius(mark.area);
    if (!(r > 0) || mark.fill.alpha() == 0) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark.fill);
    for (const QPointF &c : mark.centers)
        painter.drawEllipse(c, r, r);
}

void paint(QPainter &painter, const RuleMark &mark, const SymbolPainter &) {
    if (!(mark.stroke.width > 0) || mark.stroke.color.alpha() == 0) return;
    painter.setPen(penFor(mark.stroke));
    painter.drawLine(mark.line);
}

void paint(QPainter &painter, const RectMark &mark, const SymbolPainter &) {
    if (mark.rect.isEmpty()) return;
    const BoxShape shape = BoxShape::roundedRect;
    if (mark.fill.alpha() != 0) painter.fillPath(shapePath(mark.rect, shape, mark.cornerRadius), mark.fill);
    if (mark.border) strokeInside(painter, mark.rect, shape, mark.cornerRadius, *mark.border);
}

void paint(QPainter &painter, const TextMark &mark, const SymbolPainter &) {
    if (mark.text.isEmpty()) return;
    const QRectF rect = textMarkRect(mark);
    painter.setFont(mark.font);
    painter.setPen(mark.color);
    painter.drawText(QPointF(rect.left(), rect.top() + QFontMetricsF(mark.font).ascent()), mark.text);
}

void paint(QPainter &painter, const AnnotationMark &mark, const SymbolPainter &symbols) {
    const AnnotationLayout layout = layoutAnnotation(mark);
    painter.save();
    const QPointF center = layout.box.center();
    painter.translate(center + mark.offset);
    painter.scale(mark.scale, mark.scale);
    painter.translate(-center);

    const AnnotationBox &box = mark.box;
    for (const QColor &fill : box.fills)
        if (fill.alpha() != 0) painter.fillPath(shapePath(layout.box, box.shape, box.cornerRadius), fill);
    if (box.border) strokeInside(painter, layout.box, box.shape, box.cornerRadius, *box.border);

    for (qsizetype l = 0; l < box.lines.size(); ++l) {
        const AnnotationLine &line = box.lines[l];
        for (qsizetype r = 0; r < line.runs.size(); ++r) {
            const AnnotationRun &run = line.runs[r];
            const QRectF &rect = layout.runRects[l][r];
            if (run.kind == AnnotationRun::Kind::symbol) {
                if (symbols) symbols(painter, run.text, rect, run.color);
                continue;
            }
            painter.setFont(run.font);
            painter.setPen(run.color);
            painter.drawText(QPointF(rect.left(), layout.baselines[l][r]), run.text);
        }
    }
    painter.restore();
}

void paint(QPainter &painter, const ClipMark &mark, const SymbolPainter &) {
    if (mark.rect)
        painter.setClipRect(*mark.rect);
    else
        painter.setClipping(false);
}

} // namespace

QPen penFor(const StrokeStyle &stroke) {
    QPen pen(stroke.color, stroke.width, Qt::SolidLine, stroke.cap, stroke.join);
    pen.setMiterLimit(stroke.miterLimit);
    if (!stroke.dash.isEmpty() && stroke.width > 0) {
        QList<double> pattern = stroke.dash;
        if (pattern.size() % 2 != 0) pattern += stroke.dash;
        // QPen counts dashes in pen widths; a zero length would be dropped, so keep it a hair long.
        for (double &length : pattern)
            length = std::max(length, 1e-3) / stroke.width;
        pen.setDashPattern(pattern);
        pen.setDashOffset(stroke.dashPhase / stroke.width);
    }
    return pen;
}

double pointRadius(double area) { return area > 0 ? std::sqrt(area / std::numbers::pi) : 0; }

QRectF textMarkRect(const TextMark &mark) {
    const QFontMetricsF fm(mark.font);
    const QSizeF size(fm.horizontalAdvance(mark.text), fm.height());
    double left = mark.anchor.x() - size.width() / 2;
    if (mark.alignment & Qt::AlignLeft) left = mark.anchor.x();
    if (mark.alignment & Qt::AlignRight) left = mark.anchor.x() - size.width();
    double top = mark.anchor.y() - size.height() / 2;
    if (mark.alignment & Qt::AlignTop) top = mark.anchor.y();
    if (mark.alignment & Qt::AlignBottom) top = mark.anchor.y() - size.height();
    return {QPointF(left, top), size};
}

QSizeF annotationContentSize(const AnnotationBox &box) {
    double width = 0, height = 0;
    for (const AnnotationLine &line : box.lines) {
        const LineMetrics m = measure(line);
        width = std::max(width, m.width);
        height += m.height;
    }
    if (box.lines.size() > 1) height += box.lineSpacing * static_cast<double>(box.lines.size() - 1);
    return {width, height};
}

AnnotationLayout layoutAnnotation(const AnnotationMark &mark) {
    const AnnotationBox &box = mark.box;
    const QSizeF content = annotationContentSize(box);
    const QSizeF outer(content.width() + box.padding.left() + box.padding.right(),
                       content.height() + box.padding.top() + box.padding.bottom());
    AnnotationLayout layout;
    layout.box = placeBox(mark, outer);

    const double contentLeft = layout.box.left() + box.padding.left();
    double y = layout.box.top() + box.padding.top();
    for (const AnnotationLine &line : box.lines) {
        const LineMetrics m = measure(line);
        double x = contentLeft;
        if (box.lineAlignment & Qt::AlignHCenter) x += (content.width() - m.width) / 2;
        if (box.lineAlignment & Qt::AlignRight) x += content.width() - m.width;
        QList<QRectF> rects;
        QList<double> baselines;
        for (qsizetype i = 0; i < line.runs.size(); ++i) {
            const RunMetrics &r = m.runs[i];
            const double runHeight = r.ascent + r.descent;
            double top = y + (m.height - runHeight) / 2;
            if (line.alignment == AnnotationLine::VerticalAlignment::firstBaseline)
                top = y + m.ascent - r.ascent;
            rects.push_back(QRectF(x, top, r.width, runHeight));
            baselines.push_back(top + r.ascent);
            x += r.width + line.spacing;
        }
        layout.runRects.push_back(rects);
        layout.baselines.push_back(baselines);
        y += m.height + box.lineSpacing;
    }
    return layout;
}

QRectF annotationFrame(const AnnotationMark &mark) {
    const QRectF box = layoutAnnotation(mark).box;
    QRectF frame(QPointF(0, 0), box.size() * mark.scale);
    frame.moveCenter(box.center() + mark.offset);
    return frame;
}

void paintMarks(QPainter &painter, const Marks &marks, const SymbolPainter &symbols) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Mark &mark : marks)
        std::visit([&](const auto &m) { paint(painter, m, symbols); }, mark);
    painter.restore();
}

} // namespace rythmora::plot
