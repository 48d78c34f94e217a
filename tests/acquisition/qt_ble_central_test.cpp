// The real central on a machine without a Bluetooth adapter (CI, most servers: not even a system
// bus), and the reading of BlueZ's object tree for straps the system already holds connected.
#include "acquisition/ble_strap_radio.h"
#include "acquisition/qt_ble_central.h"
#include "acquisition/strap_acquisition_coordinator.h"
#include "radio_event_log.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

using namespace rythmora;

// Skipped where an adapter exists. Without one the radio reports unsupported, the coordinator
// starts as Bluetooth unavailable and disabled, and asking it to scan neither starts a scan nor
// schedules anything on the clock.
TEST(QtBleCentralSmokeTest, WithoutAnAdapterTheStrapReadsUnsupportedAndNothingElseHappens) {
    QtBleCentral probe;
    if (probe.isAdapterValid()) GTEST_SKIP() << "this machine has a Bluetooth adapter";

    // One manual clock serves both radio and coordinator, so a pending count of zero covers timers
    // from either.
    ManualScheduler clock;
    auto radio = std::make_unique<BleStrapRadio>(true, &clock);
    // The raw pointer stays usable after the coordinator takes ownership of the radio.
    BleStrapRadio *raw = radio.get();
    EXPECT_EQ(raw->bluetoothState(), BluetoothState::unsupported);

    StrapAcquisitionCoordinator coordinator(std::move(radio), -95, {}, {}, &clock);
    EXPECT_EQ(coordinator.state().status,
              StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unsupported));
    EXPECT_FALSE(coordinator.state().isBluetoothEnabled);
    coordinator.startScanning(15);
    EXPECT_FALSE(raw->isScanning());
    EXPECT_EQ(clock.pendingCount(), 0u);

    // Asked directly, the radio only remembers the request; connecting reaches nothing.
    rythmora::testing::RadioEventLog log;
    // With the log as delegate, an empty list shows that scanning, connecting to a random
    // identifier and disconnecting raised no callback.
    raw->setDelegate(&log);
    raw->startScan();
    raw->connect(QUuid::createUuid());
    raw->disconnect();
    EXPECT_TRUE(log.events.isEmpty());
    // log is destroyed before the coordinator that owns the radio, so the radio is pointed back at
    // the coordinator before log goes.
    raw->setDelegate(&coordinator);
}

// Skipped where an adapter exists. Otherwise the callback must already have run, with an empty
// list, when queryConnectedDevices returns.
TEST(QtBleCentralSmokeTest, AskingForConnectedDevicesWithoutBlueZAnswersNothingAtOnce) {
    QtBleCentral central;
    if (central.isAdapterValid()) GTEST_SKIP() << "this machine has a Bluetooth adapter";
    bool answered = false;
    central.queryConnectedDevices(QBluetoothUuid(strap::heartRateServiceUuid),
                                  [&](const QList<QBluetoothDeviceInfo> &devices) {
                                      answered = true;
                                      EXPECT_TRUE(devices.isEmpty());
                                  });
    EXPECT_TRUE(answered);
}

namespace {

// Property map shaped like a BlueZ Device1 interface; Adapter is an object path, as D-Bus carries
// it, on hci0 unless given.
QVariantMap device(const QString &address, const QString &alias, bool connected, const QStringList &uuids,
                   const QString &adapter = "/org/bluez/hci0") {
    return {{"Address", address},
            {"Alias", alias},
            {"Connected", connected},
            {"UUIDs", uuids},
            {"Adapter", QVariant::fromValue(QDBusObjectPath(adapter))}};
}

// The full 128-bit forms of the 16-bit Heart Rate (180D) and Battery (180F) service UUIDs on the
// Bluetooth base UUID.
const QString kHeartRate = "0000180d-0000-1000-8000-00805f9b34fb";
const QString kBattery = "0000180f-0000-1000-8000-00805f9b34fb";

} // namespace

// Of five devices only 0A and 0E pass: 0B is not connected, 0C lacks the heart-rate UUID and 0D
// belongs to hci1. Objects without Device1, such as the agent manager, adapters and the GATT
// service under 0A, add nothing.
TEST(BluezConnectedDevicesTest, OnlyConnectedHeartRateDevicesOfOurAdapter) {
    BluezObjects objects;
    objects["/org/bluez"] = {{"org.bluez.AgentManager1", {}}};
    objects["/org/bluez/hci0"] = {
        {"org.bluez.Adapter1", {{"Address", "00:1A:7D:DA:71:13"}, {"Powered", true}}}};
    objects["/org/bluez/hci1"] = {{"org.bluez.Adapter1", {{"Address", "00:1A:7D:DA:71:99"}}}};
    objects["/org/bluez/hci0/dev_A0_9E_1A_00_00_0A"] = {
        {"org.bluez.Device1", device("A0:9E:1A:00:00:0A", "Polar H10 0A", true, {kBattery, kHeartRate})}};
    objects["/org/bluez/hci0/dev_A0_9E_1A_00_00_0B"] = {
        {"org.bluez.Device1",
         device("A0:9E:1A:00:00:0B", "Polar H10 0B", false, {kHeartRate})}}; // not connected
    objects["/org/bluez/hci0/dev_A0_9E_1A_00_00_0C"] = {
        {"org.bluez.Device1", device("A0:9E:1A:00:00:0C", "Keyboard", true, {kBattery})}}; // no heart rate
    objects["/org/bluez/hci1/dev_A0_9E_1A_00_00_0D"] = {
        {"org.bluez.Device1",
         device("A0:9E:1A:00:00:0D", "Polar H10 0D", true, {kHeartRate}, "/org/bluez/hci1")}};
    // With an empty Alias the name comes from the Name property.
    QVariantMap noAlias = device("A0:9E:1A:00:00:0E", "", true, {kHeartRate});
    noAlias["Name"] = "Polar H10 0E";
    objects["/org/bluez/hci0/dev_A0_9E_1A_00_00_0E"] = {{"org.bluez.Device1", noAlias}};
    objects["/org/bluez/hci0/dev_A0_9E_1A_00_00_0A/service000c"] = {
        {"org.bluez.GattService1", {{"UUID", kHeartRate}}}};

    // The adapter address is given in lower case while BlueZ lists it in upper case; it must still
    // match.
    const QList<QBluetoothDeviceInfo> found =
        connectedBluezDevices(objects, "00:1a:7d:da:71:13", QBluetoothUuid(strap::heartRateServiceUuid));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].address(), QBluetoothAddress("A0:9E:1A:00:00:0A"));
    EXPECT_EQ(found[0].name(), "Polar H10 0A");
    EXPECT_TRUE(found[0].serviceUuids().contains(QBluetoothUuid(strap::heartRateServiceUuid)));
    EXPECT_EQ(found[1].address(), QBluetoothAddress("A0:9E:1A:00:00:0E"));
    EXPECT_EQ(found[1].name(), "Polar H10 0E");

    // An adapter BlueZ does not list: nothing, rather than another adapter's devices.
    EXPECT_TRUE(
        connectedBluezDevices(objects, "11:22:33:44:55:66", QBluetoothUuid(strap::heartRateServiceUuid))
            .isEmpty());
    // An empty object tree yields an empty list.
    EXPECT_TRUE(connectedBluezDevices({}, "00:1A:7D:DA:71:13", QBluetoothUuid(strap::heartRateServiceUuid))
                    .isEmpty());
}
