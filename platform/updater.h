// Software updates. On a distribution-packaged desktop the package manager updates the program,
// so the Linux updater only tells the user so; a fake stands in for tests.
#pragma once

namespace rythmora {

class Updater {
  public:
    virtual ~Updater() = default;
    // Called once at launch.
    virtual void start() = 0;
    // The "Check for Updates…" command.
    virtual void checkForUpdates() = 0;
};

} // namespace rythmora
