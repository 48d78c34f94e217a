// The boundary between the acquisition coordinator and whatever delivers strap events: the
// commands a radio takes (StrapRadio), the events it reports back (StrapRadioDelegate), and an
// in-memory radio that reports exactly what a caller asks for (SimulatedStrapRadio).
//
// Everything runs on the GUI thread. Events are delivered synchronously, so a delegate may call
// the radio back from inside an event.
#pragma once

#include "model/respiration_metrics.h"
#include "model/strap_acquisition_state.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rythmora {

// The power state of the Bluetooth central, with the platform's usual numbering. Values outside
// the list may arrive from a platform and are kept as they are.
enum class BluetoothState : int {
    unknown = 0,
    resetting = 1,
    unsupported = 2,
    unauthorized = 3,
    poweredOff = 4,
    poweredOn = 5,
};

class StrapRadio;

// Events of a radio. Every event names the reporting radio first.
class StrapRadioDelegate {
  public:
    virtual ~StrapRadioDelegate() = default;

    virtual void bluetoothStateChanged(StrapRadio &radio, BluetoothState state) = 0;
    virtual void didDiscoverStrap(StrapRadio &radio, const DiscoveredStrap &strap) = 0;
    virtual void didConnectTo(StrapRadio &radio, const DiscoveredStrap &strap) = 0;
    // error: the platform's description when the connection failed or broke; none when it simply ended.
    virtual void didDisconnectFrom(StrapRadio &radio, const QUuid &strapID,
                                   const std::optional<QString> &error) = 0;
    virtual void didUpdateBatteryLevel(StrapRadio &radio, int levelPercent, const QUuid &strapID) = 0;
    // The intervals of one notification in ms (possibly none) and the strap's own heart rate.
    virtual void didReceiveRRIntervals(StrapRadio &radio, const QList<double> &intervalsMs, int bpm) = 0;
    // A delegate that does not care for the raw streams need not override these.
    virtual void didReceiveAccSamples(StrapRadio &, const QList<AccSample> &) {}
    virtual void didReceiveEcgSamples(StrapRadio &, const QList<EcgSample> &) {}
};

// Commands to a radio. The radio does not own its delegate: whoever sets it clears it before the
// delegate goes away.
class StrapRadio {
  public:
    virtual ~StrapRadio() = default;

    virtual StrapRadioDelegate *delegate() const = 0;
    virtual void setDelegate(StrapRadioDelegate *delegate) = 0;
    virtual BluetoothState bluetoothState() const = 0;
    virtual bool isScanning() const = 0;

    virtual void startScan() = 0;
    virtual void stopScan() = 0;
    virtual void connect(const QUuid &strapID) = 0;
    virtual void disconnect() = 0;
};

// A radio without hardware or timers: every event is the direct, synchronous consequence of one
// simulate...() call, which lets the coordinator and everything above it run without Bluetooth.
class SimulatedStrapRadio : public StrapRadio {
  public:
    explicit SimulatedStrapRadio(BluetoothState initialBluetoothState);

    StrapRadioDelegate *delegate() const override { return delegate_; }
    void setDelegate(StrapRadioDelegate *delegate) override { delegate_ = delegate; }
    BluetoothState bluetoothState() const override { return bluetoothState_; }
    bool isScanning() const override { return isScanning_; }
    const std::optional<QUuid> &connectedStrapID() const { return connectedStrapID_; }

    // Scans only while powered on; a request made otherwise is not remembered.
    void startScan() override;
    void stopScan() override;
    // Only remembers the identifier: the connection is reported by simulateConnectionSuccess().
    void connect(const QUuid &strapID) override;
    // Reports the disconnection of the connected strap; nothing when none is connected.
    void disconnect() override;

    // Stores and reports the state (also an unchanged one); leaving powered on ends a scan, and
    // coming back does not resume it.
    void simulateBluetoothState(BluetoothState state);
    // Heard only while scanning; dropped otherwise.
    void simulateAdvertisement(const DiscoveredStrap &strap);
    void simulateAdvertisement(const QUuid &id, const QString &name, int rssi);
    void simulateConnectionSuccess(const DiscoveredStrap &strap);
    // Forgets the connection when it is this strap's, and reports the event in every case.
    void simulateDisconnection(const QUuid &strapID, const std::optional<QString> &error = std::nullopt);
    // Reported for strapID, else the connected strap, else a fresh random identifier.
    void simulateBattery(int level, const std::optional<QUuid> &strapID = std::nullopt);
    void simulateRR(const QList<double> &intervalsMs, int bpm);
    void simulateAcc(const QList<AccSample> &samples);
    void simulateEcg(const QList<EcgSample> &samples);

  private:
    StrapRadioDelegate *delegate_ = nullptr;
    BluetoothState bluetoothState_;
    bool isScanning_ = false;
    std::optional<QUuid> connectedStrapID_;
};

} // namespace rythmora
