// The coordinator driven through the simulated radio and a virtual clock: every published state
// is recorded, and so is every call the coordinator makes on its radio.
#include "acquisition/strap_acquisition_coordinator.h"
#include "radio_event_log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <vector>

using namespace rythmora;
using namespace std::chrono_literals;
using rythmora::testing::shortId;
using rythmora::testing::strapUuid;

namespace {

// Three fixed strap identifiers; shortId and the listed() helper print them as 0000000a, 0000000b
// and 0000000c.
const QUuid kA = strapUuid(0xA);
const QUuid kB = strapUuid(0xB);
const QUuid kC = strapUuid(0xC);

using Kind = StrapConnectionStatus::Kind;

// The simulated radio, with every command the coordinator gives it written down.
class SpyRadio : public SimulatedStrapRadio {
  public:
    // calls_ refers to the fixture's list, which is destroyed after the coordinator that owns this
    // spy.
    SpyRadio(BluetoothState state, QStringList &calls) : SimulatedStrapRadio(state), calls_(calls) {}
    // Each override records the command first and then forwards it, so radioCalls keeps the order
    // in which the coordinator issued its commands.
    void startScan() override {
        calls_ << "startScan";
        SimulatedStrapRadio::startScan();
    }
    void stopScan() override {
        calls_ << "stopScan";
        SimulatedStrapRadio::stopScan();
    }
    void connect(const QUuid &id) override {
        calls_ << "connect " + shortId(id);
        SimulatedStrapRadio::connect(id);
    }
    // While reports are held, the simulated radio is not told at all. It keeps its connected
    // identifier and sends no event until a test calls simulateDisconnection itself.
    void disconnect() override {
        calls_ << "disconnect";
        // A real radio reports the disconnection later, from the stack; holding the report lets a
        // test place it after other steps.
        if (!holdDisconnectReports) SimulatedStrapRadio::disconnect();
    }

    // Set by a test after connecting, when it needs the disconnection report to arrive later.
    bool holdDisconnectReports = false;

  private:
    QStringList &calls_;
};

// Builds a coordinator on a SpyRadio and a ManualScheduler. It records every published state,
// every stored favourite and every radio command, so tests compare plain values.
struct CoordinatorTest : ::testing::Test {
    // Virtual time: advance fires the time-outs that fall due, and pendingCount counts those still
    // scheduled.
    ManualScheduler clock;
    // Declared before coordinator, so it is destroyed after the coordinator and the spy that
    // writes into it.
    QStringList radioCalls;
    std::vector<StrapAcquisitionState> published;
    std::vector<std::optional<QString>> storedFavorites;
    std::unique_ptr<StrapAcquisitionCoordinator> coordinator;
    // Not owned: it points into the spy that the coordinator owns, and is valid only until the
    // next make or coordinator.reset.
    SpyRadio *radio = nullptr;

    // The old coordinator is destroyed first, so its radio stops writing before the lists are
    // cleared. The raw pointer is taken before the spy is moved away. -95 is the signal floor the
    // tests rely on. The observer is connected only after construction, so published holds later
    // emissions only.
    StrapAcquisitionCoordinator &make(BluetoothState state = BluetoothState::poweredOn,
                                      std::optional<QString> favorite = std::nullopt) {
        coordinator.reset();
        radioCalls.clear();
        published.clear();
        storedFavorites.clear();
        auto spy = std::make_unique<SpyRadio>(state, radioCalls);
        radio = spy.get();
        coordinator = std::make_unique<StrapAcquisitionCoordinator>(
            std::move(spy), -95, [favorite] { return favorite; },
            [this](const std::optional<QString> &name) { storedFavorites.push_back(name); }, &clock);
        QObject::connect(coordinator.get(), &StrapAcquisitionCoordinator::changed,
                         [this] { published.push_back(coordinator->state()); });
        return *coordinator;
    }

    const StrapAcquisitionState &state() const { return coordinator->state(); }

    // The pattern is anchored at the start so that "disconnect" entries are not counted.
    QStringList connectCalls() const { return radioCalls.filter(QRegularExpression("^connect ")); }

    // Renders the list in its current order as "id name rssi", e.g. "0000000a A -50".
    QStringList listed() const {
        QStringList out;
        for (const DiscoveredStrap &s : state().discoveredStraps)
            out << QStringLiteral("%1 %2 %3").arg(shortId(s.id), s.name).arg(s.rssi);
        return out;
    }

    // Scanning, with these straps heard.
    void scanAndHear(const std::vector<DiscoveredStrap> &straps) {
        // A 15 second time-out; the time-out tests show it fires at exactly 15000 ms.
        coordinator->startScanning(15);
        for (const DiscoveredStrap &s : straps)
            radio->simulateAdvertisement(s);
    }

    // The usual order: the coordinator asks, then the radio reports success.
    void connectTo(const DiscoveredStrap &strap) {
        coordinator->connect(strap.id);
        radio->simulateConnectionSuccess(strap);
    }
};

} // namespace

TEST_F(CoordinatorTest, FirstStateFollowsTheRadiosPowerState) {
    struct Row {
        const char *name;
        BluetoothState radioState;
        StrapConnectionStatus status;
    };
    const Row rows[] = {
        {"powered on", BluetoothState::poweredOn, StrapConnectionStatus::disconnected()},
        {"unknown", BluetoothState::unknown,
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unknown)},
        {"resetting", BluetoothState::resetting,
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::resetting)},
        {"unsupported", BluetoothState::unsupported,
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unsupported)},
        {"unauthorized", BluetoothState::unauthorized,
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unauthorized)},
        {"powered off", BluetoothState::poweredOff,
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff)},
        {"value above 5", static_cast<BluetoothState>(9),
         StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unknown)},
    };
    for (const Row &row : rows) {
        // A favourite is given, so the test can check that it is loaded at creation whatever the
        // power state.
        make(row.radioState, QString("Polar H10 1234"));
        const bool on = row.radioState == BluetoothState::poweredOn;
        const StrapAcquisitionState expected{.status = row.status,
                                             .connectedStrap = std::nullopt,
                                             .discoveredStraps = {},
                                             .batteryLevel = std::nullopt,
                                             .isBluetoothEnabled = on,
                                             .favoriteStrapName = QString("Polar H10 1234"),
                                             .canReconnect = false};
        EXPECT_EQ(state(), expected) << row.name;
        // The coordinator installs itself as the radio's delegate while it is being built.
        EXPECT_EQ(radio->delegate(), coordinator.get()) << row.name;
        EXPECT_TRUE(published.empty()) << row.name; // creation publishes nothing
        EXPECT_TRUE(radioCalls.isEmpty()) << row.name;
    }
}

// A null radio is replaced by a powered-on simulated radio, and empty load/store callbacks are
// accepted.
TEST(CoordinatorDefaultsTest, WithoutARadioItRunsOverASimulatedOnePoweredOn) {
    ManualScheduler clock;
    StrapAcquisitionCoordinator coordinator(nullptr, -95, {}, {}, &clock);
    auto *simulated = dynamic_cast<SimulatedStrapRadio *>(&coordinator.radio());
    ASSERT_NE(simulated, nullptr);
    EXPECT_EQ(simulated->bluetoothState(), BluetoothState::poweredOn);
    // A default-constructed state is the expected starting state here.
    EXPECT_EQ(coordinator.state(), StrapAcquisitionState{});
    EXPECT_EQ(coordinator.state().favoriteStrapName, std::nullopt);
    // The coordinator is the radio's delegate: a simulated strap reaches its list.
    coordinator.startScanning(15);
    simulated->simulateAdvertisement(kA, "Polar H10 A", -40);
    EXPECT_EQ(coordinator.state().discoveredStraps.size(), 1);
}

// The floor is inclusive: -96 is dropped without publishing anything, while -95 is listed and
// published once.
TEST_F(CoordinatorTest, StrapsBelowTheSignalFloorAreIgnoredWithoutAPublication) {
    make();
    scanAndHear({});
    const auto before = published.size();
    radio->simulateAdvertisement(kA, "Polar H10 A", -96);
    EXPECT_EQ(published.size(), before);
    radio->simulateAdvertisement(kB, "Polar H10 B", -95);
    EXPECT_EQ(listed(), QStringList{"0000000b Polar H10 B -95"});
    EXPECT_EQ(published.size(), before + 1);
}

// One row per identifier. The latest rssi always replaces the old one, even when it is weaker (-60
// then -70). The name is replaced unless the new one is empty.
TEST_F(CoordinatorTest, MergeByIdentifierKeepsTheNameWhenTheNewOneIsEmpty) {
    make();
    scanAndHear({{kA, "Polar H10 A", -80}, {kA, "Polar H10 A", -60}});
    EXPECT_EQ(listed(), QStringList{"0000000a Polar H10 A -60"});
    radio->simulateAdvertisement(kA, "", -70);
    EXPECT_EQ(listed(), QStringList{"0000000a Polar H10 A -70"});
    radio->simulateAdvertisement(kA, "Renamed", -70);
    EXPECT_EQ(listed(), QStringList{"0000000a Renamed -70"});
}

// Sorted by rssi, strongest first; equal strengths keep the order in which straps were first
// listed, and a weakened strap moves down.
TEST_F(CoordinatorTest, ListIsSortedStrongestFirstAndStableOnTies) {
    struct Row {
        const char *name;
        std::vector<DiscoveredStrap> heard;
        QStringList expected;
    };
    const std::vector<Row> rows = {
        {"equal strengths keep discovery order",
         {{kA, "A", -70}, {kB, "B", -70}},
         {"0000000a A -70", "0000000b B -70"}},
        {"a later stronger one moves ahead of both",
         {{kA, "A", -70}, {kB, "B", -70}, {kC, "C", -50}},
         {"0000000c C -50", "0000000a A -70", "0000000b B -70"}},
        {"an entry already listed stays ahead of an equally strong newcomer",
         {{kA, "A", -60}, {kB, "B", -80}, {kB, "B", -60}, {kC, "C", -60}},
         {"0000000a A -60", "0000000b B -60", "0000000c C -60"}},
        {"a listed strap that weakens falls behind",
         {{kA, "A", -50}, {kB, "B", -60}, {kA, "A", -90}},
         {"0000000b B -60", "0000000a A -90"}},
    };
    for (const Row &row : rows) {
        make();
        scanAndHear(row.heard);
        EXPECT_EQ(listed(), row.expected) << row.name;
    }
}

// With 40 straps, odd n at -70 and even n at -80, the expected list is every odd strap in
// ascending n followed by every even one.
TEST_F(CoordinatorTest, ACrowdedRoomKeepsDiscoveryOrderAmongEqualStrengths) {
    // Enough straps that an unstable sort would shuffle the ties.
    make();
    coordinator->startScanning(15);
    QStringList expected;
    for (unsigned n = 1; n <= 40; ++n) {
        const int rssi = n % 2 ? -70 : -80;
        radio->simulateAdvertisement(strapUuid(n), QString("S%1").arg(n), rssi);
    }
    for (int rssi : {-70, -80})
        for (unsigned n = 1; n <= 40; ++n)
            if ((n % 2 ? -70 : -80) == rssi)
                expected << QStringLiteral("%1 S%2 %3").arg(shortId(strapUuid(n))).arg(n).arg(rssi);
    EXPECT_EQ(listed(), expected);
}

// The favourite matches only an exact, case-sensitive name from a strap at or above the floor; an
// empty favourite never matches. The first strap that matches is connected at once, even when it
// is the weaker one.
TEST_F(CoordinatorTest, FavouriteIsConnectedAsSoonAsAStrapOfExactlyThatNameIsHeard) {
    struct Row {
        const char *name;
        std::optional<QString> favorite;
        std::vector<DiscoveredStrap> heard;
        std::optional<QUuid> connecting; // none: still scanning
    };
    const std::vector<Row> rows = {
        {"exact name", QString("Polar H10 B"), {{kA, "Polar H10 A", -50}, {kB, "Polar H10 B", -70}}, kB},
        {"letter case differs", QString("polar h10 b"), {{kB, "Polar H10 B", -70}}, std::nullopt},
        {"empty favourite", QString(""), {{kB, "", -70}}, std::nullopt},
        {"no favourite", std::nullopt, {{kB, "Polar H10 B", -70}}, std::nullopt},
        {"below the floor", QString("Polar H10 B"), {{kB, "Polar H10 B", -99}}, std::nullopt},
        // Both bear the name; the weaker is heard first and is connected at once.
        {"first heard wins", QString("Same"), {{kA, "Same", -80}, {kB, "Same", -40}}, kA},
    };
    for (const Row &row : rows) {
        make(BluetoothState::poweredOn, row.favorite);
        scanAndHear(row.heard);
        if (row.connecting) {
            EXPECT_EQ(state().status.kind(), Kind::connecting) << row.name;
            EXPECT_EQ(state().status.strapID(), *row.connecting) << row.name;
            // Exactly one connect command, even when more straps are heard after the match.
            EXPECT_EQ(connectCalls().size(), 1) << row.name;
        } else {
            EXPECT_EQ(state().status, StrapConnectionStatus::scanning()) << row.name;
            EXPECT_TRUE(connectCalls().isEmpty()) << row.name;
        }
    }
}

// Set after both straps are listed, the favourite goes to the strongest one, kB at -40, not to the
// first heard.
TEST_F(CoordinatorTest, FavouriteNamedOnSeveralStrapsPicksTheStrongestListed) {
    make();
    scanAndHear({{kA, "Same", -80}, {kB, "Same", -40}});
    coordinator->setFavoriteStrap(QString("Same"));
    EXPECT_EQ(state().status, StrapConnectionStatus::connecting(kB, "Same"));
}

// While connected, a new favourite is stored but does not switch straps. Once idle, it connects to
// the listed match. Every call is stored, including a repeated name and the empty one.
TEST_F(CoordinatorTest, SettingTheFavouriteStoresItAndConnectsOnlyWhenIdle) {
    make();
    scanAndHear({{kA, "Polar H10 A", -50}, {kB, "Polar H10 B", -60}});
    connectTo({kA, "Polar H10 A", -50});
    coordinator->setFavoriteStrap(QString("Polar H10 B"));
    EXPECT_EQ(state().status, StrapConnectionStatus::connected(kA, "Polar H10 A"));
    EXPECT_EQ(state().favoriteStrapName, QString("Polar H10 B"));

    coordinator->disconnect();
    coordinator->setFavoriteStrap(QString("Polar H10 B"));
    EXPECT_EQ(state().status, StrapConnectionStatus::connecting(kB, "Polar H10 B"));

    coordinator->setFavoriteStrap(QString("")); // stored as it is
    EXPECT_EQ(state().favoriteStrapName, QString(""));
    EXPECT_EQ(storedFavorites, (std::vector<std::optional<QString>>{QString("Polar H10 B"),
                                                                    QString("Polar H10 B"), QString("")}));
}

// Toggling the current favourite clears it to nullopt; toggling any other strap makes its name the
// favourite.
TEST_F(CoordinatorTest, ToggleAndIsFavourite) {
    make(BluetoothState::poweredOn, QString("A"));
    const DiscoveredStrap a{kA, "A", -50}, b{kB, "B", -50};
    EXPECT_TRUE(coordinator->isFavorite(a));
    EXPECT_FALSE(coordinator->isFavorite(b));
    coordinator->toggleFavorite(a);
    EXPECT_EQ(state().favoriteStrapName, std::nullopt);
    coordinator->toggleFavorite(b);
    EXPECT_EQ(state().favoriteStrapName, QString("B"));
    EXPECT_EQ(storedFavorites, (std::vector<std::optional<QString>>{std::nullopt, QString("B")}));

    coordinator->setFavoriteStrap(QString(""));
    EXPECT_FALSE(coordinator->isFavorite(DiscoveredStrap{kC, "", -50})); // empty never matches
    coordinator->toggleFavorite(DiscoveredStrap{kC, "", -50});           // so toggling stores the name ""
    EXPECT_EQ(state().favoriteStrapName, QString(""));
}

// Ends at exactly 15000 ms: the scan stops, the status returns to disconnected, and the list is
// kept.
TEST_F(CoordinatorTest, ScanEndsAfterItsTimeOutAndKeepsTheList) {
    make();
    scanAndHear({{kA, "A", -50}});
    EXPECT_EQ(state().status, StrapConnectionStatus::scanning());
    clock.advance(14999ms);
    EXPECT_EQ(state().status, StrapConnectionStatus::scanning());
    EXPECT_TRUE(radio->isScanning());
    clock.advance(1ms);
    EXPECT_EQ(state().status, StrapConnectionStatus::disconnected());
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(listed(), QStringList{"0000000a A -50"});
    EXPECT_EQ(radioCalls, (QStringList{"startScan", "stopScan"}));
}

// The restart at 10 s replaces the first time-out, so the end comes at 25 s, not at 15 s, and no
// second timer remains.
TEST_F(CoordinatorTest, ARestartedScanRunsItsFullTimeOut) {
    make();
    coordinator->startScanning(15);
    clock.advance(10s);
    coordinator->startScanning(15); // replaces the first time-out
    clock.advance(10s);
    EXPECT_EQ(state().status, StrapConnectionStatus::scanning());
    clock.advance(5s);
    EXPECT_EQ(state().status, StrapConnectionStatus::disconnected());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A zero, negative, NaN or minus-infinite time-out schedules nothing, so the scan runs until
// something else stops it. 0.25 means 250 ms.
TEST_F(CoordinatorTest, TimeOutValuesThatScheduleNothing) {
    for (double timeout : {0.0, -1.0, std::nan(""), -HUGE_VAL}) {
        make();
        coordinator->startScanning(timeout);
        EXPECT_EQ(clock.pendingCount(), 0u) << timeout;
        clock.advance(24h);
        EXPECT_EQ(state().status, StrapConnectionStatus::scanning()) << timeout;
        EXPECT_TRUE(radio->isScanning()) << timeout;
    }
    make();
    coordinator->startScanning(0.25);
    clock.advance(249ms);
    EXPECT_TRUE(state().isScanning());
    clock.advance(1ms);
    EXPECT_FALSE(state().isScanning());
}

// Each of these steps must leave no pending time-out once a 15 second scan has started.
TEST_F(CoordinatorTest, EachStepCancelsThePendingTimeOut) {
    struct Row {
        const char *name;
        std::function<void(CoordinatorTest &)> step;
    };
    const std::vector<Row> rows = {
        {"stopScanning", [](CoordinatorTest &t) { t.coordinator->stopScanning(); }},
        {"connect", [](CoordinatorTest &t) { t.coordinator->connect(kA); }},
        {"disconnect", [](CoordinatorTest &t) { t.coordinator->disconnect(); }},
        {"a connection reported",
         [](CoordinatorTest &t) {
             t.radio->simulateConnectionSuccess({kA, "A", -50});
         }},
        {"Bluetooth lost",
         [](CoordinatorTest &t) { t.radio->simulateBluetoothState(BluetoothState::resetting); }},
    };
    for (const Row &row : rows) {
        make();
        coordinator->startScanning(15);
        ASSERT_EQ(clock.pendingCount(), 1u);
        row.step(*this);
        EXPECT_EQ(clock.pendingCount(), 0u) << row.name;
    }
}

// A reported connection stops the scan on the radio and cancels the time-out, so advancing 20 s
// changes nothing.
TEST_F(CoordinatorTest, ConnectionWithinTheTimeOutStopsTheReportingRadiosScan) {
    make();
    scanAndHear({{kA, "A", -50}});
    radio->simulateConnectionSuccess({kA, "A", -50}); // connected without our asking, as a radio may
    EXPECT_FALSE(radio->isScanning());
    clock.advance(20s);
    EXPECT_EQ(state().status, StrapConnectionStatus::connected(kA, "A"));
    EXPECT_EQ(state().connectedStrap, (DiscoveredStrap{kA, "A", -50}));
    EXPECT_EQ(radioCalls, (QStringList{"startScan", "stopScan"}));
}

// The status stays connected during the scan, so a time-out that only ended "scanning" statuses
// would leave the radio scanning for good.
TEST_F(CoordinatorTest, ScanningWhileConnectedKeepsTheStatusAndTheTimeOutStillStopsTheRadio) {
    make();
    connectTo({kA, "A", -50});
    radioCalls.clear();
    const auto before = published.size();
    coordinator->startScanning(15);
    // Starting a scan while connected assigns no new state, so nothing is published.
    EXPECT_EQ(published.size(), before); // nothing assigned
    EXPECT_EQ(state().status, StrapConnectionStatus::connected(kA, "A"));
    EXPECT_TRUE(radio->isScanning());
    clock.advance(14999ms);
    EXPECT_TRUE(radio->isScanning());
    // The time-out stops the radio even though the status was never "scanning".
    clock.advance(1ms);
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(radioCalls, (QStringList{"startScan", "stopScan"}));
    EXPECT_EQ(state().status, StrapConnectionStatus::connected(kA, "A"));
    EXPECT_EQ(published.size(), before); // still nothing assigned
}

// A connected strap no longer advertises: clearing the list for a rescan keeps its row, as last
// heard, while every other strap goes until it is heard again.
TEST_F(CoordinatorTest, ClearingTheListKeepsOnlyTheConnectedStrap) {
    struct Row {
        const char *name;
        std::function<void(CoordinatorTest &)> setUp;
        QStringList expected;
    };
    const std::vector<Row> rows = {
        {"nothing connected",
         [](CoordinatorTest &t) {
             t.scanAndHear({{kA, "A", -50}, {kB, "B", -70}});
         },
         {}},
        {"connected and listed",
         [](CoordinatorTest &t) {
             t.scanAndHear({{kA, "A", -50}, {kB, "B", -70}});
             // Reports -61, but the kept row still shows the -70 the scan heard.
             t.connectTo({kB, "B", -61}); // the radio's report; the list keeps what the scan heard
         },
         {"0000000b B -70"}},
        {"connected without being listed",
         [](CoordinatorTest &t) {
             t.scanAndHear({{kA, "A", -50}});
             // A strap that was never listed is added from the connection report, so it survives
             // the clear.
             t.radio->simulateConnectionSuccess({kC, "C", -40});
         },
         {"0000000c C -40"}},
        {"only connecting",
         [](CoordinatorTest &t) {
             t.scanAndHear({{kA, "A", -50}});
             // Only a connected strap is kept; a strap that is still being connected to is not.
             t.coordinator->connect(kA);
         },
         {}},
    };
    for (const Row &row : rows) {
        make();
        row.setUp(*this);
        const StrapConnectionStatus status = state().status;
        coordinator->clearDiscoveredStraps();
        EXPECT_EQ(listed(), row.expected) << row.name;
        // Clearing the list never changes the status.
        EXPECT_EQ(state().status, status) << row.name;
    }
}

// Asking to scan without Bluetooth publishes the reason once, sends no radio command and schedules
// no time-out.
TEST_F(CoordinatorTest, ScanningWhileBluetoothIsDisabledOnlyPublishesTheReason) {
    make(BluetoothState::unauthorized);
    coordinator->startScanning(15);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].status,
              StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::unauthorized));
    EXPECT_TRUE(radioCalls.isEmpty());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// An unlisted identifier gets the fallback name "Polar H10". Passing a DiscoveredStrap uses the
// listed name, not the passed one. Each call issues its own connect.
TEST_F(CoordinatorTest, ConnectingShowsTheListedNameOrTheFallback) {
    make();
    scanAndHear({{kA, "Polar H10 A", -50}});
    coordinator->connect(kB);
    EXPECT_EQ(state().status, StrapConnectionStatus::connecting(kB, "Polar H10"));
    coordinator->connect(DiscoveredStrap{kA, "ignored", 0});
    EXPECT_EQ(state().status, StrapConnectionStatus::connecting(kA, "Polar H10 A"));
    EXPECT_EQ(connectCalls(), (QStringList{"connect 0000000b", "connect 0000000a"}));
}

// After an explicit disconnect, any reported identifier is taken. Otherwise only the strap being
// connected to, or already connected, counts. A taken report publishes once and clears status,
// strap and battery but keeps the list. canReconnect is true only for an unexpected loss.
TEST_F(CoordinatorTest, DisconnectionTable) {
    struct Row {
        const char *name;
        std::function<void(CoordinatorTest &)> setup;
        QUuid reported;
        bool taken;
        bool canReconnect;
    };
    const DiscoveredStrap a{kA, "A", -50};
    const std::vector<Row> rows = {
        {"after disconnect()",
         [a](CoordinatorTest &t) {
             t.connectTo(a);
             t.radio->holdDisconnectReports = true;
             t.coordinator->disconnect();
         },
         kA, true, false},
        {"after disconnect(), whichever strap it names",
         [a](CoordinatorTest &t) {
             t.connectTo(a);
             t.radio->holdDisconnectReports = true;
             t.coordinator->disconnect();
         },
         kB, true, false},
        {"late report of a strap left for another",
         [a](CoordinatorTest &t) {
             t.connectTo(a);
             t.radio->holdDisconnectReports = true;
             t.coordinator->disconnect();
             t.coordinator->connect(kB); // clears the voluntary flag
         },
         kA, false, false},
        {"unexpected loss of the connected strap", [a](CoordinatorTest &t) { t.connectTo(a); }, kA, true,
         true},
        {"failed connection attempt", [](CoordinatorTest &t) { t.coordinator->connect(kA); }, kA, true, true},
        {"unrelated strap while connected", [a](CoordinatorTest &t) { t.connectTo(a); }, kB, false, false},
        {"unrelated strap while connecting", [](CoordinatorTest &t) { t.coordinator->connect(kA); }, kB,
         false, false},
        {"nothing connected", [](CoordinatorTest &) {}, kA, false, false},
    };
    for (const Row &row : rows) {
        make();
        row.setup(*this);
        // A battery level for kA, so the rows with kA connected must show the report clearing it.
        radio->simulateBattery(55, kA);
        const StrapAcquisitionState before = state();
        const auto count = published.size();
        radio->simulateDisconnection(row.reported, QString("link lost"));
        if (!row.taken) {
            EXPECT_EQ(published.size(), count) << row.name;
            EXPECT_EQ(state(), before) << row.name;
            continue;
        }
        ASSERT_EQ(published.size(), count + 1) << row.name;
        EXPECT_EQ(state().status, StrapConnectionStatus::disconnected()) << row.name;
        EXPECT_EQ(state().connectedStrap, std::nullopt) << row.name;
        EXPECT_EQ(state().batteryLevel, std::nullopt) << row.name;
        EXPECT_EQ(state().canReconnect, row.canReconnect) << row.name;
        EXPECT_EQ(state().discoveredStraps, before.discoveredStraps) << row.name;
    }
}

// The voluntary flag is consumed by the first report, so a later loss of the same strap allows
// reconnecting again.
TEST_F(CoordinatorTest, VoluntaryFlagIsUsedOnce) {
    make();
    connectTo({kA, "A", -50});
    coordinator->disconnect(); // the simulated radio reports at once: voluntary, taken
    EXPECT_FALSE(state().canReconnect);
    connectTo({kA, "A", -50});
    radio->simulateDisconnection(kA); // a later loss is unexpected again
    EXPECT_TRUE(state().canReconnect);
    EXPECT_EQ(radioCalls.filter("disconnect"), QStringList{"disconnect"});
}

// Battery levels count only while the reporting strap is connected. Without an identifier the
// simulated radio uses the connected kA. The same value is stored and published again, hence count
// + 2.
TEST_F(CoordinatorTest, BatteryOnlyFromTheConnectedStrap) {
    make();
    coordinator->connect(kA);
    radio->simulateBattery(90, kA); // only connecting
    EXPECT_EQ(state().batteryLevel, std::nullopt);
    radio->simulateConnectionSuccess({kA, "A", -50});
    const auto count = published.size();
    radio->simulateBattery(80, kB);
    EXPECT_EQ(published.size(), count);
    radio->simulateBattery(80);
    EXPECT_EQ(state().batteryLevel, 80);
    radio->simulateBattery(80); // stored again, published again
    EXPECT_EQ(published.size(), count + 2);
    radio->simulateDisconnection(kA);
    EXPECT_EQ(state().batteryLevel, std::nullopt);
}

// Power loss while connected gives the poweredOff reason and clears the strap, battery and
// canReconnect, but keeps the list. The coordinator's only command is stopScan.
TEST_F(CoordinatorTest, BluetoothOffWhileConnectedAndBackOn) {
    make();
    scanAndHear({{kA, "A", -50}, {kB, "B", -60}});
    connectTo({kA, "A", -50});
    radio->simulateBattery(70);
    radioCalls.clear();
    radio->simulateBluetoothState(BluetoothState::poweredOff);
    const StrapAcquisitionState expectedOff{
        .status = StrapConnectionStatus::bluetoothUnavailable(BluetoothUnavailableReason::poweredOff),
        .connectedStrap = std::nullopt,
        .discoveredStraps = {{kA, "A", -50}, {kB, "B", -60}},
        .batteryLevel = std::nullopt,
        .isBluetoothEnabled = false,
        .favoriteStrapName = std::nullopt,
        .canReconnect = false};
    EXPECT_EQ(state(), expectedOff);
    EXPECT_EQ(listed(), (QStringList{"0000000a A -50", "0000000b B -60"}));
    EXPECT_EQ(radioCalls, QStringList{"stopScan"});

    // Power returning gives disconnected, with no scan and no time-out started.
    radio->simulateBluetoothState(BluetoothState::poweredOn);
    EXPECT_EQ(state().status, StrapConnectionStatus::disconnected());
    EXPECT_TRUE(state().isBluetoothEnabled);
    EXPECT_EQ(radioCalls, QStringList{"stopScan"}); // no scan started
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A poweredOn report does not overwrite a status that is not "unavailable".
TEST_F(CoordinatorTest, PoweredOnKeepsAnyStatusButUnavailable) {
    make();
    scanAndHear({});
    radio->simulateBluetoothState(BluetoothState::poweredOn);
    EXPECT_EQ(state().status, StrapConnectionStatus::scanning());
    EXPECT_TRUE(state().isBluetoothEnabled);
}

// Without callbacks, measurements are dropped. With them, the values pass through unchanged, the
// empty RR list included. They are never published as state.
TEST_F(CoordinatorTest, MeasurementsReachTheCallbacksUnchangedOrAreDroppedSilently) {
    make();
    connectTo({kA, "A", -50});
    const auto count = published.size();
    const StrapAcquisitionState before = state();
    radio->simulateRR({800.0}, 75);
    radio->simulateAcc({AccSample{1, 2, 3, 4}});
    radio->simulateEcg({EcgSample{5, -6}});
    EXPECT_EQ(published.size(), count);
    EXPECT_EQ(state(), before);

    std::vector<std::pair<QList<double>, int>> rr;
    QList<AccSample> acc;
    QList<EcgSample> ecg;
    coordinator->onMeasurementReceived = [&](const QList<double> &v, int bpm) { rr.emplace_back(v, bpm); };
    coordinator->onAccSamplesReceived = [&](const QList<AccSample> &s) { acc += s; };
    coordinator->onEcgSamplesReceived = [&](const QList<EcgSample> &s) { ecg += s; };
    radio->simulateRR({}, 71);
    radio->simulateRR({812.5, 0.0}, 74);
    radio->simulateAcc({AccSample{1, 2, 3, 4}});
    radio->simulateEcg({EcgSample{5, -6}});
    ASSERT_EQ(rr.size(), 2u);
    EXPECT_EQ(rr[0], (std::pair<QList<double>, int>{{}, 71}));
    EXPECT_EQ(rr[1], (std::pair<QList<double>, int>{{812.5, 0.0}, 74}));
    EXPECT_EQ(acc, (QList<AccSample>{AccSample{1, 2, 3, 4}}));
    EXPECT_EQ(ecg, (QList<EcgSample>{EcgSample{5, -6}}));
    EXPECT_EQ(published.size(), count);
}

// Each assignment publishes, even an unchanged one: two scans and a clear give three equal states.
// The second stopScanning finds no scanning status, so it assigns nothing.
TEST_F(CoordinatorTest, EveryAssignmentIsPublishedAlsoWhenNothingChanged) {
    make();
    coordinator->startScanning(15);
    coordinator->startScanning(15);
    coordinator->clearDiscoveredStraps();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0], published[1]);
    EXPECT_EQ(published[1], published[2]);
    coordinator->stopScanning();
    coordinator->stopScanning(); // status no longer scanning: nothing assigned
    EXPECT_EQ(published.size(), 4u);
}

// The list keeps A after the failed attempt, so reconnect starts a scan and connects to A at once;
// that connect cancels the scan time-out.
TEST_F(CoordinatorTest, ReconnectScansThenConnectsToTheListedFavourite) {
    make(BluetoothState::poweredOn, QString("A"));
    scanAndHear({{kA, "A", -50}});
    radio->simulateDisconnection(kA); // the favourite, connected as soon as heard, could not be reached
    ASSERT_TRUE(state().canReconnect);
    radioCalls.clear();
    coordinator->reconnect();
    EXPECT_FALSE(state().canReconnect);
    EXPECT_EQ(state().status, StrapConnectionStatus::connecting(kA, "A"));
    EXPECT_EQ(radioCalls, (QStringList{"startScan", "connect 0000000a"}));
    EXPECT_EQ(clock.pendingCount(), 0u); // the connection request cancelled the scan time-out
}

// Destroying the coordinator removes its pending time-out, so advancing the clock afterwards calls
// nothing.
TEST_F(CoordinatorTest, APendingTimeOutOutlivingItsCoordinatorDoesNothing) {
    make();
    coordinator->startScanning(15);
    coordinator.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(20s); // must not reach the freed coordinator
}

TEST_F(CoordinatorTest, AnObserverMayCallBackFromInsideAPublication) {
    make();
    scanAndHear({{kA, "A", -50}});
    connectTo({kA, "A", -50});
    // A window that disconnects as soon as it sees a low battery.
    QObject::connect(coordinator.get(), &StrapAcquisitionCoordinator::changed, [this] {
        const StrapAcquisitionState &s = coordinator->state();
        // Level 3 is below 5, so this disconnects from inside the battery publication. It is
        // voluntary, which leaves canReconnect false.
        if (s.batteryLevel && *s.batteryLevel < 5) coordinator->disconnect();
    });
    published.clear();
    radio->simulateBattery(3);
    // The battery publication reaches both observers, then the disconnection's own two.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].batteryLevel, 3);
    EXPECT_EQ(state().status, StrapConnectionStatus::disconnected());
    EXPECT_FALSE(state().canReconnect);
}
