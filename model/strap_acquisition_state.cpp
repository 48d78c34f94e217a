/*
 * Hashes the strap acquisition types the same way their equality compares them, and builds changed
 * copies of the acquisition state. copy() starts from the current state and overlays only the
 * fields that a Changes value sets.
 */
#include "model/strap_acquisition_state.h"

#include <QHashFunctions>

namespace rythmora {

// Only the identifier is hashed, as DiscoveredStrap's equality compares, so a strap heard again
// with another signal strength hashes the same.
size_t qHash(const DiscoveredStrap &strap, size_t seed) noexcept { return qHash(strap.id, seed); }

size_t qHash(BluetoothUnavailableReason reason, size_t seed) noexcept {
    return ::qHash(static_cast<int>(reason), seed);
}

size_t qHash(const StrapConnectionStatus &status, size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(status.kind()), status.strapID(), status.name());
    // The reason is mixed in only when present, which the factories allow only for
    // bluetoothUnavailable.
    return status.reason() ? qHash(*status.reason(), seed) : seed;
}

StrapAcquisitionState StrapAcquisitionState::copy(const Changes &changes) const {
    StrapAcquisitionState next = *this;
    if (changes.status) next.status = *changes.status;
    // A StateUpdate can replace a field with nothing: set(std::nullopt) clears the strap. A plain
    // optional, by contrast, replaces only when it holds a value.
    next.connectedStrap = changes.connectedStrap.appliedTo(connectedStrap);
    if (changes.discoveredStraps) next.discoveredStraps = *changes.discoveredStraps;
    next.batteryLevel = changes.batteryLevel.appliedTo(batteryLevel);
    if (changes.isBluetoothEnabled) next.isBluetoothEnabled = *changes.isBluetoothEnabled;
    next.favoriteStrapName = changes.favoriteStrapName.appliedTo(favoriteStrapName);
    if (changes.canReconnect) next.canReconnect = *changes.canReconnect;
    return next;
}

} // namespace rythmora
