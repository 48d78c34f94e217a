#include "charts/pointer_gesture_source.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace rythmora::plot {

namespace {

PointerGestureRecognizer::Time steadyNow() { return std::chrono::steady_clock::now(); }

} // namespace

PointerGestureSource::PointerGestureSource(QWidget *surface) : QObject(surface), clock_(steadyNow) {
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
    longPressTimer_.setSingleShot(true);
    connect(&longPressTimer_, &QTimer::timeout, this, [this] {
        // The timer has measured the press; a clock that stood still (in a test) must not undo that.
        if (const auto deadline = recognizer_.longPressDeadline())
            recognizer_.advanceTime(std::max(clock_(), *deadline));
    });
}

void PointerGestureSource::setClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(steadyNow); }

void PointerGestureSource::armLongPress() {
    if (const auto deadline = recognizer_.longPressDeadline()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - clock_());
        longPressTimer_.start(static_cast<int>(std::clamp<int64_t>(wait.count(), 0, 10000)));
    }
}

bool PointerGestureSource::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            recognizer_.press(mouse->position(), clock_());
            armLongPress();
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const bool wasPressed = recognizer_.isPressed();
            recognizer_.doubleClickPress(mouse->position(), clock_());
            if (!wasPressed) armLongPress();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        recognizer_.move(mouse->position(), clock_(), mouse->buttons() & Qt::LeftButton);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            longPressTimer_.stop();
            recognizer_.release(mouse->position(), clock_());
        }
        break;
    }
    case QEvent::ContextMenu:
        // Taken here, so that it does not travel on to a parent's menu.
        recognizer_.contextMenu(static_cast<QContextMenuEvent *>(event)->pos());
        event->accept();
        return true;
    case QEvent::Leave:
        recognizer_.leave();
        break;
    case QEvent::Hide:
        longPressTimer_.stop();
        recognizer_.cancel();
        break;
    default:
        break;
    }
    return false;
}

} // namespace rythmora::plot
