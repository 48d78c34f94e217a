// A dbus-daemon of our own for tests: no service folders, so nothing on the machine can be
// activated, and it can be paused to play a bus that has stopped answering.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace rythmora::testsupport {

class PrivateBusDaemon {
  public:
    PrivateBusDaemon() = default;
    ~PrivateBusDaemon();
    PrivateBusDaemon(const PrivateBusDaemon &) = delete;
    PrivateBusDaemon &operator=(const PrivateBusDaemon &) = delete;

    // Starts the daemon and waits for its address; false when it cannot be started.
    bool start();
    QString address() const { return address_; }

    // Stops the daemon in its tracks (SIGSTOP), and lets it go on again.
    void pause();
    void resume();

  private:
    QTemporaryDir root_;
    QString address_;
    pid_t pid_ = -1;
    bool paused_ = false;
};

} // namespace rythmora::testsupport
