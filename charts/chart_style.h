// The colours and fonts the charts draw with, by the names the charts use.
#pragma once

#include <QColor>
#include <QFont>

namespace rythmora::chartstyle {

QColor withOpacity(QColor color, double opacity);

QColor red();
QColor orange();
QColor blue();
QColor gray();
QColor purple();
QColor accent();
QColor primaryLabel();
QColor secondaryLabel();
QColor tertiaryLabel();
QColor windowBackground();
QColor ultraThinMaterial();
QColor regularMaterial();

QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont monospacedSystemFont(double size, QFont::Weight weight = QFont::Normal);
QFont roundedSystemFont(double size, QFont::Weight weight = QFont::Normal);

enum class TextStyle { headline, subheadline, body, caption, caption2 };
QFont textFont(TextStyle style);

} // namespace rythmora::chartstyle
