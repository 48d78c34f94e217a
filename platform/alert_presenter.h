// Alerts: a title, a message and a row of buttons, shown without blocking the caller.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace rythmora {

enum class AlertButtonRole {
    normal,
    cancel,      // also what Escape chooses
    destructive, // shown as such; never the default button
};

struct AlertButton {
    QString title;
    AlertButtonRole role = AlertButtonRole::normal;
};

struct Alert {
    QString title;
    QString message; // shown as plain text, never interpreted as markup
    // In order; none means a single "OK".
    std::vector<AlertButton> buttons;
};

class AlertPresenter {
  public:
    // The index of the chosen button in Alert::buttons (0 for the implicit "OK").
    using Completion = std::function<void(int buttonIndex)>;

    virtual ~AlertPresenter() = default;
    // Returns at once; done runs once, later, when the user has chosen a button.
    virtual void present(const Alert &alert, Completion done = {}) = 0;
};

} // namespace rythmora
