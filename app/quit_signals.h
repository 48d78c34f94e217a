// Quitting on the signals a desktop session sends (SIGTERM at log-out, SIGINT from a terminal,
// SIGHUP when the terminal goes): the handler only writes a byte, and the event loop then runs the
// given action (the application's session end: a running recording stopped and saved, then the
// Quit command), so what waits to be written is written.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace rythmora {

class QuitSignals : public QObject {
    Q_OBJECT

  public:
    // onSignal runs on the event loop, once per signal received. One instance per process.
    explicit QuitSignals(std::function<void()> onSignal, QObject *parent = nullptr);
    ~QuitSignals() override;
    // False when the handlers could not be installed (the default behaviour stays).
    bool isInstalled() const { return notifier_ != nullptr; }

  private:
    std::function<void()> onSignal_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace rythmora
