// The application's one updater: started with the application, asked by "Check for Updates…".
#pragma once

#include "platform/updater.h"

#include <memory>

namespace rythmora {

class UpdateController {
  public:
    // Starts the updater at once.
    explicit UpdateController(std::unique_ptr<Updater> updater);
    UpdateController(const UpdateController &) = delete;
    UpdateController &operator=(const UpdateController &) = delete;

    void checkForUpdatesAction();
    Updater &updater() const { return *updater_; }

  private:
    std::unique_ptr<Updater> updater_;
};

} // namespace rythmora
