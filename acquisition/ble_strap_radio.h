// The production strap radio: a Bluetooth LE central (QtBluetooth over BlueZ on Linux) that finds
// heart-rate straps whose name holds a filter word, talks to one strap at a time, switches on its
// heart-rate, battery and PMD notifications, starts its ECG and accelerometer streams, decodes every
// value and reports it to its delegate. GUI thread only.
//
// What Linux cannot give as the strap maker's platform does, and how it is handled:
// - BlueZ names devices by address, not UUID: a strap's identifier is a name-based UUID of the
//   adapter and device addresses (strapIdentifier), so it is the same at every start.
// - Qt does not tell the advertised local name from the device's own name: both are the name
//   QBluetoothDeviceInfo gives (BlueZ's alias: the name the device gives, unless someone set an
//   alias for it on this machine).
// - Straps the system already holds connected are asked from BlueZ over D-Bus, without blocking;
//   they arrive just after the scan has started.
#pragma once

#include "acquisition/ble_central.h"
#include "acquisition/strap_protocol.h"
#include "acquisition/strap_radio.h"
#include "platform/scheduler.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace rythmora {

// The stable identifier of a strap: the platform's own UUID when it gives one, else a name-based
// (version 5) UUID of the adapter address and the device address.
QUuid strapIdentifier(const QString &adapterAddress, const QBluetoothDeviceInfo &device);

// The central's power state: no adapter reads as unsupported.
BluetoothState bluetoothStateOf(bool adapterValid, bool adapterPoweredOn);

class BleStrapRadio : public StrapRadio {
  public:
    static inline const QString kDefaultNameFilter = QStringLiteral("Polar");
    static inline const QString kFallbackName = QStringLiteral("Polar H10");
    // How long a disconnection we chose waits for the strap to confirm the stop commands.
    static constexpr std::chrono::milliseconds kStopCommandGrace{1000};

    // With autoStart the radio works over QtBluetooth; without it no central exists, and the radio
    // never scans or connects (only its flags change).
    explicit BleStrapRadio(bool autoStart, Scheduler *scheduler = nullptr);
    // Over the given central (none: as without autoStart). scheduler: for the stop-command grace
    // and releases deferred out of the stack's callbacks; must outlive this; our own when null.
    explicit BleStrapRadio(std::unique_ptr<BleCentral> central, Scheduler *scheduler = nullptr);
    ~BleStrapRadio() override;

    StrapRadioDelegate *delegate() const override { return delegate_; }
    void setDelegate(StrapRadioDelegate *delegate) override { delegate_ = delegate; }
    BluetoothState bluetoothState() const override { return bluetoothState_; }
    bool isScanning() const override { return isScanning_; }

    void startScan() override;
    void stopScan() override;
    void connect(const QUuid &strapID) override;
    // Stops the strap's streams first when the control point is known, then lets go of it.
    void disconnect() override;

    // A discovered strap's name must contain this (case-sensitive); none lets every name through,
    // an empty text none.
    const std::optional<QString> &nameFilter() const { return nameFilter_; }
    void setNameFilter(const std::optional<QString> &filter) { nameFilter_ = filter; }

    static strap::HeartRateMeasurement parseHeartRateMeasurement(const QByteArray &value) {
        return strap::parseHeartRateMeasurement(value);
    }
    static strap::PmdSamples parsePMDData(const QByteArray &value) { return strap::parsePMDData(value); }

  private:
    struct Characteristic {
        BleService *service = nullptr;
        BleCharacteristicInfo info;
    };
    struct Link {
        QUuid id;
        QBluetoothDeviceInfo device;
        std::unique_ptr<BleController> controller;
        std::vector<std::unique_ptr<BleService>> services;
        std::optional<Characteristic> heartRate;
        std::optional<Characteristic> controlPoint;
        std::optional<Characteristic> data;
        bool connected = false;
        bool closing = false; // we chose to end it; its values are no longer wanted
        bool mtuLogged = false;
        std::optional<QString> lastError;
        Scheduler::Token closeTimer = 0;
    };

    void init();
    void handleAdapterStateChanged();
    void handleScanResult(const QBluetoothDeviceInfo &device);
    // A scan refused or aborted: it ends; a refusal or a switched-off adapter becomes the power
    // state (unauthorized, powered off), anything else is only logged.
    void handleScanFailure(quint64 generation, BleScanError kind, const QString &error);
    void handleDiscovery(const QBluetoothDeviceInfo &device, int rssi);
    QString nameOf(const QBluetoothDeviceInfo &device) const;
    bool isLive(const Link *link) const;
    bool ownsService(const Link *link, const BleService *service) const;
    void stopAgent();
    Link *connectedLink() const;

    void handleConnected(Link *link);
    void handleError(Link *link, const QString &error);
    void handleDisconnected(Link *link);
    void handleServicesDiscovered(Link *link);
    void handleCharacteristicsDiscovered(Link *link, BleService *service);
    void handleClientConfigurationWritten(Link *link, const QBluetoothUuid &characteristic,
                                          const QByteArray &value);
    void handleValue(Link *link, const QBluetoothUuid &characteristic, const QByteArray &value);
    void switchNotificationsOn(const Characteristic &characteristic);
    void requestPmdStreams(Link *link);
    void beginClosing(std::unique_ptr<Link> link);
    void finishClosing(Link *link);
    void release(std::unique_ptr<Link> link);
    std::unique_ptr<Link> takeLink(Link *link);

    std::unique_ptr<Scheduler> ownScheduler_;
    Scheduler *scheduler_;
    std::unique_ptr<BleCentral> central_;
    StrapRadioDelegate *delegate_ = nullptr;
    BluetoothState bluetoothState_ = BluetoothState::unknown;
    bool isScanning_ = false;
    std::optional<QString> nameFilter_ = kDefaultNameFilter;
    QHash<QUuid, QBluetoothDeviceInfo> discoveredPeripherals_;
    QSet<QUuid> reportedByScan_; // one report per peripheral per scan
    quint64 scanGeneration_ = 0;
    std::unique_ptr<Link> link_;                      // the strap we talk to, connected or being connected
    std::vector<std::unique_ptr<Link>> closingLinks_; // let go of, until the stack reports them gone
    std::vector<std::unique_ptr<Link>> released_; // freed on a later turn, never inside their own callback
    std::vector<std::unique_ptr<BleService>> retiredServices_; // likewise
    bool agentStarted_ = false;
    Scheduler::Token releaseToken_ = 0;
};

} // namespace rythmora
