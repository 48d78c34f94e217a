#include "charts/chart_style.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace rythmora::chartstyle {

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor red() { return QColor(255, 59, 48); }
QColor orange() { return QColor(255, 149, 0); }
QColor blue() { return QColor(0, 122, 255); }
QColor gray() { return QColor(142, 142, 147); }
QColor purple() { return QColor(175, 82, 222); }
QColor accent() { return blue(); }
QColor primaryLabel() { return QColor(0, 0, 0, 217); }
QColor secondaryLabel() { return QColor(0, 0, 0, 128); }
QColor tertiaryLabel() { return QColor(0, 0, 0, 66); }
QColor windowBackground() { return QColor(236, 236, 236); }
QColor ultraThinMaterial() { return QColor(246, 246, 246, 200); }
QColor regularMaterial() { return QColor(240, 240, 240, 235); }

plot::SymbolPainter symbolPainter() { return &paintSymbol; }

void paintSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color) {
    // Simple outlines until the application's symbol table is in place.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r =
        box.adjusted(box.width() * 0.1, box.height() * 0.1, -box.width() * 0.1, -box.height() * 0.1);
    if (name == QLatin1String("flag.fill")) {
        painter.setPen(QPen(color, std::max(1.0, r.width() * 0.12), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(r.left() + r.width() * 0.15, r.top()),
                         QPointF(r.left() + r.width() * 0.15, r.bottom()));
        QPolygonF flag({QPointF(r.left() + r.width() * 0.2, r.top()),
                        QPointF(r.right(), r.top() + r.height() * 0.25),
                        QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.55)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(flag);
    } else if (name == QLatin1String("waveform.path.ecg")) {
        painter.setPen(
            QPen(color, std::max(1.0, r.height() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double y = r.center().y();
        QPolygonF wave({QPointF(r.left(), y), QPointF(r.left() + r.width() * 0.3, y),
                        QPointF(r.left() + r.width() * 0.42, r.top()),
                        QPointF(r.left() + r.width() * 0.55, r.bottom()),
                        QPointF(r.left() + r.width() * 0.68, y), QPointF(r.right(), y)});
        painter.drawPolyline(wave);
    } else {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(r);
    }
    painter.restore();
}

} // namespace rythmora::chartstyle
