/*
 * Checks the simulated radio on its own: each test drives it through its commands (startScan,
 * connect, disconnect) and its simulate calls, then compares the radio's fields and the lines that
 * RadioEventLog wrote for each delegate event. Scanning, advertisements and power changes are
 * checked first, then connections, battery identifiers, measurement streams, and finally the case
 * with no delegate at all. The fixture attaches the log in SetUp, so every event a test provokes
 * is recorded in the order it was reported.
 */
#include "acquisition/strap_radio.h"
#include "radio_event_log.h"

#include <gtest/gtest.h>

using namespace rythmora;
using rythmora::testing::RadioEventLog;
using rythmora::testing::strapUuid;

namespace {

// Fixed identifiers; the log prints them as eight hex digits, so kA shows as 0000000a and kB as
// 0000000b.
const QUuid kA = strapUuid(0xA);
const QUuid kB = strapUuid(0xB);

// Each test gets a radio that is already powered on, with the log attached as its delegate.
struct SimulatedRadioTest : ::testing::Test {
    SimulatedStrapRadio radio{BluetoothState::poweredOn};
    RadioEventLog log;
    // Without this delegate nothing would be recorded, as the last fixture test shows.
    void SetUp() override { radio.setDelegate(&log); }
};

} // namespace

// A startScan call made while powered off is dropped, not queued, and only the power change itself
// produces an event.
TEST_F(SimulatedRadioTest, ScanStartsOnlyWhilePoweredOnAndIsNotRememberedOtherwise) {
    SimulatedStrapRadio off(BluetoothState::poweredOff);
    off.setDelegate(&log);
    off.startScan();
    EXPECT_FALSE(off.isScanning());
    off.simulateBluetoothState(BluetoothState::poweredOn);
    EXPECT_FALSE(off.isScanning()); // the earlier request did not wait
    off.startScan();
    EXPECT_TRUE(off.isScanning());
    // Starting a scan reports nothing, so the single line is the power change; the log prints
    // poweredOn as state 5.
    EXPECT_EQ(log.events, QStringList{"state 5"});
}

TEST_F(SimulatedRadioTest, AdvertisementsAreHeardOnlyWhileScanning) {
    // This advertisement is dropped because no scan is running yet.
    radio.simulateAdvertisement(kA, "Polar H10 A", -60); // before startScan
    radio.startScan();
    radio.simulateAdvertisement(kA, "Polar H10 A", -61);
    // The overload taking a DiscoveredStrap is logged the same way as the one taking separate
    // fields.
    radio.simulateAdvertisement(DiscoveredStrap{kB, "Polar H10 B", -70});
    radio.stopScan();
    radio.simulateAdvertisement(kA, "Polar H10 A", -62); // after stopScan
    EXPECT_EQ(log.events, (QStringList{"discover 0000000a \"Polar H10 A\" -61",
                                       "discover 0000000b \"Polar H10 B\" -70"}));
}

// Power loss stops the scan, and the radio does not restart it when power returns.
TEST_F(SimulatedRadioTest, LeavingPoweredOnEndsTheScanAndComingBackDoesNotResumeIt) {
    radio.startScan();
    radio.simulateBluetoothState(BluetoothState::poweredOff);
    EXPECT_FALSE(radio.isScanning());
    EXPECT_EQ(radio.bluetoothState(), BluetoothState::poweredOff);
    radio.simulateBluetoothState(BluetoothState::poweredOn);
    // Every simulateBluetoothState call is reported, even when the state is the same as before.
    radio.simulateBluetoothState(BluetoothState::poweredOn); // reported again although unchanged
    EXPECT_FALSE(radio.isScanning());
    // The log prints poweredOff as state 4 and poweredOn as state 5.
    EXPECT_EQ(log.events, (QStringList{"state 4", "state 5", "state 5"}));
}

// connect only records the identifier and reports nothing; a second disconnect, with nothing
// connected, also reports nothing.
TEST_F(SimulatedRadioTest, ConnectOnlyRemembersAndDisconnectReportsOnce) {
    radio.connect(kA);
    EXPECT_EQ(radio.connectedStrapID(), kA);
    EXPECT_TRUE(log.events.isEmpty());
    radio.disconnect();
    radio.disconnect();
    EXPECT_EQ(radio.connectedStrapID(), std::nullopt);
    EXPECT_EQ(log.events, QStringList{"disconnect 0000000a"});
}

TEST_F(SimulatedRadioTest, DisconnectClearsTheConnectionBeforeReporting) {
    radio.connect(kA);
    std::optional<QUuid> seenInsideEvent = kB;
    // The reaction runs inside each logged event, so it reads the radio's state at the moment of
    // reporting. The initial kB proves the reaction ran.
    log.reaction = [&](StrapRadio &, const QString &) { seenInsideEvent = radio.connectedStrapID(); };
    radio.disconnect();
    EXPECT_EQ(seenInsideEvent, std::nullopt);
}

// A reported connection sets the connected identifier without any connect call and leaves a
// running scan going.
TEST_F(SimulatedRadioTest, ConnectionSuccessNeedsNoConnectAndLeavesTheScanAlone) {
    radio.startScan();
    radio.simulateConnectionSuccess(DiscoveredStrap{kA, "Polar H10 A", -50});
    EXPECT_EQ(radio.connectedStrapID(), kA);
    EXPECT_TRUE(radio.isScanning());
    EXPECT_EQ(log.events, QStringList{"connect 0000000a \"Polar H10 A\" -50"});
}

TEST_F(SimulatedRadioTest, DisconnectionOfAnotherStrapKeepsTheConnectionButIsReported) {
    radio.simulateConnectionSuccess(DiscoveredStrap{kA, "A", 0});
    // A disconnection reason is logged as "error" followed by the text; without a reason nothing
    // follows the identifier.
    radio.simulateDisconnection(kB, QString("gone"));
    EXPECT_EQ(radio.connectedStrapID(), kA);
    radio.simulateDisconnection(kA);
    EXPECT_EQ(radio.connectedStrapID(), std::nullopt);
    EXPECT_EQ(log.events, (QStringList{"connect 0000000a \"A\" 0", "disconnect 0000000b error gone",
                                       "disconnect 0000000a"}));
}

// Battery identifier rule: an explicit identifier is used as given, otherwise the connected
// strap's, otherwise a new identifier for each call.
TEST_F(SimulatedRadioTest, BatteryIdentifierIsGivenElseConnectedElseFresh) {
    radio.simulateBattery(80, kB);
    radio.connect(kA);
    radio.simulateBattery(70);
    radio.simulateBattery(60, kB);
    EXPECT_EQ(log.events, (QStringList{"battery 80 0000000b", "battery 70 0000000a", "battery 60 0000000b"}));

    radio.disconnect();
    // This delegate records the raw identifiers, because fresh ones cannot be written into
    // expected strings.
    struct BatteryIds : RadioEventLog {
        QList<QUuid> ids;
        void didUpdateBatteryLevel(StrapRadio &, int, const QUuid &id) override { ids.append(id); }
    } battery;
    radio.setDelegate(&battery);
    // Nothing is connected now, so each call must produce its own new, non-null identifier.
    radio.simulateBattery(50);
    radio.simulateBattery(50);
    const QList<QUuid> &fresh = battery.ids;
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_FALSE(fresh[0].isNull());
    EXPECT_NE(fresh[0], fresh[1]);
    // The strap disconnected earlier must not be reused as the battery's identifier.
    EXPECT_NE(fresh[0], kA);
}

TEST_F(SimulatedRadioTest, MeasurementsPassUnchanged) {
    radio.simulateRR({}, 61);
    // RR lines read "rr", the bpm, then the values in brackets; an empty list prints as [] and 0.0
    // is kept.
    radio.simulateRR({812.5, 0.0}, 74);
    // Accelerometer and ECG events are logged only as their sample counts.
    radio.simulateAcc({AccSample{1, 2, 3, 4}, AccSample{5, 6, 7, 8}});
    radio.simulateEcg({EcgSample{1, -1}});
    EXPECT_EQ(log.events, (QStringList{"rr 61 []", "rr 74 [812.5 0.0]", "acc 2", "ecg 1"}));
}

// With no delegate every event is dropped, but scanning, connection and power state still update.
TEST_F(SimulatedRadioTest, WithoutADelegateOnlyTheRadiosOwnFieldsChange) {
    radio.setDelegate(nullptr);
    radio.startScan();
    radio.simulateAdvertisement(kA, "A", -50);
    radio.simulateConnectionSuccess(DiscoveredStrap{kA, "A", -50});
    EXPECT_EQ(radio.connectedStrapID(), kA);
    radio.simulateBattery(10);
    radio.simulateRR({1000.0}, 60);
    radio.simulateAcc({});
    radio.simulateEcg({});
    // Becoming unauthorized ends the scan, just as powering off does.
    radio.simulateBluetoothState(BluetoothState::unauthorized);
    EXPECT_FALSE(radio.isScanning());
    EXPECT_EQ(radio.bluetoothState(), BluetoothState::unauthorized);
    radio.simulateDisconnection(kA);
    EXPECT_EQ(radio.connectedStrapID(), std::nullopt);
    radio.connect(kB);
    radio.disconnect();
    EXPECT_EQ(radio.connectedStrapID(), std::nullopt);
    EXPECT_TRUE(log.events.isEmpty());
}

// The accelerometer and ECG callbacks have default bodies, so a delegate may leave them out.
TEST(StrapRadioDelegateTest, StreamEventsDefaultToNothing) {
    // A delegate written for the first six events compiles and takes stream events silently.
    struct SixEvents : StrapRadioDelegate {
        // Counts calls to the six overridden events only; the two stream events below must not
        // reach any of them.
        int calls = 0;
        void bluetoothStateChanged(StrapRadio &, BluetoothState) override { ++calls; }
        void didDiscoverStrap(StrapRadio &, const DiscoveredStrap &) override { ++calls; }
        void didConnectTo(StrapRadio &, const DiscoveredStrap &) override { ++calls; }
        void didDisconnectFrom(StrapRadio &, const QUuid &, const std::optional<QString> &) override {
            ++calls;
        }
        void didUpdateBatteryLevel(StrapRadio &, int, const QUuid &) override { ++calls; }
        void didReceiveRRIntervals(StrapRadio &, const QList<double> &, int) override { ++calls; }
    } delegate;
    SimulatedStrapRadio radio(BluetoothState::poweredOn);
    radio.setDelegate(&delegate);
    radio.simulateAcc({AccSample{}});
    radio.simulateEcg({EcgSample{}});
    EXPECT_EQ(delegate.calls, 0);
}
