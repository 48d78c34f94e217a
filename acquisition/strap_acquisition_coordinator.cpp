/*
 * Drives the strap state machine. User calls (scan, connect, favourite) and radio delegate events
 * each build a Changes set, and assign() folds it into the single StrapAcquisitionState and emits
 * changed(). The scan time-out runs on the scheduler as a callback that captures this, so it is
 * cancelled whenever a connection starts, ends or is made, and when Bluetooth goes away. connect()
 * and disconnect() set isVoluntaryDisconnect_, and the next didDisconnectFrom consumes it to
 * decide whether canReconnect is offered. Each discovery re-sorts the list and may start an
 * automatic connection to the favourite strap.
 */
#include "acquisition/strap_acquisition_coordinator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace rythmora {

namespace {

using Kind = StrapConnectionStatus::Kind;
using OptionalStrap = StateUpdate<std::optional<DiscoveredStrap>>;
using OptionalLevel = StateUpdate<std::optional<int64_t>>;
using OptionalName = StateUpdate<std::optional<QString>>;

} // namespace

// Every enumerator returns inside the switch; the final return only covers a value outside the
// enumerators, such as an integer cast into BluetoothState.
std::optional<BluetoothUnavailableReason> bluetoothUnavailableReason(BluetoothState state) {
    switch (state) {
    case BluetoothState::unknown:
        return BluetoothUnavailableReason::unknown;
    case BluetoothState::resetting:
        return BluetoothUnavailableReason::resetting;
    case BluetoothState::unsupported:
        return BluetoothUnavailableReason::unsupported;
    case BluetoothState::unauthorized:
        return BluetoothUnavailableReason::unauthorized;
    case BluetoothState::poweredOff:
        return BluetoothUnavailableReason::poweredOff;
    case BluetoothState::poweredOn:
        return std::nullopt;
    }
    return BluetoothUnavailableReason::unknown;
}

// ownScheduler_ is declared before scheduler_, so ownScheduler_.get() already holds the new
// QtScheduler when scheduler_ is initialised; reordering those members would leave scheduler_
// null.
StrapAcquisitionCoordinator::StrapAcquisitionCoordinator(std::unique_ptr<StrapRadio> radio,
                                                         int minRssiThreshold,
                                                         FavoriteStrapProvider favoriteStrapProvider,
                                                         FavoriteStrapSetter favoriteStrapSetter,
                                                         Scheduler *scheduler, QObject *parent)
    : QObject(parent), ownScheduler_(scheduler ? nullptr : std::make_unique<QtScheduler>()),
      scheduler_(scheduler ? scheduler : ownScheduler_.get()),
      radio_(radio ? std::move(radio) : std::make_unique<SimulatedStrapRadio>(BluetoothState::poweredOn)),
      minRssiThreshold_(minRssiThreshold), favoriteStrapSetter_(std::move(favoriteStrapSetter)) {
    const BluetoothState radioState = radio_->bluetoothState();
    const bool enabled = radioState == BluetoothState::poweredOn;
    state_.status = enabled ? StrapConnectionStatus::disconnected()
                            : StrapConnectionStatus::bluetoothUnavailable(reasonForRadioState());
    state_.isBluetoothEnabled = enabled;
    if (favoriteStrapProvider) state_.favoriteStrapName = favoriteStrapProvider();
    // The delegate is set last, so the radio can reach this object only once state_ has been
    // filled in.
    radio_->setDelegate(this);
}

// Cancelling first matters because a scheduler passed in may outlive this object, and its pending
// time-out callback captures this.
StrapAcquisitionCoordinator::~StrapAcquisitionCoordinator() {
    cancelScanTimeout();
    // The radio may report while it shuts down; nobody is listening any more.
    radio_->setDelegate(nullptr);
}

// Every state change in this class goes through here. The signal follows the replacement of
// state_, so a slot that reads state() sees the new value.
void StrapAcquisitionCoordinator::assign(const StrapAcquisitionState::Changes &changes) {
    state_ = state_.copy(changes);
    emit changed(Property::state);
}

BluetoothUnavailableReason StrapAcquisitionCoordinator::reasonForRadioState() const {
    // A radio that claims powered on while we hold Bluetooth for disabled has not told us yet.
    return bluetoothUnavailableReason(radio_->bluetoothState()).value_or(BluetoothUnavailableReason::unknown);
}

// With Bluetooth disabled, only the unavailable status is refreshed: no scan starts and no
// time-out is set. While connected or connecting the status is left as it is, yet the radio still
// scans until the time-out.
void StrapAcquisitionCoordinator::startScanning(double timeoutSeconds) {
    if (!state_.isBluetoothEnabled) {
        assign({.status = StrapConnectionStatus::bluetoothUnavailable(reasonForRadioState())});
        return;
    }
    const Kind kind = state_.status.kind();
    if (kind != Kind::connected && kind != Kind::connecting)
        assign({.status = StrapConnectionStatus::scanning()});
    radio_->startScan();
    scheduleScanTimeout(timeoutSeconds);
}

void StrapAcquisitionCoordinator::stopScanning() {
    cancelScanTimeout();
    radio_->stopScan();
    if (state_.isScanning()) assign({.status = StrapConnectionStatus::disconnected()});
}

void StrapAcquisitionCoordinator::clearDiscoveredStraps() {
    // A connected strap stops advertising, so a rescan would not hear it again: it stays listed
    // (as last heard) rather than vanish from the list while it is in use.
    QList<DiscoveredStrap> kept;
    if (state_.connectedStrap) {
        const auto listed =
            std::find_if(state_.discoveredStraps.cbegin(), state_.discoveredStraps.cend(),
                         [&](const DiscoveredStrap &s) { return s.id == state_.connectedStrap->id; });
        // The listed entry is preferred because discovery keeps its rssi and name current;
        // connectedStrap is the copy held since didConnectTo, used when the list no longer has it.
        kept.append(listed != state_.discoveredStraps.cend() ? *listed : *state_.connectedStrap);
    }
    assign({.discoveredStraps = kept});
}

// The flag is cleared so that a failed attempt is later read as involuntary, which offers
// canReconnect. The name comes from the list when the strap was heard, else the fallback name. The
// radio's scan is not stopped here; didConnectTo does that.
void StrapAcquisitionCoordinator::connect(const QUuid &strapID) {
    cancelScanTimeout();
    isVoluntaryDisconnect_ = false;
    QString name = kFallbackStrapName;
    const auto listed = std::find_if(state_.discoveredStraps.cbegin(), state_.discoveredStraps.cend(),
                                     [&](const DiscoveredStrap &s) { return s.id == strapID; });
    if (listed != state_.discoveredStraps.cend()) name = listed->name;
    assign({.status = StrapConnectionStatus::connecting(strapID, name), .canReconnect = false});
    radio_->connect(strapID);
}

// The flag is set before radio_->disconnect(), so the didDisconnectFrom that follows is read as
// voluntary. By then the status is already disconnected and connectedStrap is empty, so that event
// reassigns the same values with canReconnect false.
void StrapAcquisitionCoordinator::disconnect() {
    cancelScanTimeout();
    isVoluntaryDisconnect_ = true;
    assign({.status = StrapConnectionStatus::disconnected(),
            .connectedStrap = OptionalStrap::set(std::nullopt),
            .batteryLevel = OptionalLevel::set(std::nullopt),
            .canReconnect = false});
    radio_->disconnect();
}

// Straps heard earlier may still be listed, so the favourite can be connected at once; otherwise
// didDiscoverStrap tries again as soon as a matching strap is heard.
void StrapAcquisitionCoordinator::reconnect() {
    assign({.canReconnect = false});
    startScanning(15.0);
    connectToFavoriteIfListed();
}

// The state is updated first, then the setter stores the name, then an automatic connection is
// tried. Clearing the favourite, or setting an empty name, never connects.
void StrapAcquisitionCoordinator::setFavoriteStrap(const std::optional<QString> &name) {
    assign({.favoriteStrapName = OptionalName::set(name)});
    if (favoriteStrapSetter_) favoriteStrapSetter_(name);
    connectToFavoriteIfListed();
}

void StrapAcquisitionCoordinator::toggleFavorite(const DiscoveredStrap &strap) {
    setFavoriteStrap(isFavorite(strap) ? std::nullopt : std::optional<QString>(strap.name));
}

// An empty favourite name matches nothing, not even a strap that advertises an empty name.
bool StrapAcquisitionCoordinator::isFavorite(const DiscoveredStrap &strap) const {
    return state_.favoriteStrapName && !state_.favoriteStrapName->isEmpty() &&
           *state_.favoriteStrapName == strap.name;
}

// The first match wins. The list is sorted strongest first, so of two straps with the favourite's
// name the stronger one is chosen.
void StrapAcquisitionCoordinator::connectToFavoriteIfListed() {
    const Kind kind = state_.status.kind();
    if (kind == Kind::connected || kind == Kind::connecting) return;
    if (!state_.favoriteStrapName || state_.favoriteStrapName->isEmpty()) return;
    for (const DiscoveredStrap &strap : state_.discoveredStraps) {
        if (strap.name == *state_.favoriteStrapName) {
            connect(strap.id);
            return;
        }
    }
}

void StrapAcquisitionCoordinator::scheduleScanTimeout(double timeoutSeconds) {
    cancelScanTimeout();
    // Example: 2.5 s gives 2500 ms. 0.0004 s gives ceil(0.4) = 1 ms, so a tiny positive time-out
    // never rounds down to 0.
    if (!(timeoutSeconds > 0)) return; // also NaN
    // QTimer counts in int milliseconds; a longer wait (over 24 days) is as good as none.
    const double ms = std::min(std::ceil(timeoutSeconds * 1000.0), double(std::numeric_limits<int>::max()));
    scanTimeout_ = scheduler_->schedule(std::chrono::milliseconds(static_cast<int>(ms)), [this] {
        // The token is cleared first because this timer has already fired; otherwise the
        // cancelScanTimeout inside stopScanning would cancel a spent token.
        scanTimeout_ = 0;
        // A scan asked for while connected keeps the connected status, yet the radio scans all
        // the same: it is stopped too, or it would go on draining the battery for ever.
        if (state_.isScanning()) {
            stopScanning();
        } else {
            radio_->stopScan();
        }
    });
}

void StrapAcquisitionCoordinator::cancelScanTimeout() {
    if (scanTimeout_ == 0) return;
    scheduler_->cancel(scanTimeout_);
    scanTimeout_ = 0;
}

void StrapAcquisitionCoordinator::bluetoothStateChanged(StrapRadio &, BluetoothState state) {
    // Power coming back only moves the status out of bluetoothUnavailable. Any other status (for
    // example connecting) is left alone: status stays empty in the Changes.
    if (state == BluetoothState::poweredOn) {
        // No scan here: whoever owns us decides when to look for straps.
        std::optional<StrapConnectionStatus> status;
        if (state_.status.kind() == Kind::bluetoothUnavailable)
            status = StrapConnectionStatus::disconnected();
        assign({.status = status, .isBluetoothEnabled = true});
        return;
    }
    // Losing power ends the scan and the connection in our state, but the discovered list is kept.
    cancelScanTimeout();
    radio_->stopScan();
    assign({.status = StrapConnectionStatus::bluetoothUnavailable(
                bluetoothUnavailableReason(state).value_or(BluetoothUnavailableReason::unknown)),
            .connectedStrap = OptionalStrap::set(std::nullopt),
            .batteryLevel = OptionalLevel::set(std::nullopt),
            .isBluetoothEnabled = false,
            .canReconnect = false});
}

void StrapAcquisitionCoordinator::didDiscoverStrap(StrapRadio &, const DiscoveredStrap &strap) {
    // A strap below the threshold is ignored entirely. Example: with a threshold of -80, an
    // already listed strap heard at -85 keeps its older, stronger rssi.
    if (strap.rssi < minRssiThreshold_) return;
    QList<DiscoveredStrap> straps = state_.discoveredStraps;
    const auto listed = std::find_if(straps.begin(), straps.end(),
                                     [&](const DiscoveredStrap &s) { return s.id == strap.id; });
    if (listed != straps.end()) {
        listed->rssi = strap.rssi;
        // An advertisement with no name keeps the name already listed.
        if (!strap.name.isEmpty()) listed->name = strap.name;
    } else {
        straps.append(strap);
    }
    // Stable: of two straps heard equally strong, the one listed first stays first.
    std::stable_sort(straps.begin(), straps.end(),
                     [](const DiscoveredStrap &a, const DiscoveredStrap &b) { return a.rssi > b.rssi; });
    assign({.discoveredStraps = straps});
    connectToFavoriteIfListed();
}

void StrapAcquisitionCoordinator::didConnectTo(StrapRadio &radio, const DiscoveredStrap &strap) {
    // Here the radio's scan is stopped, which connect() left running. The battery level is not
    // touched here; it arrives through didUpdateBatteryLevel.
    cancelScanTimeout();
    assign({.status = StrapConnectionStatus::connected(strap.id, strap.name),
            .connectedStrap = OptionalStrap::set(strap),
            .canReconnect = false});
    if (radio.isScanning()) radio.stopScan();
}

void StrapAcquisitionCoordinator::didDisconnectFrom(StrapRadio &, const QUuid &strapID,
                                                    const std::optional<QString> &) {
    // The flag is consumed whichever branch follows, so it affects only one disconnection event.
    const bool voluntary = isVoluntaryDisconnect_;
    isVoluntaryDisconnect_ = false;
    bool canReconnect = false;
    // Example: connect(A) and the radio reports A disconnected while still connecting. The attempt
    // failed without being asked, so canReconnect becomes true. The error text is not used.
    if (state_.status.kind() == Kind::connecting && state_.status.strapID() == strapID) {
        canReconnect = !voluntary; // a connection attempt that failed
    } else if (voluntary) {
        canReconnect = false;
    } else if (state_.connectedStrap && state_.connectedStrap->id == strapID) {
        canReconnect = true; // lost without being asked to
    } else {
        return; // some other strap
    }
    assign({.status = StrapConnectionStatus::disconnected(),
            .connectedStrap = OptionalStrap::set(std::nullopt),
            .batteryLevel = OptionalLevel::set(std::nullopt),
            .canReconnect = canReconnect});
}

void StrapAcquisitionCoordinator::didUpdateBatteryLevel(StrapRadio &, int levelPercent,
                                                        const QUuid &strapID) {
    // A report from any strap other than the connected one is dropped. The percentage is stored
    // without a range check.
    if (!state_.connectedStrap || state_.connectedStrap->id != strapID) return;
    assign({.batteryLevel = OptionalLevel::set(levelPercent)});
}

void StrapAcquisitionCoordinator::didReceiveRRIntervals(StrapRadio &, const QList<double> &intervalsMs,
                                                        int bpm) {
    // When no callback is set, the batch is dropped. A slow callback delays the radio's event.
    if (onMeasurementReceived) onMeasurementReceived(intervalsMs, bpm);
}

void StrapAcquisitionCoordinator::didReceiveAccSamples(StrapRadio &, const QList<AccSample> &samples) {
    if (onAccSamplesReceived) onAccSamplesReceived(samples);
}

void StrapAcquisitionCoordinator::didReceiveEcgSamples(StrapRadio &, const QList<EcgSample> &samples) {
    if (onEcgSamplesReceived) onEcgSamplesReceived(samples);
}

} // namespace rythmora
