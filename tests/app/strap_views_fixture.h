// The strap views over a live view model (simulated radio, virtual clock): a strap to connect, the
// pointer moved onto and off a widget, and the turns that let the views follow the view model.
#pragma once

#include "tests/workspace/live_view_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QWidget>

namespace rythmora::testsupport {

inline const DiscoveredStrap kOtherStrap{
    QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-00000000000b}")),
    QStringLiteral("Polar H10 C3D4"), -75};

class StrapViewsFixture : public LiveViewFixture {
  public:
    // A view model whose strap is not connected (yet); the start-up scan runs.
    void openWithoutStrap(BluetoothState radioState = BluetoothState::poweredOn) {
        ViewModelOptions options;
        options.radioState = radioState;
        vm = makeViewModel(std::move(options));
        nextTurn();
    }

    // The view model's deliveries, then the views' reading of it on the following turn.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            nextTurn();
            QApplication::processEvents();
        }
    }

    // Tests move the pointer with synthetic events; a widget shown where an earlier test left
    // the pointer starts out under it. Every test starts with the pointer off every window.
    void SetUp() override {
        LiveViewFixture::SetUp();
        movePointerAway();
    }
    void TearDown() override {
        movePointerAway();
        LiveViewFixture::TearDown();
    }
    static void movePointerAway() {
        QCursor::setPos(QPoint(-10000, -10000));
        QApplication::processEvents();
    }

    static void enter(QWidget *widget) {
        QEnterEvent event(QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                          widget->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget *widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
};

} // namespace rythmora::testsupport
