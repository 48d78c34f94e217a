// A Bluetooth LE central in memory. It writes every request the radio makes into one log, in
// order, and answers only when a test tells it to, so a test can place each answer of the stack
// exactly where it wants (inside the request, later, or never).
#pragma once

#include "acquisition/ble_central.h"

#include <QBluetoothAddress>
#include <QStringList>

#include <memory>
#include <vector>

namespace rythmora::testing {

struct FakeGattService {
    QBluetoothUuid uuid;
    QList<BleCharacteristicInfo> characteristics; // in the order the peripheral lists them
};

// What the fake knows of a peripheral: how it is discovered and its GATT table.
struct FakePeripheral {
    QBluetoothDeviceInfo info;
    QList<FakeGattService> services;
};

// Short readable name of a UUID in the log: "180d", "2a37", "pmd", "pmd-cp", "pmd-data", else the full text.
QString shortUuid(const QBluetoothUuid &uuid);

// A strap as the maker builds it: Generic Access, Heart Rate (2A37, 2A38), Battery (2A19), PMD
// (control point with write + indicate, data with notify), and one service we do not use.
FakePeripheral polarStrap(const QString &address, const QString &name, int rssi = -60);

class FakeBleCentral;

class FakeBleService : public BleService {
  public:
    FakeBleService(FakeBleCentral &central, QString owner, FakeGattService gatt);
    ~FakeBleService() override;

    QBluetoothUuid uuid() const override { return gatt_.uuid; }
    void discoverDetails() override;
    QList<BleCharacteristicInfo> characteristics() const override { return gatt_.characteristics; }
    void writeClientConfiguration(const QBluetoothUuid &characteristic, const QByteArray &value) override;
    void readCharacteristic(const QBluetoothUuid &characteristic) override;
    void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value,
                             bool withResponse) override;

    // Answers of the stack.
    void finishDetails() { events.detailsDiscovered(); }
    void confirmClientConfiguration(const QBluetoothUuid &c,
                                    const QByteArray &v = QByteArray::fromHex("0100")) {
        events.clientConfigurationWritten(c, v);
    }
    void notify(const QBluetoothUuid &c, const QByteArray &v) { events.characteristicChanged(c, v); }
    void answerRead(const QBluetoothUuid &c, const QByteArray &v) { events.characteristicRead(c, v); }
    void confirmWrite(const QBluetoothUuid &c, const QByteArray &v) { events.characteristicWritten(c, v); }
    void fail(const QString &error) { events.errorOccurred(error); }

    const QString &owner() const { return owner_; }

  private:
    void log(const QString &line);
    FakeBleCentral &central_;
    QString owner_; // peripheral address
    FakeGattService gatt_;
};

class FakeBleController : public BleController {
  public:
    FakeBleController(FakeBleCentral &central, FakePeripheral peripheral);
    ~FakeBleController() override;

    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override;
    std::unique_ptr<BleService> createServiceObject(const QBluetoothUuid &service) override;
    int mtu() const override { return mtuValue; }

    // Answers of the stack.
    void confirmConnected() { events.connected(); }
    void reportDisconnected() { events.disconnected(); }
    void fail(const QString &error) { events.errorOccurred(error); }
    void finishDiscovery() { events.discoveryFinished(); }

    QString address() const { return peripheral_.info.address().toString(); }
    int mtuValue = 247;

  private:
    FakeBleCentral &central_;
    FakePeripheral peripheral_;
};

class FakeDiscoveryAgent : public BleDiscoveryAgent {
  public:
    explicit FakeDiscoveryAgent(FakeBleCentral &central) : central_(central) {}
    void start() override;
    void stop() override;
    bool isActive() const override { return active_; }
    void hear(const QBluetoothDeviceInfo &device) { events.deviceDiscovered(device); }
    // The stack refuses or aborts the scan, as QtBleDiscoveryAgent reports it.
    void fail(BleScanError kind, const QString &error) {
        active_ = false;
        if (events.errorOccurred) events.errorOccurred(kind, error);
    }
    // The adapter ends the scan without being asked.
    void end() {
        active_ = false;
        if (events.finished) events.finished();
    }

  private:
    FakeBleCentral &central_;
    bool active_ = false;
};

class FakeBleCentral : public BleCentral {
  public:
    explicit FakeBleCentral(bool valid = true, bool poweredOn = true);
    ~FakeBleCentral() override;

    bool isAdapterValid() const override { return valid_; }
    bool isAdapterPoweredOn() const override { return poweredOn_; }
    QString adapterAddress() const override {
        return valid_ ? QStringLiteral("00:1A:7D:DA:71:13") : QString();
    }
    BleDiscoveryAgent &discoveryAgent() override;
    std::unique_ptr<BleController> createController(const QBluetoothDeviceInfo &device) override;
    void queryConnectedDevices(const QBluetoothUuid &service,
                               std::function<void(const QList<QBluetoothDeviceInfo> &)> done) override;

    void setPoweredOn(bool on);
    // Known peripherals, found by address when the radio makes a controller.
    void add(const FakePeripheral &peripheral) { peripherals.push_back(peripheral); }
    // Answers the oldest pending query for connected devices with these.
    void answerConnectedQuery(const QList<QBluetoothDeviceInfo> &devices);

    FakeDiscoveryAgent &agent() { return agent_; }
    bool agentCreated() const { return agentCreated_; }
    FakeBleController *controller(const QString &address) const;
    FakeBleService *service(const QString &address, const QBluetoothUuid &uuid) const;

    // Shared, so a test can read it after the radio has released its central.
    std::shared_ptr<QStringList> logStore = std::make_shared<QStringList>();
    QStringList &log = *logStore;
    // A stack that answers service, detail and read requests inside them (battery reads give
    // batteryValue), as BlueZ can.
    bool answersInsideRequests = false;
    QByteArray batteryValue = QByteArray::fromHex("64");
    std::vector<FakePeripheral> peripherals;
    std::vector<FakeBleController *> controllers; // alive, oldest first
    std::vector<FakeBleService *> services;       // alive, oldest first
    std::vector<std::function<void(const QList<QBluetoothDeviceInfo> &)>> pendingQueries;

  private:
    bool valid_;
    bool poweredOn_;
    bool agentCreated_ = false;
    FakeDiscoveryAgent agent_{*this};
};

} // namespace rythmora::testing
