// The named colours of the views. Hues are fixed sRGB values, the same on every desktop and in
// the PDF; the foreground levels and the accent follow the application palette, read at each call
// so that a palette change shows at the next repaint.
#pragma once

#include <QColor>

namespace rythmora {

enum class SystemColor { red, orange, yellow, green, mint, blue, indigo, purple, gray };

QColor systemColor(SystemColor color);

// The palette's text colour at full, half and a quarter of its opacity (primary, secondary and
// tertiary labels).
QColor primaryForeground();
QColor secondaryForeground();
QColor tertiaryForeground();
// The palette's highlight: the colour of prominent buttons and selected controls.
QColor accentColor();
// The palette's window colour, behind what the charts draw.
QColor windowBackground();

// The colour with its own opacity scaled by the factor, kept within 0…1.
QColor withOpacity(QColor color, double opacity);

} // namespace rythmora
