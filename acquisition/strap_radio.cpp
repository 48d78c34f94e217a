/*
 * Implements the simulated radio. Commands only change its stored scan and connection state, and
 * each simulate call reports at most one event to the delegate, synchronously, when a delegate is
 * set. Scanning and connection are tracked independently: advertisements reach the delegate only
 * while scanning, while readings and samples are forwarded whatever the state.
 */
#include "acquisition/strap_radio.h"

namespace rythmora {

SimulatedStrapRadio::SimulatedStrapRadio(BluetoothState initialBluetoothState)
    : bluetoothState_(initialBluetoothState) {}

void SimulatedStrapRadio::startScan() {
    // A request made in any other state is dropped, and simulateBluetoothState never sets scanning
    // again, so after power returns the caller must call startScan once more.
    if (bluetoothState_ == BluetoothState::poweredOn) isScanning_ = true;
}

void SimulatedStrapRadio::stopScan() { isScanning_ = false; }

// No event is sent here; simulateConnectionSuccess reports the connection and overwrites this
// identifier with the strap it is given.
void SimulatedStrapRadio::connect(const QUuid &strapID) { connectedStrapID_ = strapID; }

void SimulatedStrapRadio::disconnect() {
    if (!connectedStrapID_) return;
    // The identifier is copied out because reset() destroys the value the report still needs.
    const QUuid id = *connectedStrapID_;
    // Cleared before the report, so a delegate calling back finds nothing connected.
    connectedStrapID_.reset();
    if (delegate_) delegate_->didDisconnectFrom(*this, id, std::nullopt);
}

void SimulatedStrapRadio::simulateBluetoothState(BluetoothState state) {
    bluetoothState_ = state;
    // Any state but poweredOn ends the scan, including unknown and resetting.
    if (state != BluetoothState::poweredOn) isScanning_ = false;
    if (delegate_) delegate_->bluetoothStateChanged(*this, state);
}

void SimulatedStrapRadio::simulateAdvertisement(const DiscoveredStrap &strap) {
    if (isScanning_ && delegate_) delegate_->didDiscoverStrap(*this, strap);
}

void SimulatedStrapRadio::simulateAdvertisement(const QUuid &id, const QString &name, int rssi) {
    simulateAdvertisement(DiscoveredStrap{id, name, rssi});
}

void SimulatedStrapRadio::simulateConnectionSuccess(const DiscoveredStrap &strap) {
    connectedStrapID_ = strap.id;
    if (delegate_) delegate_->didConnectTo(*this, strap);
}

void SimulatedStrapRadio::simulateDisconnection(const QUuid &strapID, const std::optional<QString> &error) {
    // A disconnection of a different strap leaves the current connection stored, but the delegate
    // still hears of it.
    if (connectedStrapID_ == strapID) connectedStrapID_.reset();
    if (delegate_) delegate_->didDisconnectFrom(*this, strapID, error);
}

void SimulatedStrapRadio::simulateBattery(int level, const std::optional<QUuid> &strapID) {
    // With no strapID and nothing connected, each call makes a new random identifier, so two such
    // readings never name the same strap.
    const QUuid id = strapID ? *strapID : connectedStrapID_ ? *connectedStrapID_ : QUuid::createUuid();
    if (delegate_) delegate_->didUpdateBatteryLevel(*this, level, id);
}

// Like the sample forwarders below, this ignores scanning and connection state and needs only a
// delegate.
void SimulatedStrapRadio::simulateRR(const QList<double> &intervalsMs, int bpm) {
    if (delegate_) delegate_->didReceiveRRIntervals(*this, intervalsMs, bpm);
}

void SimulatedStrapRadio::simulateAcc(const QList<AccSample> &samples) {
    if (delegate_) delegate_->didReceiveAccSamples(*this, samples);
}

void SimulatedStrapRadio::simulateEcg(const QList<EcgSample> &samples) {
    if (delegate_) delegate_->didReceiveEcgSamples(*this, samples);
}

} // namespace rythmora
