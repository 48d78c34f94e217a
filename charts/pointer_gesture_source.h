// Feeds a widget's pointer events to a gesture recogniser: left-button presses, double clicks,
// movements and releases, context-menu requests and the pointer leaving, each with the time of a
// clock, and a timer that lets a long press complete while the pointer rests.
#pragma once

#include "charts/gesture_recognizer.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace rythmora::plot {

class PointerGestureSource : public QObject {
    Q_OBJECT

  public:
    using Clock = std::function<PointerGestureRecognizer::Time()>;

    // Watches the surface (and turns on its mouse tracking, for hover); the surface still gets
    // every event itself but the context-menu request, which is the recogniser's.
    explicit PointerGestureSource(QWidget *surface);

    void setHandlers(PointerGestureRecognizer::Handlers handlers) {
        recognizer_.setHandlers(std::move(handlers));
    }
    // A steady clock unless a test sets one.
    void setClock(Clock clock);
    Clock clock() const { return clock_; }
    PointerGestureRecognizer &recognizer() { return recognizer_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void armLongPress();

    PointerGestureRecognizer recognizer_;
    Clock clock_;
    QTimer longPressTimer_;
};

} // namespace rythmora::plot
