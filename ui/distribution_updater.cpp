#include "ui/distribution_updater.h"

#include "ui/formatting.h"

namespace rythmora {

// Answers "Check for Updates" with a fixed alert saying that updates come from the distribution's
// package manager; a missing presenter makes the check do nothing.
DistributionUpdater::DistributionUpdater(std::shared_ptr<AlertPresenter> alerts)
    : alerts_(std::move(alerts)) {}

// The third member of the alert is left empty; both texts are looked up at each call.
Alert DistributionUpdater::updatesAlert() {
    return Alert{localizedText("Check for Updates"),
                 localizedText("Rythmora is updated through your distribution's package manager. Use it to "
                               "install new versions."),
                 {}};
}

void DistributionUpdater::checkForUpdates() {
    if (alerts_) alerts_->present(updatesAlert());
}

} // namespace rythmora
