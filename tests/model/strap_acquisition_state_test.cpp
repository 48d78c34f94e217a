/*
 * Tests the strap acquisition state: its initial value, the low-battery threshold, the connection
 * status predicates, copying with updates, and the equality of straps and statuses. copy takes a
 * set of optional updates. For optional fields, StateUpdate distinguishes keeping a value from
 * setting it, including setting it to nothing, and the receiver stays unchanged. connectedState
 * fills every field so each copy can be checked for what it keeps.
 */
#include "model/strap_acquisition_state.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Two fixed identifiers that differ only in the last digit, so tests are repeatable and the straps
// are distinct.
const QUuid kStrapA = QUuid::fromString(QStringLiteral("6F1C0E52-5B0B-4B7E-9F1E-2B8C1D7A0001"));
const QUuid kStrapB = QUuid::fromString(QStringLiteral("6F1C0E52-5B0B-4B7E-9F1E-2B8C1D7A0002"));

// The connected strap is also the first of the two discovered straps.
StrapAcquisitionState connectedState() {
    StrapAcquisitionState s;
    s.status = StrapConnectionStatus::connected(kStrapA, QStringLiteral("Polar H10 A"));
    s.connectedStrap = DiscoveredStrap{kStrapA, QStringLiteral("Polar H10 A"), -60};
    s.discoveredStraps = {DiscoveredStrap{kStrapA, QStringLiteral("Polar H10 A"), -60},
                          DiscoveredStrap{kStrapB, QStringLiteral("Polar H10 B"), -75}};
    s.batteryLevel = 55;
    s.favoriteStrapName = QStringLiteral("Polar H10 A");
    s.canReconnect = true;
    return s;
}

} // namespace

TEST(StrapAcquisitionStateTest, InitialState) {
    const auto s = StrapAcquisitionState::initial();
    EXPECT_TRUE(s.isBluetoothEnabled);
    EXPECT_FALSE(s.isLowBattery());
    EXPECT_EQ(s.status, StrapConnectionStatus::disconnected());
    EXPECT_FALSE(s.canReconnect);
}

// 19 and 0 are low, while 20 and 100 are not, so the bound is strictly below 20. An unknown level
// is not low. The failure message prints −1 for an unknown level.
TEST(StrapAcquisitionStateTest, LowBatteryBelowTwentyPercent) {
    struct Row {
        std::optional<int64_t> level;
        bool low;
    };
    for (const Row &row :
         {Row{19, true}, Row{0, true}, Row{20, false}, Row{100, false}, Row{std::nullopt, false}}) {
        StrapAcquisitionState s;
        s.batteryLevel = row.level;
        EXPECT_EQ(s.isLowBattery(), row.low) << row.level.value_or(-1);
    }
}

// Each status makes at most one predicate true, and bluetooth being unavailable makes none true.
TEST(StrapAcquisitionStateTest, StatusPredicates) {
    struct Row {
        const char *name;
        StrapConnectionStatus status;
        bool scanning, connecting, connected;
    };
    const Row rows[] = {
        {"disconnected", StrapConnectionStatus::disconnected(), false, false, false},
        {"scanning", StrapConnectionStatus::scanning(), true, false, false},
        {"connecting", StrapConnectionStatus::connecting(kStrapA, "A"), false, true, false},
        {"connected", StrapConnectionStatus::connected(kStrapA, "A"), false, false, true},
        {"unavailable", StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff),
         false, false, false},
    };
    for (const Row &row : rows) {
        StrapAcquisitionState s;
        s.status = row.status;
        EXPECT_EQ(s.isScanning(), row.scanning) << row.name;
        EXPECT_EQ(s.isConnecting(), row.connecting) << row.name;
        EXPECT_EQ(s.isConnected(), row.connected) << row.name;
    }
}

TEST(StrapAcquisitionStateTest, CopyKeepsWhatIsNotChangedAndClearsOnSetOfNothing) {
    const StrapAcquisitionState s = connectedState();
    // An empty update gives a copy equal to the original.
    EXPECT_EQ(s.copy({}), s);

    // set(nullopt) clears an optional field, which is not the same as keep(), which leaves it
    // alone.
    const auto cleared =
        s.copy({.connectedStrap = StateUpdate<std::optional<DiscoveredStrap>>::set(std::nullopt),
                .batteryLevel = StateUpdate<std::optional<int64_t>>::set(std::nullopt)});
    EXPECT_EQ(cleared.connectedStrap, std::nullopt);
    EXPECT_EQ(cleared.batteryLevel, std::nullopt);
    EXPECT_EQ(cleared.favoriteStrapName, s.favoriteStrapName);
    EXPECT_EQ(cleared.discoveredStraps, s.discoveredStraps);
    EXPECT_EQ(s.batteryLevel, 55); // the receiver is unchanged

    // Plain fields such as the list and the boolean take values directly, while optional fields go
    // through keep or set.
    const auto kept =
        s.copy({.connectedStrap = StateUpdate<std::optional<DiscoveredStrap>>::keep(),
                .discoveredStraps = QList<DiscoveredStrap>{},
                .favoriteStrapName = StateUpdate<std::optional<QString>>::set(QStringLiteral("B")),
                .canReconnect = false});
    EXPECT_EQ(kept.connectedStrap, s.connectedStrap);
    EXPECT_TRUE(kept.discoveredStraps.isEmpty());
    EXPECT_EQ(kept.favoriteStrapName, QStringLiteral("B"));
    EXPECT_FALSE(kept.canReconnect);

    // The status and the bluetooth flag change together, and the predicates read the new status.
    const auto scanning = s.copy({.status = StrapConnectionStatus::scanning(), .isBluetoothEnabled = false});
    EXPECT_TRUE(scanning.isScanning());
    EXPECT_FALSE(scanning.isBluetoothEnabled);
}

// Straps compare and hash by identifier only, ignoring name and signal strength. So the states
// stay equal after one discovered strap's signal strength changes, but differ once the battery
// level changes.
TEST(StrapAcquisitionStateTest, StrapsCompareByIdentifierOnly) {
    const DiscoveredStrap named{kStrapA, QStringLiteral("Polar H10 A"), -60};
    const DiscoveredStrap unnamed{kStrapA, QString(), -90};
    EXPECT_EQ(named, unnamed);
    EXPECT_EQ(qHash(named, 9), qHash(unnamed, 9));
    EXPECT_NE(named, (DiscoveredStrap{kStrapB, QStringLiteral("Polar H10 A"), -60}));

    StrapAcquisitionState a = connectedState();
    StrapAcquisitionState b = a;
    b.discoveredStraps[1].rssi = -40;
    EXPECT_EQ(a, b);
    b.batteryLevel = 54;
    EXPECT_NE(a, b);
}

// Status equality needs both the same case and the same payload: identifier, name or
// unavailability reason.
TEST(StrapConnectionStatusTest, CaseAndPayloadBothCount) {
    const auto connecting = StrapConnectionStatus::connecting(kStrapA, QStringLiteral("H10"));
    const auto connected = StrapConnectionStatus::connected(kStrapA, QStringLiteral("H10"));
    EXPECT_NE(connecting, connected);
    EXPECT_NE(connected, StrapConnectionStatus::connected(kStrapA, QStringLiteral("H10 bis")));
    EXPECT_NE(connected, StrapConnectionStatus::connected(kStrapB, QStringLiteral("H10")));
    EXPECT_EQ(connected, StrapConnectionStatus::connected(kStrapA, QStringLiteral("H10")));
    EXPECT_EQ(qHash(connected), qHash(StrapConnectionStatus::connected(kStrapA, QStringLiteral("H10"))));
    EXPECT_NE(StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff),
              StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unauthorized));
    EXPECT_NE(StrapConnectionStatus::disconnected(), StrapConnectionStatus::scanning());
}
