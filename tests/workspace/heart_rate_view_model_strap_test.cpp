// The strap as the view model takes it in, driven through the simulated radio: the favourite, the
// inspector that opens by itself, a disconnection, Bluetooth coming back, and the status line.
#include "tests/workspace/view_model_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace rythmora {
namespace {

using namespace std::chrono_literals;
using Keys = PreferencesStore::Keys;

// kA, kB and kC differ in identifier, name and signal strength (-60, -70, -80). The status texts
// expected below embed these names, so renaming a strap changes those expected strings too.
const DiscoveredStrap kA{QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-000000000000}")),
                         QStringLiteral("Polar H10 A1B2"), -60};
const DiscoveredStrap kB{QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-000000000000}")),
                         QStringLiteral("Polar H10 C3D4"), -70};
const DiscoveredStrap kC{QUuid::fromString(QStringLiteral("{0000000c-0000-4000-8000-000000000000}")),
                         QStringLiteral("Polar H10 E5F6"), -80};

// Each helper fires one simulated radio event and then runs one turn, because the view model takes
// in the coordinator's new state only on the next turn. Code that calls the radio directly, as
// several tests do, must run nextTurn itself before checking the view model.
class StrapIntake : public testsupport::ViewModelFixture {
  public:
    void connectStrap(const DiscoveredStrap &strap) {
        radio->simulateConnectionSuccess(strap);
        nextTurn();
    }
    void disconnectStrap(const DiscoveredStrap &strap) {
        radio->simulateDisconnection(strap.id);
        nextTurn();
    }
    void hear(const DiscoveredStrap &strap) {
        radio->simulateAdvertisement(strap);
        nextTurn();
    }
};

// The favourite is set only when a strap connects while none is stored. The name then shows up in
// three places: the preferences store, the raw settings key and the view model.
TEST_F(StrapIntake, TheFirstStrapConnectedWithoutAFavouriteBecomesIt) {
    const auto vm = makeViewModel();
    nextTurn();
    connectStrap(kA);
    EXPECT_EQ(preferences->favoriteStrapName(), kA.name);
    EXPECT_EQ(settings->text(Keys::favoriteStrapName), kA.name);
    EXPECT_EQ(vm->favoriteStrapName(), kA.name);
    EXPECT_EQ(vm->connectedStrapID(), kA.id);

    // By the time kB connects, kA is already stored as favourite, so kB connecting leaves it
    // unchanged.
    disconnectStrap(kA);
    connectStrap(kB);
    EXPECT_EQ(preferences->favoriteStrapName(), kA.name);
    EXPECT_EQ(vm->favoriteStrapName(), kA.name);
}

// Clearing a favourite is the user's word: the strap connected at the time must not take its
// place at the next state of the strap.
TEST_F(StrapIntake, AFavouriteClearedWhileAStrapIsConnectedStaysCleared) {
    // Both cases toggle a strap while kA is connected. In the first, kA became favourite by
    // connecting. In the second, kB was stored before launch. Either way, the toggle must end with
    // no favourite at all.
    struct Case {
        const char *name;
        std::optional<QString> storedFavorite;
        DiscoveredStrap toggled;
    };
    const Case cases[] = {
        {"the connected strap's own favourite", std::nullopt, kA},
        {"another strap's favourite", kB.name, kB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences->setFavoriteStrapName(c.storedFavorite);
        const auto vm = makeViewModel();
        nextTurn();
        connectStrap(kA);
        // With nothing stored, connecting kA makes it the favourite. With kB stored, kB stays, so
        // value_or gives the expected name in both cases.
        ASSERT_EQ(preferences->favoriteStrapName(), c.storedFavorite.value_or(kA.name));

        vm->toggleFavorite(c.toggled);
        // Shown at once, before the coordinator's next state.
        EXPECT_EQ(vm->favoriteStrapName(), std::nullopt);
        nextTurn();
        // The battery report gives the coordinator one more state while kA is still connected. If
        // a cleared favourite were refilled from the connected strap, it would reappear at this
        // point.
        radio->simulateBattery(75, kA.id); // one more state of the connected strap
        nextTurn();

        EXPECT_EQ(preferences->favoriteStrapName(), std::nullopt);
        EXPECT_FALSE(settings->contains(Keys::favoriteStrapName));
        EXPECT_EQ(vm->favoriteStrapName(), std::nullopt);
        EXPECT_EQ(vm->connectedStrapID(), kA.id);
        EXPECT_EQ(vm->batteryLevel(), 75);
    }
}

// toggleFavorite writes the favourite to the preferences at once, with no turn needed. The
// connection to kB begins only after the next turn, when the coordinator sees a listed favourite
// and nothing connected.
TEST_F(StrapIntake, TogglingAnotherStrapMakesItTheFavouriteAndConnectsToItWhenFree) {
    const auto vm = makeViewModel();
    nextTurn();
    hear(kB);
    vm->toggleFavorite(kB);
    EXPECT_EQ(vm->favoriteStrapName(), kB.name);
    EXPECT_EQ(preferences->favoriteStrapName(), kB.name);
    nextTurn();
    EXPECT_EQ(radio->connectedStrapID(), kB.id);
    // The connecting line is fixed French text, with the ellipsis character placed right after the
    // strap name.
    EXPECT_EQ(vm->statusText(), QStringLiteral("Connexion à Polar H10 C3D4\u2026"));
}

TEST_F(StrapIntake, TheInspectorOpensByItselfOncePerLaunchForNewStrapsThatAreNotTheFavourite) {
    struct Case {
        const char *name;
        std::function<void(StrapIntake &, HeartRateViewModel &)> steps;
        bool opens;
    };
    // Each case runs on a fresh view model with the favourite cleared. The steps drive the radio
    // and the inspector flags, and opens is the inspector state expected after them.
    const Case cases[] = {
        {"a new strap", [](StrapIntake &t, HeartRateViewModel &) { t.hear(kA); }, true},
        {"a new strap while the favourite is not listed",
         [](StrapIntake &t, HeartRateViewModel &) {
             t.preferences->setFavoriteStrapName(kB.name);
             t.nextTurn();
             t.hear(kA);
         },
         true},
        {"only signal strengths change",
         [](StrapIntake &t, HeartRateViewModel &vm) {
             t.hear(kA);
             // Closing the inspector and clearing the flag re-arm the automatic opening. The
             // inspector then stays closed only because -40 is a new strength for a strap already
             // listed, not a new strap.
             vm.setIsInspectorPresented(false);
             vm.setHasAutoOpenedInspector(false);
             t.hear({kA.id, kA.name, -40});
         },
         false},
        {"new straps after the automatic opening",
         [](StrapIntake &t, HeartRateViewModel &vm) {
             t.hear(kA);
             // The auto-opened flag is left set here, so kB, though new, does not reopen the
             // inspector during the same launch.
             vm.setIsInspectorPresented(false);
             t.hear(kB);
         },
         false},
        {"new straps after a rescan re-armed it",
         [](StrapIntake &t, HeartRateViewModel &vm) {
             t.hear(kA);
             vm.setIsInspectorPresented(false);
             vm.setHasAutoOpenedInspector(false);
             // Emptying the discovered list and scanning again makes kC new to the list, after the
             // flag was re-armed above.
             vm.coordinator().clearDiscoveredStraps();
             vm.coordinator().startScanning(HeartRateViewModel::scanTimeoutSeconds);
             t.nextTurn();
             t.hear(kC);
         },
         true},
        {"a strap heard while one is connected",
         [](StrapIntake &t, HeartRateViewModel &) {
             t.connectStrap(kA);
             t.hear(kB);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences object outlives each loop pass, and the second case stores kB. It is
        // cleared here so every case starts without a favourite.
        preferences->setFavoriteStrapName(std::nullopt);
        const auto vm = makeViewModel();
        nextTurn();
        c.steps(*this, *vm);
        EXPECT_EQ(vm->isInspectorPresented(), c.opens);
    }
}

TEST_F(StrapIntake, AStrapHeardWhenTheFavouriteIsListedDoesNotOpenTheInspector) {
    preferences->setFavoriteStrapName(kA.name);
    const auto vm = makeViewModel();
    nextTurn();
    // Hearing the favourite starts a connection attempt, which the status line shows. kB, heard
    // afterwards, neither opens the inspector nor sets the auto-open flag.
    hear(kA); // the coordinator starts connecting to the favourite
    EXPECT_EQ(vm->statusText(), QStringLiteral("Connexion à Polar H10 A1B2\u2026"));
    hear(kB);
    EXPECT_FALSE(vm->isInspectorPresented());
    EXPECT_FALSE(vm->hasAutoOpenedInspector());
}

// A disconnection empties the live view and ends a running recording: saved with two beats or
// more, failed with fewer.
TEST_F(StrapIntake, ADisconnectionClearsTheLiveViewAndEndsTheRecording) {
    struct Case {
        const char *name;
        QList<double> intervals;
        bool saved;
    };
    // The cases sit on either side of the two-beat threshold: one interval leaves the recording
    // Failed, two leave it Completed and saved.
    const Case cases[] = {
        {"one beat recorded", {812}, false},
        {"two beats recorded", {812, 790}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's notice lists persist across loop passes, so they are emptied for each
        // case.
        notices.saved.clear();
        notices.failures.clear();
        const auto vm = makeViewModel();
        nextTurn();
        connectStrap(kA);
        radio->simulateBattery(80);
        vm->recordingCoordinator().start(5, QUrl::fromLocalFile(recordingFolder));
        for (double interval : c.intervals)
            radio->simulateRR({interval}, 75);
        // Marker placement is armed here so the test can check that a disconnection disarms it.
        vm->setIsMarkerPlacementArmed(true);
        nextTurn();
        ASSERT_EQ(vm->batteryLevel(), 80);
        ASSERT_TRUE(vm->isRecording());

        // Every check below runs after a single turn. By then the live view is empty and the
        // recording has already reached Completed or Failed.
        disconnectStrap(kA);
        EXPECT_EQ(vm->connectedStrapID(), std::nullopt);
        EXPECT_EQ(vm->batteryLevel(), std::nullopt);
        EXPECT_EQ(vm->instantaneousBPM(), 0);
        EXPECT_TRUE(vm->rrHistory().isEmpty());
        EXPECT_TRUE(vm->liveMarkers().isEmpty());
        EXPECT_FALSE(vm->isMarkerPlacementArmed());
        const RecordingSessionState &state = vm->recordingCoordinator().state();
        if (c.saved) {
            ASSERT_NE(state.as<RecordingSessionState::Completed>(), nullptr);
            EXPECT_EQ(state.as<RecordingSessionState::Completed>()->intervals, c.intervals);
            EXPECT_EQ(notices.saved.size(), 1);
        } else {
            ASSERT_NE(state.as<RecordingSessionState::Failed>(), nullptr);
            EXPECT_EQ(state.as<RecordingSessionState::Failed>()->reason,
                      QStringLiteral("No R-R intervals recorded."));
            EXPECT_EQ(notices.failures, QStringList{QStringLiteral("No R-R intervals recorded.")});
        }
        // isRecording falls only one turn after the recording state has ended.
        nextTurn();
        EXPECT_FALSE(vm->isRecording());
    }
}

TEST_F(StrapIntake, BluetoothComingBackWhileNothingIsConnectedStartsOneFifteenSecondScan) {
    const auto vm = makeViewModel();
    nextTurn();
    // Advancing 15 s ends the scan started at launch. scanRequests can then count only the scan
    // that Bluetooth's return triggers.
    clock.advance(15s); // the first scan is over
    nextTurn();
    ASSERT_FALSE(radio->isScanning());

    radio->simulateBluetoothState(BluetoothState::poweredOff);
    nextTurn();
    EXPECT_EQ(vm->statusText(), QStringLiteral("Bluetooth disabled"));
    EXPECT_FALSE(vm->isBluetoothEnabled());

    const int scansBefore = radio->scanRequests;
    radio->simulateBluetoothState(BluetoothState::poweredOn);
    nextTurn();
    EXPECT_EQ(radio->scanRequests, scansBefore + 1);
    EXPECT_TRUE(radio->isScanning());
    EXPECT_TRUE(vm->isScanning());
    EXPECT_EQ(vm->statusText(), QStringLiteral("Searching for straps\u2026"));
    // The same state once more is no transition: nothing new starts.
    radio->simulateBluetoothState(BluetoothState::poweredOn);
    nextTurn();
    EXPECT_EQ(radio->scanRequests, scansBefore + 1);
    // The fifteen-second timeout stops the scan. With nothing connected, the status line still
    // shows the searching text afterwards.
    clock.advance(15s);
    EXPECT_FALSE(radio->isScanning());
    nextTurn();
    EXPECT_EQ(vm->statusText(), QStringLiteral("Searching for straps\u2026"));
}

TEST_F(StrapIntake, TheStatusLineTakesTheFirstRowThatApplies) {
    const auto vm = makeViewModel();
    const QUuid id = kA.id;
    const QString name = kA.name;
    // Builds a state with only the four fields these cases vary; every other field keeps
    // StrapAcquisitionState's default.
    const auto state = [](StrapConnectionStatus status, std::optional<DiscoveredStrap> connected,
                          bool enabled, bool canReconnect) {
        StrapAcquisitionState s;
        s.status = status;
        s.connectedStrap = connected;
        s.isBluetoothEnabled = enabled;
        s.canReconnect = canReconnect;
        return s;
    };
    using Status = StrapConnectionStatus;
    const QString searching = QStringLiteral("Searching for straps\u2026");
    struct Case {
        const char *name;
        StrapAcquisitionState state;
        QString text;
    };
    // Rows are in order of precedence: Bluetooth disabled, then a connecting status, then any
    // connected strap, then scanning. After those, canReconnect gives Disconnected; otherwise the
    // line shows the searching text.
    const Case cases[] = {
        {"Bluetooth off wins over connecting", state(Status::connecting(id, name), std::nullopt, false, true),
         QStringLiteral("Bluetooth disabled")},
        {"Bluetooth off wins over a connected strap", state(Status::connected(id, name), kA, false, false),
         QStringLiteral("Bluetooth disabled")},
        {"unavailable",
         state(Status::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff), std::nullopt, false,
               false),
         QStringLiteral("Bluetooth disabled")},
        {"connecting, fixed French, no space before the ellipsis",
         state(Status::connecting(id, QStringLiteral("H10")), std::nullopt, true, false),
         QStringLiteral("Connexion à H10\u2026")},
        {"connecting wins over a connected strap", state(Status::connecting(kB.id, kB.name), kA, true, false),
         QStringLiteral("Connexion à Polar H10 C3D4\u2026")},
        {"connected", state(Status::connected(id, name), kA, true, false),
         QStringLiteral("Connected to Polar H10 A1B2")},
        {"a connected strap, whatever the status", state(Status::scanning(), kA, true, true),
         QStringLiteral("Connected to Polar H10 A1B2")},
        {"connected status without a strap falls through",
         state(Status::connected(id, name), std::nullopt, true, true), QStringLiteral("Disconnected")},
        {"scanning wins over reconnection", state(Status::scanning(), std::nullopt, true, true), searching},
        {"lost unexpectedly", state(Status::disconnected(), std::nullopt, true, true),
         QStringLiteral("Disconnected")},
        {"nothing going on", state(Status::disconnected(), std::nullopt, true, false), searching},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // updateStatusText runs synchronously on the given state, so no turn is needed before
        // reading the text.
        vm->updateStatusText(c.state);
        EXPECT_EQ(vm->statusText(), c.text);
    }
}

} // namespace
} // namespace rythmora
