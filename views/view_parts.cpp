/*
 * Holds colour and label helpers plus two small widgets. withOpacity scales a colour's own alpha.
 * ElidedLabel reports its full text width as its size hint and only an ellipsis as its minimum,
 * then elides to its actual width when painting, so a layout may squeeze it. SymbolLabel sizes and
 * paints a symbol at the font's ascent.
 */
#include "views/view_parts.h"

#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace rythmora {

QColor withOpacity(QColor color, double opacity) {
    // Multiplies the existing alpha rather than replacing it: alpha 0.5 at opacity 0.04 gives
    // 0.02. The clamp keeps any factor within 0…1.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QLabel *makeStyledLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The colour is read from the palette once, at construction; afterwards only setColor changes it.
ElidedLabel::ElidedLabel(QWidget *parent) : QWidget(parent), color_(palette().color(QPalette::WindowText)) {
    // Horizontally the label may shrink below its hint; its height stays one text line.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    text_ = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color) {
    // A colour change leaves the size unchanged, so only a repaint is needed.
    color_ = color;
    update();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // The narrowest useful width is the ellipsis alone.
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(color_);
    const QFontMetrics metrics(font());
    // Text wider than the widget is cut at the right and ends in "…".
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text_, Qt::ElideRight, width()));
}

SymbolLabel::SymbolLabel(const QString &name, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent), name_(name), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::setSymbol(const QString &name, const QColor &color) {
    name_ = name;
    color_ = color;
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QSizeF size = symbolSize(name_, metrics.ascent());
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(metrics.height()))};
}

void SymbolLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const QSizeF size = symbolSize(name_, metrics.ascent());
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    paintSymbol(painter, name_, box, color_);
}

} // namespace rythmora
