/*
 * Owns the updater and starts it at construction, throwing on a null one, and passes the menu's
 * check on to it.
 */
#include "app/update_controller.h"

#include <stdexcept>

namespace rythmora {

UpdateController::UpdateController(std::unique_ptr<Updater> updater) : updater_(std::move(updater)) {
    if (!updater_) throw std::invalid_argument("UpdateController needs an updater");
    updater_->start();
}

void UpdateController::checkForUpdatesAction() { updater_->checkForUpdates(); }

} // namespace rythmora
