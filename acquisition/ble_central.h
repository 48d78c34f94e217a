// The Bluetooth LE central role as the strap radio needs it, as a small port of our own: the local
// adapter, the discovery agent, one controller per connection and its services. QtBleCentral is
// the real one (QtBluetooth over BlueZ); tests drive a fake, so the radio's ordering rules run on
// machines without an adapter.
//
// Events are callbacks the radio installs before it calls anything that may raise them: the
// Bluetooth stack may answer inside the call that asked (a BlueZ device already connected is
// reported connected inside connectToDevice(), a missing adapter errors inside start()).
#pragma once

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace rythmora {

struct BleCharacteristicInfo {
    QBluetoothUuid uuid;
    std::uint8_t properties =
        0; // GATT property bits: 0x02 read, 0x04 write without response, 0x08 write, 0x10 notify
};

class BleService {
  public:
    struct Events {
        std::function<void()> detailsDiscovered;
        std::function<void(const QString &error)> errorOccurred;
        std::function<void(const QBluetoothUuid &characteristic, const QByteArray &value)>
            characteristicChanged;
        std::function<void(const QBluetoothUuid &characteristic, const QByteArray &value)> characteristicRead;
        std::function<void(const QBluetoothUuid &characteristic, const QByteArray &value)>
            characteristicWritten;
        // The client characteristic configuration of this characteristic now holds value.
        std::function<void(const QBluetoothUuid &characteristic, const QByteArray &value)>
            clientConfigurationWritten;
    };

    virtual ~BleService() = default;

    virtual QBluetoothUuid uuid() const = 0;
    // Finds the characteristics and their descriptors without reading any value.
    virtual void discoverDetails() = 0;
    // In the order the peripheral lists them.
    virtual QList<BleCharacteristicInfo> characteristics() const = 0;
    // 0x0100 switches notifications on. A characteristic without the descriptor raises an error.
    virtual void writeClientConfiguration(const QBluetoothUuid &characteristic, const QByteArray &value) = 0;
    virtual void readCharacteristic(const QBluetoothUuid &characteristic) = 0;
    virtual void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value,
                                     bool withResponse) = 0;

    Events events;
};

class BleController {
  public:
    struct Events {
        std::function<void()> connected;
        std::function<void()> disconnected;
        std::function<void(const QString &error)> errorOccurred;
        std::function<void()> discoveryFinished;
    };

    virtual ~BleController() = default;

    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    // In the order the peripheral lists them.
    virtual QList<QBluetoothUuid> services() const = 0;
    virtual std::unique_ptr<BleService> createServiceObject(const QBluetoothUuid &service) = 0;
    // The ATT MTU, or a negative number when the stack does not tell.
    virtual int mtu() const = 0;

    Events events;
};

// Why a scan failed, as far as the user can do something about it.
enum class BleScanError {
    accessRefused, // the system's policy does not let this user talk to the Bluetooth service
    poweredOff,    // the adapter is switched off
    other,
};

// The kind of a discovery failure from the stack's error and its description.
BleScanError bleScanErrorKind(bool stackSaysPoweredOff, bool stackSaysPermissionMissing,
                              const QString &description);

class BleDiscoveryAgent {
  public:
    struct Events {
        std::function<void(const QBluetoothDeviceInfo &device)> deviceDiscovered;
        // The scan has failed; the agent is no longer active.
        std::function<void(BleScanError kind, const QString &error)> errorOccurred;
        // The scan has ended without a stop() asked for it (the adapter ended it).
        std::function<void()> finished;
    };

    virtual ~BleDiscoveryAgent() = default;

    // Low Energy devices only, with no time limit of its own.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    Events events;
};

class BleCentral {
  public:
    struct Events {
        std::function<void()> adapterStateChanged;
    };

    virtual ~BleCentral() = default;

    // No valid adapter means this machine has no usable Bluetooth.
    virtual bool isAdapterValid() const = 0;
    virtual bool isAdapterPoweredOn() const = 0;
    virtual QString adapterAddress() const = 0;

    virtual BleDiscoveryAgent &discoveryAgent() = 0;
    virtual std::unique_ptr<BleController> createController(const QBluetoothDeviceInfo &device) = 0;
    // Devices the system already holds connected that offer service; done runs once, possibly
    // inside this call, never after the central is gone.
    virtual void queryConnectedDevices(const QBluetoothUuid &service,
                                       std::function<void(const QList<QBluetoothDeviceInfo> &)> done) = 0;

    Events events;
};

} // namespace rythmora
