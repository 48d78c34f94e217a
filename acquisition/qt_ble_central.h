// The Bluetooth LE central over QtBluetooth, with BlueZ asked directly (system D-Bus) for the
// devices it already holds connected, which QtBluetooth cannot list.
//
// Nothing blocks and nothing starts by itself: without an adapter (or without BlueZ) the adapter
// reads as invalid, and the discovery agent is created only when a scan starts.
#pragma once

#include "acquisition/ble_central.h"

#include <QBluetoothLocalDevice>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <memory>

class QBluetoothDeviceDiscoveryAgent;

namespace rythmora {

// BlueZ's object tree as org.freedesktop.DBus.ObjectManager.GetManagedObjects gives it: object
// path → interface name → properties.
using BluezObjects = QMap<QString, QMap<QString, QVariantMap>>;

// The devices of the adapter with this address that are connected and offer service.
QList<QBluetoothDeviceInfo> connectedBluezDevices(const BluezObjects &objects, const QString &adapterAddress,
                                                  const QBluetoothUuid &service);

class QtBleCentral : public BleCentral {
  public:
    QtBleCentral();
    ~QtBleCentral() override;

    bool isAdapterValid() const override;
    bool isAdapterPoweredOn() const override;
    QString adapterAddress() const override;

    BleDiscoveryAgent &discoveryAgent() override;
    std::unique_ptr<BleController> createController(const QBluetoothDeviceInfo &device) override;
    void queryConnectedDevices(const QBluetoothUuid &service,
                               std::function<void(const QList<QBluetoothDeviceInfo> &)> done) override;

  private:
    std::unique_ptr<QBluetoothLocalDevice> local_;
    std::unique_ptr<BleDiscoveryAgent> agent_;
    // Receiver of every connection; declared last so it goes first, and nothing reaches a
    // half-destroyed central (a D-Bus answer arriving late included).
    std::unique_ptr<QObject> context_;
};

} // namespace rythmora
