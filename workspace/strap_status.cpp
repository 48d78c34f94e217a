/*
 * Mirrors the acquisition coordinator's state for the window. apply() first derives the transition
 * and whether a new strap appeared by comparing the incoming state with the stored fields. It then
 * overwrites those fields through publish(), so each property emits changed() in a fixed order.
 * apply() leaves the status line alone, so takeStatusText() must be called for it. The
 * once-per-launch automatic opening of the inspector depends on hasAutoOpenedInspector_, which
 * only apply() and its setter change.
 */
#include "workspace/strap_status.h"

#include "model/text_format.h"

#include <algorithm>
#include <utility>

namespace rythmora {

StrapStatus::StrapStatus(std::optional<QString> favoriteStrapName, QObject *parent)
    : QObject(parent), statusText_(localizedText("Searching for straps\u2026")),
      favoriteStrapName_(std::move(favoriteStrapName)) {}

template <typename T> void StrapStatus::publish(T &field, T value, ViewModelProperty property) {
    field = std::move(value);
    emit changed(property);
}

StrapStatus::Transition StrapStatus::apply(const StrapAcquisitionState &state) {
    // Transitions are found by comparing with what was shown until now, so a state delivered twice
    // triggers nothing the second time.
    Transition transition;
    // These must be read before the publish calls below overwrite the fields they compare against.
    // For example, a stored empty id and a state holding a strap give connected true, and the same
    // state delivered again gives false.
    transition.connected = !connectedStrapID_ && state.connectedStrap;
    transition.disconnected = connectedStrapID_ && !state.connectedStrap;
    transition.bluetoothTurnedOn = !isBluetoothEnabled_ && state.isBluetoothEnabled;

    // A strap counts as new when its id is absent from the previous list, so a renamed strap is
    // not new. Previous [A] with incoming [A, B] gives true; incoming [A] alone gives false.
    const bool listsNewStrap = std::any_of(
        state.discoveredStraps.begin(), state.discoveredStraps.end(), [this](const DiscoveredStrap &strap) {
            return std::none_of(discoveredStraps_.begin(), discoveredStraps_.end(),
                                [&strap](const DiscoveredStrap &known) { return known.id == strap.id; });
        });

    publish(discoveredStraps_, state.discoveredStraps, ViewModelProperty::discoveredStraps);
    // The explicit std::optional<QUuid> gives both branches the field's exact type, which
    // publish() needs because T is deduced from both arguments.
    publish(connectedStrapID_,
            state.connectedStrap ? std::optional<QUuid>(state.connectedStrap->id) : std::nullopt,
            ViewModelProperty::connectedStrapID);
    publish(batteryLevel_, state.batteryLevel, ViewModelProperty::batteryLevel);
    publish(isBluetoothEnabled_, state.isBluetoothEnabled, ViewModelProperty::isBluetoothEnabled);
    publish(isScanning_, state.isScanning(), ViewModelProperty::isScanning);
    publish(canReconnect_, state.canReconnect, ViewModelProperty::canReconnect);
    publish(favoriteStrapName_, state.favoriteStrapName, ViewModelProperty::favoriteStrapName);

    // Matched by name, not id; false whenever the state has no favourite name.
    const bool favoriteListed =
        state.favoriteStrapName && std::any_of(state.discoveredStraps.begin(), state.discoveredStraps.end(),
                                               [&state](const DiscoveredStrap &strap) {
                                                   return strap.name == *state.favoriteStrapName;
                                               });
    // The flag is set only here, so after the first automatic opening nothing reopens the
    // inspector until setHasAutoOpenedInspector(false) is called.
    if (!state.connectedStrap && listsNewStrap && !favoriteListed && !hasAutoOpenedInspector_) {
        setIsInspectorPresented(true);
        hasAutoOpenedInspector_ = true;
    }
    return transition;
}

void StrapStatus::takeStatusText(const StrapAcquisitionState &state) {
    publish(statusText_, statusText(state), ViewModelProperty::statusText);
}

// The checks run in priority order: Bluetooth off wins over connecting, connecting over connected,
// and connected over scanning or reconnection.
QString StrapStatus::statusText(const StrapAcquisitionState &state) {
    if (!state.isBluetoothEnabled) return localizedText("Bluetooth disabled");
    // Fixed, whatever the user's language.
    if (state.isConnecting())
        return QStringLiteral("Connexion à ") + state.status.name() + QStringLiteral("\u2026");
    if (state.connectedStrap) return formatKey("Connected to %@", state.connectedStrap->name);
    if (state.isScanning()) return localizedText("Searching for straps\u2026");
    if (state.canReconnect) return localizedText("Disconnected");
    return localizedText("Searching for straps\u2026");
}

void StrapStatus::setFavoriteStrapName(const std::optional<QString> &name) {
    publish(favoriteStrapName_, name, ViewModelProperty::favoriteStrapName);
}

void StrapStatus::setIsInspectorPresented(bool presented) {
    publish(isInspectorPresented_, presented, ViewModelProperty::isInspectorPresented);
}

void StrapStatus::setBatteryLevel(const std::optional<int64_t> &level) {
    publish(batteryLevel_, level, ViewModelProperty::batteryLevel);
}

} // namespace rythmora
