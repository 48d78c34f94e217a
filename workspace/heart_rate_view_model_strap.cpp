// The strap's published state taken into the view model, with what a connection, a
// disconnection or Bluetooth coming back does to the rest of the window.
#include "workspace/heart_rate_view_model.h"

#include "model/text_format.h"
#include "preferences/preferences_store.h"

namespace rythmora {

namespace {

bool isNamed(const std::optional<QString> &name) { return name && !name->isEmpty(); }

} // namespace

void HeartRateViewModel::applyStrapState(const StrapAcquisitionState &state) {
    const StrapStatus::Transition transition = strapStatus_.apply(state);

    // The first strap connected while none is the favourite becomes it. Only on the connection
    // itself: a favourite the user clears while connected stays cleared.
    if (transition.connected && !isNamed(preferences_.favoriteStrapName()))
        coordinator_->setFavoriteStrap(state.connectedStrap->name);

    if (transition.disconnected) {
        live_.setInstantaneousBPM(0);
        strapStatus_.setBatteryLevel(std::nullopt);
        // A recording that this disconnection ends is completed a turn later: its file and
        // record still get the markers placed during it.
        if (!isRecordingUnderWay()) live_.clearRecordingMarkers();
        live_.clearLiveView();
        recordingCoordinator_->handleStrapDisconnected();
    }

    if (transition.bluetoothTurnedOn && !state.connectedStrap)
        coordinator_->startScanning(scanTimeoutSeconds);

    updateStatusText(state);
}

void HeartRateViewModel::updateStatusText(const StrapAcquisitionState &state) {
    strapStatus_.takeStatusText(state);
}

void HeartRateViewModel::toggleFavorite(const DiscoveredStrap &strap) {
    coordinator_->setFavoriteStrap(coordinator_->isFavorite(strap) ? std::nullopt
                                                                   : std::optional<QString>(strap.name));
    // The inspector shows the new favourite now; the coordinator's next state confirms it.
    strapStatus_.setFavoriteStrapName(coordinator_->state().favoriteStrapName);
}

} // namespace rythmora
