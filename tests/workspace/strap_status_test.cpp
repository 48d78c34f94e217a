// The strap's state as the window keeps it: what a new state changes against the one shown, the
// inspector that opens by itself, and the announcements made once each value is stored.
#include "workspace/strap_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace rythmora {
namespace {

// Two straps that differ in id and name, so putting one in place of the other changes the
// connected id without passing through none.
const DiscoveredStrap kA{QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-000000000000}")),
                         QStringLiteral("Polar H10 A1B2"), -60};
const DiscoveredStrap kB{QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-000000000000}")),
                         QStringLiteral("Polar H10 C3D4"), -70};

// Lists the given straps and leaves every other field at its default; the tests use it as a state
// with no strap connected.
StrapAcquisitionState listing(QList<DiscoveredStrap> straps) {
    StrapAcquisitionState state;
    state.discoveredStraps = std::move(straps);
    return state;
}

// The connected strap is also listed, so discovery and connection agree; the battery level of 80
// is the value the announcement test checks.
StrapAcquisitionState connectedTo(const DiscoveredStrap &strap) {
    StrapAcquisitionState state = listing({strap});
    state.status = StrapConnectionStatus::connected(strap.id, strap.name);
    state.connectedStrap = strap;
    state.batteryLevel = 80;
    return state;
}

// Bluetooth off sets both the enabled flag and the status; no strap is connected or listed.
StrapAcquisitionState bluetoothOff() {
    StrapAcquisitionState state;
    state.isBluetoothEnabled = false;
    state.status = StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff);
    return state;
}

// One StrapStatus takes the steps in order, so each expected transition is measured against the
// step before it, not against an empty state.
TEST(StrapStatus, EachStateIsComparedWithTheOneShownBeforeIt) {
    struct Step {
        const char *name;
        StrapAcquisitionState state;
        bool connected, disconnected, bluetoothTurnedOn;
    };
    // From kA to kB the strap stays connected, so neither connected nor disconnected fires and
    // only the id changes; "and comes back" turns isBluetoothEnabled from false to true, which
    // alone gives bluetoothTurnedOn.
    const Step steps[] = {
        {"a strap connects", connectedTo(kA), true, false, false},
        {"the same state again", connectedTo(kA), false, false, false},
        {"another strap takes its place", connectedTo(kB), false, false, false},
        {"it goes", listing({kB}), false, true, false},
        {"still none", listing({kB}), false, false, false},
        {"Bluetooth goes off", bluetoothOff(), false, false, false},
        {"and comes back", listing({}), false, false, true},
        {"a strap connects again", connectedTo(kA), true, false, false},
        // Bluetooth off takes the strap with it: one state, both transitions that apply.
        {"Bluetooth goes off while connected", bluetoothOff(), false, true, false},
    };
    // No favourite name, and nothing applied yet, so the first connected state counts as
    // connecting.
    StrapStatus status(std::nullopt);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const StrapStatus::Transition transition = status.apply(step.state);
        EXPECT_EQ(transition.connected, step.connected);
        EXPECT_EQ(transition.disconnected, step.disconnected);
        EXPECT_EQ(transition.bluetoothTurnedOn, step.bluetoothTurnedOn);
        // After each apply the stored id follows the state's connectedStrap, including none when
        // the state has no strap.
        EXPECT_EQ(status.connectedStrapID(), step.state.connectedStrap
                                                 ? std::optional<QUuid>(step.state.connectedStrap->id)
                                                 : std::nullopt);
        EXPECT_EQ(status.isBluetoothEnabled(), step.state.isBluetoothEnabled);
    }
}

TEST(StrapStatus, TheInspectorOpensByItselfOnceForANewStrapWhenNoneIsConnectedAndTheFavouriteIsNotListed) {
    struct Case {
        const char *name;
        StrapAcquisitionState before, state;
        bool opens;
    };
    // The favourite is matched by name, so listing kA while kA's name is the favourite keeps the
    // inspector closed.
    StrapAcquisitionState favouriteListed = listing({kA, kB});
    favouriteListed.favoriteStrapName = kA.name;
    StrapAcquisitionState favouriteElsewhere = listing({kB});
    favouriteElsewhere.favoriteStrapName = kA.name;
    const Case cases[] = {
        {"a first strap", listing({}), listing({kA}), true},
        {"a second strap", listing({kA}), listing({kA, kB}), true},
        {"the same straps", listing({kA}), listing({kA}), false},
        {"a strap gone", listing({kA, kB}), listing({kA}), false},
        {"while connected", listing({}), connectedTo(kA), false},
        {"the favourite among them", listing({}), favouriteListed, false},
        {"the favourite not among them", listing({}), favouriteElsewhere, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh status per case; applying the before state can itself open the inspector (kA
        // appearing after nothing would), so both flags are reset and only the change from before
        // to state is measured.
        StrapStatus status(std::nullopt);
        status.apply(c.before);
        status.setIsInspectorPresented(false);
        status.setHasAutoOpenedInspector(false);
        status.apply(c.state);
        EXPECT_EQ(status.isInspectorPresented(), c.opens);
        EXPECT_EQ(status.hasAutoOpenedInspector(), c.opens);
    }

    // Once per launch: closed, it stays closed for the next new strap until the flag is cleared.
    StrapStatus status(std::nullopt);
    // The first strap opens the inspector and sets hasAutoOpenedInspector; closing it by hand
    // leaves that flag set, so kB appearing keeps it closed.
    status.apply(listing({kA}));
    status.setIsInspectorPresented(false);
    status.apply(listing({kA, kB}));
    EXPECT_FALSE(status.isInspectorPresented());
    status.setHasAutoOpenedInspector(false);
    // Going back to kB alone removes kA, so kA's return counts as a new strap, and with the flag
    // cleared it opens the inspector again.
    status.apply(listing({kB}));
    status.apply(listing({kA, kB}));
    EXPECT_TRUE(status.isInspectorPresented());
}

TEST(StrapStatus, EveryAssignmentIsAnnouncedOnceStored) {
    // The constructor's argument becomes the favourite name.
    StrapStatus status(QStringLiteral("Kept"));
    EXPECT_EQ(status.favoriteStrapName(), QStringLiteral("Kept"));
    std::vector<ViewModelProperty> announced;
    // What a subscriber reads when told is the value just taken in.
    std::vector<bool> storedWhenTold;
    const StrapAcquisitionState state = connectedTo(kA);
    // The handler reads each getter while the signal is being delivered, which proves the value is
    // stored before it is announced.
    QObject::connect(&status, &StrapStatus::changed, [&](ViewModelProperty property) {
        announced.push_back(property);
        switch (property) {
        case ViewModelProperty::discoveredStraps:
            storedWhenTold.push_back(status.discoveredStraps() == state.discoveredStraps);
            break;
        case ViewModelProperty::connectedStrapID:
            storedWhenTold.push_back(status.connectedStrapID() == kA.id);
            break;
        case ViewModelProperty::batteryLevel:
            storedWhenTold.push_back(status.batteryLevel() == 80);
            break;
        case ViewModelProperty::isScanning:
            // connectedTo leaves isScanning at its default, which this check takes to be false.
            storedWhenTold.push_back(!status.isScanning());
            break;
        case ViewModelProperty::favoriteStrapName:
            // connectedTo sets no favourite, so apply replaces the "Kept" name with none.
            storedWhenTold.push_back(!status.favoriteStrapName());
            break;
        // isBluetoothEnabled and canReconnect have no check here and count as stored.
        default:
            storedWhenTold.push_back(true);
            break;
        }
    });
    status.apply(state);
    // A fixed order of seven properties; statusText is not among them.
    const std::vector<ViewModelProperty> expected{
        ViewModelProperty::discoveredStraps,  ViewModelProperty::connectedStrapID,
        ViewModelProperty::batteryLevel,      ViewModelProperty::isBluetoothEnabled,
        ViewModelProperty::isScanning,        ViewModelProperty::canReconnect,
        ViewModelProperty::favoriteStrapName,
    };
    EXPECT_EQ(announced, expected);
    EXPECT_EQ(storedWhenTold, std::vector<bool>(expected.size(), true));

    // The same state again: each value is announced again, equal as it is.
    announced.clear();
    // No comparison with the stored values: an identical state announces all seven again.
    status.apply(state);
    EXPECT_EQ(announced, expected);

    announced.clear();
    // Status text is taken separately and announces statusText alone, equal to what the static
    // statusText derives from the same state.
    status.takeStatusText(state);
    EXPECT_EQ(announced, std::vector<ViewModelProperty>{ViewModelProperty::statusText});
    EXPECT_EQ(status.statusText(), StrapStatus::statusText(state));
}

} // namespace
} // namespace rythmora
