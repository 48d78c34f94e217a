#include "charts/chart_style.h"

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

QFont systemFont(double size, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(double size, QFont::Weight weight) {
    QFont font = systemFont(size, weight);
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    return font;
}

QFont roundedSystemFont(double size, QFont::Weight weight) { return systemFont(size, weight); }

QFont textFont(TextStyle style) {
    switch (style) {
    case TextStyle::headline:
        return systemFont(13, QFont::Bold);
    case TextStyle::subheadline:
        return systemFont(11);
    case TextStyle::body:
        return systemFont(13);
    case TextStyle::caption:
    case TextStyle::caption2:
        return systemFont(10);
    }
    return systemFont(13);
}

} // namespace rythmora::chartstyle
