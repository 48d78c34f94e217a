// Alerts as message boxes, window-modal over the window that asked and opened without blocking
// (QMessageBox::open), so the event loop and the tests keep running.
#pragma once

#include "platform/alert_presenter.h"

#include <functional>

class QWidget;

namespace rythmora {

class MessageBoxAlertPresenter final : public AlertPresenter {
  public:
    // parentWindow: the window the box belongs to, asked each time; the active window when empty.
    explicit MessageBoxAlertPresenter(std::function<QWidget *()> parentWindow = {});

    // Object names: the box, and each button by its index ("alertButton0", "alertButton1", …).
    static constexpr const char *kBoxObjectName = "alertMessageBox";
    static QString buttonObjectName(int index);

    void present(const Alert &alert, Completion done = {}) override;

  private:
    std::function<QWidget *()> parentWindow_;
};

} // namespace rythmora
