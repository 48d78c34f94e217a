// Keeps a test program away from the user's files and desktop: HOME and the XDG folders point
// into a temporary folder, and (when asked) a private bus daemon serves as the session bus, so
// parallel test processes never meet on one bus and nothing reaches a real notification service.
#pragma once

#include "tests/support/bus_daemon.h"

#include <QString>
#include <QTemporaryDir>

namespace rythmora::testsupport {

class IsolatedEnvironment {
  public:
    // Must run before the application object is created.
    explicit IsolatedEnvironment(bool withSessionBus);
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment &) = delete;
    IsolatedEnvironment &operator=(const IsolatedEnvironment &) = delete;

    QString home() const;

  private:
    void startBus();

    QTemporaryDir root_;
    PrivateBusDaemon bus_;
};

enum class TestApplication { gui, widgets };

// The body of every Qt test main (tests/support/test_main.cpp): isolates the process, creates the
// application object on the offscreen platform and runs the tests.
int runQtTests(int argc, char **argv, bool withSessionBus,
               TestApplication application = TestApplication::gui);

} // namespace rythmora::testsupport
