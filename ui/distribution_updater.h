// Updates on a distribution-packaged desktop: nothing runs at launch, and "Check for Updates…"
// says that the package manager brings new versions.
#pragma once

#include "platform/alert_presenter.h"
#include "platform/updater.h"

#include <memory>

namespace rythmora {

class DistributionUpdater final : public Updater {
  public:
    explicit DistributionUpdater(std::shared_ptr<AlertPresenter> alerts);

    void start() override {}
    void checkForUpdates() override;

    // The alert checkForUpdates presents, with its texts looked up.
    static Alert updatesAlert();

  private:
    std::shared_ptr<AlertPresenter> alerts_;
};

} // namespace rythmora
