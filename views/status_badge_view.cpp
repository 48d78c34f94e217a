/*
 * Draws a StatusBadge as a tinted rounded rectangle holding a dot or symbol and one line of
 * caption text. setBadge stores the badge and decides whether the size or only the picture
 * changed. sizeHint and paintEvent both take their measures from the same caption font, at the
 * badge's weight, and the same mark size, so what is painted fits what was asked for.
 */
#include "views/status_badge_view.h"

#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/styled_labels.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rythmora {

StatusBadgeView::StatusBadgeView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusBadgeView::setBadge(const StatusBadge &badge) {
    // The defaulted operator== compares every field, so an identical badge triggers no relayout or
    // repaint.
    if (badge == badge_) return;
    // Only fields that enter sizeHint count here; colour and opacity changes need just a repaint.
    const bool resized = badge.text != badge_.text || badge.fontWeight != badge_.fontWeight ||
                         badge.leading.kind != badge_.leading.kind ||
                         badge.leading.symbolName != badge_.leading.symbolName;
    badge_ = badge;
    setAccessibleName(badge_.text);
    // Tells the layout the hint changed, so a longer text widens the badge at once.
    if (resized) updateGeometry();
    update();
}

QFont StatusBadgeView::textFont() const { return rythmora::textFont(TextStyle::caption, badge_.fontWeight); }

QSizeF StatusBadgeView::markSize() const {
    // A dot is always 7 × 7, whatever the font.
    if (badge_.leading.kind == BadgeMark::Kind::dot) return {dotDiameter, dotDiameter};
    // A symbol in the caption font, at the height of its capitals.
    return symbolSize(badge_.leading.symbolName, QFontMetricsF(textFont()).ascent());
}

QSize StatusBadgeView::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    const QSizeF mark = markSize();
    // For example, a dot and 100 px of text: 8 + 7 + 6 + 100 + 8 = 129.
    const double width =
        2 * horizontalPadding + mark.width() + spacing + metrics.horizontalAdvance(badge_.text);
    // The taller of the mark and the text line, plus 4 above and below.
    const double height = 2 * verticalPadding + std::max(mark.height(), metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void StatusBadgeView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Opacity scales the badge colour's alpha, e.g. 0.12 of an opaque colour gives a faint tint of
    // the same hue.
    painter.fillPath(background, withOpacity(badge_.color, badge_.opacity));

    const QSizeF mark = markSize();
    // The mark sits at the left padding, centred vertically.
    const QRectF markRect(QPointF(horizontalPadding, (height() - mark.height()) / 2), mark);
    if (badge_.leading.kind == BadgeMark::Kind::dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge_.leading.color);
        painter.drawEllipse(markRect);
    } else {
        paintSymbol(painter, badge_.leading.symbolName, markRect, badge_.leading.color);
    }

    painter.setFont(textFont());
    painter.setPen(badge_.color);
    const double textLeft = markRect.right() + spacing;
    // The text box runs from after the mark to the widget's right edge and is centred vertically
    // on a single line.
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, badge_.text);
}

} // namespace rythmora
