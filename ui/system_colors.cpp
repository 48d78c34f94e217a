/*
 * Gives the views their named colours. Hues are fixed values chosen by a switch, while the
 * foreground levels, the accent and the window background are read from the active application
 * palette on every call. withOpacity scales an existing alpha and keeps it within 0 to 1.
 */
#include "ui/system_colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace rythmora {

namespace {

QColor foreground(qreal opacity) {
    QColor color = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

QColor systemColor(SystemColor color) {
    switch (color) {
    case SystemColor::red:
        return QColor(0xFF, 0x3B, 0x30);
    case SystemColor::orange:
        return QColor(0xFF, 0x95, 0x00);
    case SystemColor::yellow:
        return QColor(0xFF, 0xCC, 0x00);
    case SystemColor::green:
        return QColor(0x34, 0xC7, 0x59);
    case SystemColor::mint:
        return QColor(0x00, 0xC7, 0xBE);
    case SystemColor::blue:
        return QColor(0x00, 0x7A, 0xFF);
    case SystemColor::indigo:
        return QColor(0x58, 0x56, 0xD6);
    case SystemColor::purple:
        return QColor(0xAF, 0x52, 0xDE);
    case SystemColor::gray:
        return QColor(0x8E, 0x8E, 0x93);
    }
    // A value that matches no case falls back to the same gray as SystemColor::gray.
    return QColor(0x8E, 0x8E, 0x93);
}

QColor primaryForeground() { return foreground(1.0); }

QColor secondaryForeground() { return foreground(0.5); }

QColor tertiaryForeground() { return foreground(0.25); }

QColor accentColor() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight); }

QColor windowBackground() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

QColor withOpacity(QColor color, double opacity) {
    // The product is clamped: an alpha of 0.8 times 2.0 gives 1.0, and any negative factor gives
    // 0.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace rythmora
