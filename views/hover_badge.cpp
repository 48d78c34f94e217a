/*
 * Draws a symbol and, while hovered, a label inside a tinted capsule, all driven by one progress
 * value from 0 to 1. Pointer events decide hovering by the capsule's shape. setHovering restarts
 * the animation from the current progress, and each animation step stores the progress, asks the
 * layout for a new size and repaints. Size and painting both read hoverBadgeAppearance for the
 * same progress, so the geometry and what is drawn stay in step.
 */
#include "views/hover_badge.h"

#include "ui/symbols.h"
#include "ui/system_colors.h"
#include "ui/text_styles.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace rythmora {

namespace {
constexpr double kSpacing = 4;

QFont symbolFont() { return systemFont(11, QFont::DemiBold); }
QFont labelFont() { return textFont(TextStyle::caption2); }
// The symbol is sized to the font's ascent, both when measuring and when painting.
double symbolHeight() { return QFontMetricsF(symbolFont()).ascent(); }
} // namespace

HoverBadge::HoverBadge(const QString &systemName, const QColor &color, const QString &label, QWidget *parent)
    : QWidget(parent), systemName_(systemName), color_(color), label_(label),
      animation_(new QVariantAnimation(this)) {
    setMouseTracking(true);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_->setDuration(animationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    // updateGeometry is needed because the width hint changes with progress. Without it, the
    // layout would keep the old width while the label grows.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toDouble();
        updateGeometry();
        update();
    });
}

QSizeF HoverBadge::contentSize(double progress) const {
    const HoverBadgeAppearance a = hoverBadgeAppearance(progress);
    const QSizeF symbol = symbolSize(systemName_, symbolHeight());
    const QFontMetricsF labelMetrics(labelFont());
    // The label grows in with the animation, so the row around it widens smoothly.
    const double labelWidth =
        a.labelOpacity > 0 ? (kSpacing + labelMetrics.horizontalAdvance(label_)) * a.labelOpacity : 0;
    const double height = std::max(symbol.height(), a.labelOpacity > 0 ? labelMetrics.height() : 0.0);
    return {2 * a.horizontalPadding + symbol.width() + labelWidth, 2 * a.verticalPadding + height};
}

QSize HoverBadge::sizeHint() const {
    // As tall as when hovered, so the row the badge stands in does not jump.
    const QSizeF now = contentSize(progress_);
    const QSizeF hovered = contentSize(1);
    // The width follows the animation while the height stays at its hovered value. Both are
    // rounded up, so the content is not cut off by rounding down.
    return {static_cast<int>(std::ceil(now.width())), static_cast<int>(std::ceil(hovered.height()))};
}

void HoverBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const HoverBadgeAppearance a = hoverBadgeAppearance(progress_);
    const QRectF r(rect());
    if (a.backgroundOpacity > 0) {
        QColor fill = color_;
        fill = withOpacity(fill, a.backgroundOpacity);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(capsule, fill);
    }
    const QSizeF symbol = symbolSize(systemName_, symbolHeight());
    const QRectF symbolRect(QPointF(a.horizontalPadding, (r.height() - symbol.height()) / 2), symbol);
    paintSymbol(painter, systemName_, symbolRect, color_);
    if (a.labelOpacity > 0) {
        painter.setOpacity(a.labelOpacity);
        painter.setFont(labelFont());
        painter.setPen(color_);
        // The label starts after the symbol and the spacing. While the widget is still narrow
        // mid-animation, the label is cut at the widget's edge as it grows in.
        const QRectF labelRect(symbolRect.right() + kSpacing, 0, r.width(), r.height());
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label_);
    }
}

void HoverBadge::mouseMoveEvent(QMouseEvent *event) {
    // Hover is decided by the capsule, not the rectangle, because the rectangle's corners lie
    // outside the rounded ends. Mouse tracking is on, so moves arrive without a pressed button.
    setHovering(capsuleContains(QRectF(rect()), event->position()));
    QWidget::mouseMoveEvent(event);
}

void HoverBadge::enterEvent(QEnterEvent *event) {
    setHovering(capsuleContains(QRectF(rect()), event->position()));
    QWidget::enterEvent(event);
}

void HoverBadge::leaveEvent(QEvent *event) {
    // Leaving the widget always ends hovering, whatever the last point tested.
    setHovering(false);
    QWidget::leaveEvent(event);
}

void HoverBadge::setHovering(bool hovering) {
    // Repeated states are ignored, so mouse moves do not keep restarting the animation. Starting
    // from the current progress lets a reversal midway turn back smoothly instead of jumping.
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    animation_->stop();
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
    emit hoveringChanged(hovering);
}

} // namespace rythmora
