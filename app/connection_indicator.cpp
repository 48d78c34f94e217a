/*
 * Draws the indicator as a symbol chosen from its connected and hovering flags. A left click runs
 * the host's disconnect action only in the disconnect-button form. Every change of either flag
 * goes through formChanged, which updates the tooltip, accessible name and press state before
 * repainting. Clicks in the other forms are ignored, so they pass on to the parent widget.
 */
#include "app/connection_indicator.h"

#include "ui/symbols.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace rythmora {

ConnectionIndicator::ConnectionIndicator(QWidget *parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kObjectName));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Run once so that the tooltip and accessible name match the initial not-connected form.
    formChanged();
}

void ConnectionIndicator::setConnected(bool connected) {
    if (connected == isConnected_) return;
    isConnected_ = connected;
    formChanged();
}

void ConnectionIndicator::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    formChanged();
}

void ConnectionIndicator::formChanged() {
    const ConnectionIndicatorLook look = connectionIndicatorLook(form());
    setToolTip(look.help);
    // Read out as the button it is while it can disconnect.
    setAccessibleName(look.clickable ? look.help : QString());
    // A press that started on the button is dropped when the form stops being clickable, for
    // example when the pointer leaves the row, so the later release cannot disconnect.
    if (!look.clickable) isPressed_ = false;
    update();
}

QSize ConnectionIndicator::sizeHint() const {
    // The symbol at the size of the surrounding text.
    const int side = static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
    return {side, side};
}

void ConnectionIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ConnectionIndicatorLook look = connectionIndicatorLook(form());
    // 85% of the shorter side, centred: a 20×16 widget draws a square of 13.6 points.
    const qreal side = std::min(width(), height()) * 0.85;
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect()).center());
    paintSymbol(painter, look.symbol, square, look.color);
}

void ConnectionIndicator::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !connectionIndicatorLook(form()).clickable) {
        event->ignore(); // the host's click
        return;
    }
    isPressed_ = true;
    event->accept();
}

void ConnectionIndicator::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !isPressed_) {
        event->ignore();
        return;
    }
    isPressed_ = false;
    event->accept();
    // Released outside: the click is withdrawn, as with any button.
    if (rect().contains(event->position().toPoint()) && connectionIndicatorLook(form()).clickable &&
        onDisconnect_)
        onDisconnect_();
}

void ConnectionIndicator::enterEvent(QEnterEvent *event) {
    QWidget::enterEvent(event);
    emit pointerEntered();
}

void ConnectionIndicator::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

} // namespace rythmora
