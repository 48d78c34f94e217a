#include "ui/elided_label.h"

#include "model/numeric.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace rythmora {

// Keeps the whole text and elides it only when painting and when shownText is asked, from the
// width at that moment. The size hint measures the whole text, and the minimum width is that of
// the ellipsis.
ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent), color_(palette().color(QPalette::WindowText)), mode_(mode) {
    // A fixed vertical policy keeps the height at one line of the font.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    text_ = text;
    // Assistive tools get the whole text, not the elided one.
    setAccessibleName(text);
    // The size hint depends on the text, so the layout is asked to recompute it.
    updateGeometry();
    update();
}

// Computed at each call from the current width. Mode and width changes need only a repaint, since
// nothing elided is stored.
QString ElidedLabel::shownText() const { return QFontMetrics(font()).elidedText(text_, mode_, width()); }

void ElidedLabel::setColor(const QColor &color) {
    color_ = color;
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
    // The hint does not depend on the mode, so only a repaint is asked for.
    mode_ = mode;
    update();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // Eliding measures with fractional advances: a width of the rounded advance can cut a text that
    // fits, so the hint leaves the rounding's pixel.
    const int width = clampedInt(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 1;
    // Empty text asks for no width but still for a line's height.
    return {text_.isEmpty() ? 0 : width, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // The narrowest useful width is the ellipsis on its own.
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace rythmora
