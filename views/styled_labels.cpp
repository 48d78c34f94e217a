/*
 * Provides helpers that build coloured labels and a widget that paints a named symbol.
 * makeStyledLabel sets the font and routes the colour through setLabelColor. SymbolLabel takes its
 * symbol size from the font's ascent both when sizing and when painting.
 */
#include "views/styled_labels.h"

#include "ui/symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace rythmora {

QLabel *makeStyledLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color) {
    // Works on a copy of the label's palette so that only the WindowText role changes and all
    // other roles stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

SymbolLabel::SymbolLabel(const QString &name, const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent), name_(name), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::setSymbol(const QString &name, const QColor &color) {
    name_ = name;
    color_ = color;
    // A new symbol may have another width, so the layout is told as well as a repaint being asked
    // for.
    updateGeometry();
    update();
}

QSize SymbolLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QSizeF size = symbolSize(name_, metrics.ascent());
    // Width comes from the symbol, but height is the font's full line height, as for a text label
    // in the same font.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(metrics.height()))};
}

void SymbolLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const QSizeF size = symbolSize(name_, metrics.ascent());
    // The symbol is centred in whatever size the widget was given.
    const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    paintSymbol(painter, name_, box, color_);
}

} // namespace rythmora
