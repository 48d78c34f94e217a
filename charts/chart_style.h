// The platform colours the charts draw with, by the names the charts use, and the symbol painter
// handed to the plot core.
#pragma once

#include "charts/plot_marks.h"

#include <QColor>

namespace rythmora::chartstyle {

QColor red();
QColor orange();
QColor blue();
QColor gray();
QColor purple();
QColor accent();
QColor primaryLabel();
QColor secondaryLabel();
QColor tertiaryLabel();
QColor ultraThinMaterial();
QColor regularMaterial();

// Draws the named symbols the charts use.
plot::SymbolPainter symbolPainter();
void paintSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color);

} // namespace rythmora::chartstyle
