/*
 * Turns one pointer's raw events into the gestures reported through the handlers, tracking a
 * single press at a time. A press records where and when it began; each move and the owner's timer
 * call advanceTime, which resolves the pending long press as recognized or failed, while moves
 * also set the drag flag once the furthest distance from the press reaches the drag threshold.
 * Release and cancel clear the press state before any handler runs, then report the outcome.
 * Hover, leave and context-menu events reach their handlers directly, whatever the press state.
 */
#include "charts/gesture_recognizer.h"

#include <algorithm>
#include <cmath>

namespace rythmora::plot {

namespace {

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

void PointerGestureRecognizer::press(QPointF p, Time t) {
    // A second press while one is held is ignored, so the first press's location and time stay the
    // reference until release or cancel.
    if (pressed_) return;
    pressed_ = true;
    isDoubleClick_ = false;
    dragging_ = false;
    pressLocation_ = p;
    pressTime_ = t;
    maxDistance_ = 0;
    longPress_ = LongPress::pending;
}

void PointerGestureRecognizer::doubleClickPress(QPointF p, Time t) {
    // When the double-click press arrives alone, it starts the press itself; after an ordinary
    // press it only marks the held one.
    if (!pressed_) press(p, t);
    isDoubleClick_ = true;
}

void PointerGestureRecognizer::advanceTime(Time t) {
    if (!pressed_ || longPress_ != LongPress::pending) return;
    // Example: pressed at t, a call at t+399 ms leaves the long press pending and a call at t+400
    // ms resolves it.
    if (t - pressTime_ < longPressDuration) return;
    // maxDistance_ is the furthest the pointer has strayed, not where it is now, so wandering 12
    // points away and coming back still fails the long press.
    if (maxDistance_ > longPressMaximumMovement) {
        longPress_ = LongPress::failed;
        return;
    }
    longPress_ = LongPress::recognized;
    if (handlers_.longPressBegan) handlers_.longPressBegan(pressLocation_);
}

std::optional<PointerGestureRecognizer::Time> PointerGestureRecognizer::longPressDeadline() const {
    if (!pressed_ || longPress_ != LongPress::pending) return std::nullopt;
    return pressTime_ + longPressDuration;
}

void PointerGestureRecognizer::move(QPointF p, Time t, bool buttonDown) {
    if (!pressed_) {
        if (!buttonDown && handlers_.hover) handlers_.hover(p);
        return;
    }
    // A press held still long enough became a long press before this movement.
    advanceTime(t);
    maxDistance_ = std::max(maxDistance_, distance(p, pressLocation_));
    if (longPress_ == LongPress::pending && maxDistance_ > longPressMaximumMovement)
        longPress_ = LongPress::failed;
    if (!dragging_ && maxDistance_ >= dragMinimumDistance) dragging_ = true;

    const DragValue value{pressLocation_, p};
    if (dragging_ && handlers_.dragChanged) handlers_.dragChanged(value);
    if (longPress_ == LongPress::recognized && handlers_.longPressDragChanged)
        handlers_.longPressDragChanged(value);
}

void PointerGestureRecognizer::release(QPointF p, Time t) {
    if (!pressed_) return;
    advanceTime(t);
    const DragValue value{pressLocation_, p};
    // A release at least 4 points from the press counts as a drag even when no move reported it.
    const bool dragged = dragging_ || distance(p, pressLocation_) >= dragMinimumDistance;
    const bool wasDragging = dragging_;
    const bool doubleClick = isDoubleClick_;
    const bool longPressed = longPress_ == LongPress::recognized;
    // Reset first: a handler may open a popup that sends further events.
    pressed_ = false;
    isDoubleClick_ = false;
    dragging_ = false;
    longPress_ = LongPress::failed;

    if (dragged) {
        // A release far from the press with no movement reported in between still reports one change
        // first, so a drag is always classified before it ends.
        if (!wasDragging && handlers_.dragChanged) handlers_.dragChanged(value);
        if (handlers_.dragEnded) handlers_.dragEnded(value);
    } else {
        if (doubleClick && handlers_.doubleClick) handlers_.doubleClick(p);
        if (handlers_.click) handlers_.click(p);
    }
    // Reported after the click or drag-end handlers, whichever of them ran.
    if (longPressed && handlers_.longPressDragEnded) handlers_.longPressDragEnded(value);
}

void PointerGestureRecognizer::contextMenu(QPointF p) {
    if (handlers_.contextMenu) handlers_.contextMenu(p);
}

void PointerGestureRecognizer::leave() {
    if (handlers_.hoverEnded) handlers_.hoverEnded();
}

void PointerGestureRecognizer::cancel() {
    if (!pressed_) return;
    pressed_ = false;
    isDoubleClick_ = false;
    dragging_ = false;
    longPress_ = LongPress::failed;
    if (handlers_.cancelled) handlers_.cancelled();
}

} // namespace rythmora::plot
