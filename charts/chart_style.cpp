#include "charts/chart_style.h"

#include "ui/symbols.h"
#include "ui/system_colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace rythmora::chartstyle {

QColor red() { return systemColor(SystemColor::red); }
QColor orange() { return systemColor(SystemColor::orange); }
QColor blue() { return systemColor(SystemColor::blue); }
QColor gray() { return systemColor(SystemColor::gray); }
QColor purple() { return systemColor(SystemColor::purple); }
QColor accent() { return accentColor(); }
QColor primaryLabel() { return primaryForeground(); }
QColor secondaryLabel() { return secondaryForeground(); }
QColor tertiaryLabel() { return tertiaryForeground(); }

// Translucent layers of the content colour, lighter than the window in a light palette: the badge
// and read-outs stand out from the chart and stay legible while the lines beneath show through.
QColor ultraThinMaterial() {
    return withOpacity(QGuiApplication::palette().color(QPalette::Active, QPalette::Base), 0.72);
}
QColor regularMaterial() {
    return withOpacity(QGuiApplication::palette().color(QPalette::Active, QPalette::Base), 0.9);
}

plot::SymbolPainter symbolPainter() { return &chartstyle::paintSymbol; }

void paintSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color) {
    rythmora::paintSymbol(painter, name, box, color);
}

} // namespace rythmora::chartstyle
