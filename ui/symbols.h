// The icons of the views, by the names the views use ("flag.fill", "battery.25", "xmark.circle.fill").
//
// Every icon is one of our own single-colour SVG drawings compiled into the program, so it looks
// the same on every desktop and under the offscreen platform, takes any colour, and draws as
// vectors into the PDF report. A name that has no drawing gives a null icon and draws nothing
// (with one console line per name, so a missing drawing shows up in testing).
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace rythmora {

// Every name that has a drawing, sorted.
QStringList symbolNames();
bool hasSymbol(const QString &name);

// The icon in the application palette's text colour, read whenever it is drawn (a palette change
// shows at the next repaint); the selected mode uses the highlighted-text colour.
QIcon symbolIcon(const QString &name);
// The icon in one colour; a translucent colour keeps its opacity.
// Both forms draw a disabled icon at a third of their opacity.
QIcon symbolIcon(const QString &name, const QColor &tint);

// Draws the symbol in color as vectors, centred in rect with its own proportions.
void paintSymbol(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);

// The symbol's size at a given height (most are square; batteries and a few others are wider).
// Empty for an unknown name.
QSizeF symbolSize(const QString &name, qreal height);

} // namespace rythmora
