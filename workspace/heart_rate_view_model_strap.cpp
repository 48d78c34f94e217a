// The strap's published state taken into the view model, and the status line.
#include "workspace/heart_rate_view_model.h"

#include "model/text_format.h"
#include "preferences/preferences_store.h"

#include <algorithm>

namespace rythmora {

namespace {

bool isNamed(const std::optional<QString> &name) { return name && !name->isEmpty(); }

} // namespace

void HeartRateViewModel::applyStrapState(const StrapAcquisitionState &state) {
    // Transitions are found by comparing with what this view model showed until now, so a state
    // delivered twice triggers nothing the second time.
    const std::optional<QUuid> previousConnectedStrapID = connectedStrapID_;
    const bool previousBluetoothEnabled = isBluetoothEnabled_;

    const bool listsNewStrap = std::any_of(
        state.discoveredStraps.begin(), state.discoveredStraps.end(), [this](const DiscoveredStrap &strap) {
            return std::none_of(discoveredStraps_.begin(), discoveredStraps_.end(),
                                [&strap](const DiscoveredStrap &known) { return known.id == strap.id; });
        });

    setDiscoveredStraps(state.discoveredStraps);
    setConnectedStrapID(state.connectedStrap ? std::optional<QUuid>(state.connectedStrap->id) : std::nullopt);
    setBatteryLevel(state.batteryLevel);
    setIsBluetoothEnabled(state.isBluetoothEnabled);
    setIsScanning(state.isScanning());
    setCanReconnect(state.canReconnect);
    setFavoriteStrapName(state.favoriteStrapName);

    // The first strap connected while none is the favourite becomes it. Only on the connection
    // itself: a favourite the user clears while connected stays cleared.
    if (!previousConnectedStrapID && state.connectedStrap && !isNamed(preferences_.favoriteStrapName()))
        coordinator_->setFavoriteStrap(state.connectedStrap->name);

    const bool favoriteListed =
        state.favoriteStrapName && std::any_of(state.discoveredStraps.begin(), state.discoveredStraps.end(),
                                               [&state](const DiscoveredStrap &strap) {
                                                   return strap.name == *state.favoriteStrapName;
                                               });
    if (!state.connectedStrap && listsNewStrap && !favoriteListed && !hasAutoOpenedInspector_) {
        setIsInspectorPresented(true);
        hasAutoOpenedInspector_ = true;
    }

    if (previousConnectedStrapID && !state.connectedStrap) {
        setInstantaneousBPM(0);
        setBatteryLevel(std::nullopt);
        setRRHistory({});
        cumulativeTimeSeconds_ = 0;
        setLiveMarkers({});
        // A recording that this disconnection ends is completed a turn later: its file and
        // record still get the markers placed during it.
        if (!isRecordingUnderWay()) recordingMarkers_.clear();
        setIsMarkerPlacementArmed(false);
        recordingCoordinator_->handleStrapDisconnected();
    }

    if (!previousBluetoothEnabled && state.isBluetoothEnabled && !state.connectedStrap)
        coordinator_->startScanning(scanTimeoutSeconds);

    updateStatusText(state);
}

void HeartRateViewModel::updateStatusText(const StrapAcquisitionState &state) {
    QString text;
    if (!state.isBluetoothEnabled)
        text = localizedText("Bluetooth disabled");
    else if (state.isConnecting())
        // Fixed, whatever the user's language.
        text = QStringLiteral("Connexion à ") + state.status.name() + QStringLiteral("\u2026");
    else if (state.connectedStrap)
        text = formatKey("Connected to %@", state.connectedStrap->name);
    else if (state.isScanning())
        text = localizedText("Searching for straps\u2026");
    else if (state.canReconnect)
        text = localizedText("Disconnected");
    else
        text = localizedText("Searching for straps\u2026");
    setStatusText(text);
}

void HeartRateViewModel::toggleFavorite(const DiscoveredStrap &strap) {
    coordinator_->setFavoriteStrap(coordinator_->isFavorite(strap) ? std::nullopt
                                                                   : std::optional<QString>(strap.name));
    // The inspector shows the new favourite now; the coordinator's next state confirms it.
    setFavoriteStrapName(coordinator_->state().favoriteStrapName);
}

} // namespace rythmora
