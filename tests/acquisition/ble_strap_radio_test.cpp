// The production radio over a fake central. Requests to the stack and reports to the delegate go
// into one timeline ("> " marks a report), so each test states the order it expects.
#include "acquisition/ble_strap_radio.h"
#include "acquisition/strap_acquisition_coordinator.h"
#include "fake_ble_central.h"
#include "radio_event_log.h"
#include "tests/support/strap_uuids.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace rythmora;
using namespace rythmora::testing;
using namespace std::chrono_literals;

namespace {

// Two strap addresses that differ only in the last byte, so logs naming kA or kB show which strap
// a request went to.
const QString kA = QStringLiteral("A0:9E:1A:00:00:0A");
const QString kB = QStringLiteral("A0:9E:1A:00:00:0B");

// References to the shared GATT UUIDs. The fake writes them into its log by short names such as
// 180d, 2a19 or pmd-cp.
const QBluetoothUuid &kHr = testsupport::strapGatt::heartRateService;
const QBluetoothUuid &kBattery = testsupport::strapGatt::batteryService;
const QBluetoothUuid &kPmd = testsupport::strapGatt::pmdService;
const QBluetoothUuid &kHrm = testsupport::strapGatt::heartRateMeasurement;
const QBluetoothUuid &kLevel = testsupport::strapGatt::batteryLevel;
const QBluetoothUuid &kCp = testsupport::strapGatt::pmdControlPoint;
const QBluetoothUuid &kData = testsupport::strapGatt::pmdData;

// Control-point writes in the fake's log format. "request" marks a write with response; with the
// write-without-response property the same writes are logged as "command".
const QString kStartAcc = "write pmd-cp 0202000119000101100002010200 request";
const QString kStartEcg = "write pmd-cp 02000001820001010e00 request";
const QString kStopEcg = "write pmd-cp 0300 request";
const QString kStopAcc = "write pmd-cp 0302 request";

// An ECG frame of one sample (-1 µV) and an accelerometer frame of one sample.
const QByteArray kEcgFrame = QByteArray::fromHex("00"
                                                 "0100000000000000"
                                                 "00"
                                                 "ffffff");
const QByteArray kAccFrame = QByteArray::fromHex("02"
                                                 "0100000000000000"
                                                 "01"
                                                 "010002000300");

// Each test gets a manual clock, a fake central and the production radio over it. events records
// the reports the radio gives its delegate.
struct RadioTest : ::testing::Test {
    ManualScheduler clock;
    // Not owned: the radio owns the fake, so this pointer is valid only while radio lives, and
    // every make() replaces it.
    FakeBleCentral *central = nullptr;
    std::unique_ptr<BleStrapRadio> radio;
    RadioEventLog events;

    // Builds a fresh radio over a new fake, passing valid and poweredOn to the fake as given.
    // Events reported while the delegate is set are cleared. From then on each report is also
    // written into the central's log behind "> ", which gives one timeline.
    void make(bool valid = true, bool poweredOn = true) {
        auto fake = std::make_unique<FakeBleCentral>(valid, poweredOn);
        central = fake.get();
        radio = std::make_unique<BleStrapRadio>(std::move(fake), &clock);
        radio->setDelegate(&events);
        events.events.clear();
        events.reaction = [this](StrapRadio &, const QString &event) { central->log << "> " + event; };
    }
    void SetUp() override { make(); }

    // Derives a strap identifier from the central's adapter address and a device address, so tests
    // can name a strap without waiting for a discovery report.
    QUuid idOf(const QString &address) const {
        return strapIdentifier(central->adapterAddress(),
                               QBluetoothDeviceInfo(QBluetoothAddress(address), "", 0));
    }
    // The short form that appears in the delegate's event text.
    QString sid(const QString &address) const { return shortId(idOf(address)); }

    // Heard by the running scan.
    void hear(const FakePeripheral &p) {
        // Registering the peripheral before it is heard lets the central find its services when
        // the radio later connects.
        central->add(p);
        central->agent().hear(p.info);
    }

    // Scanned, heard, connected and explored as far as the strap answers, in the usual order;
    // the log starts empty afterwards.
    void connectFully(const FakePeripheral &p) {
        // Runs the whole setup: scan, hear, connect, confirm the link, finish service discovery,
        // then finish the details of each service the central created for the peripheral.
        radio->startScan();
        hear(p);
        const QString address = p.info.address().toString();
        radio->connect(idOf(address));
        central->controller(address)->confirmConnected();
        central->controller(address)->finishDiscovery();
        for (const FakeGattService &s : p.services)
            if (FakeBleService *service = central->service(address, s.uuid)) service->finishDetails();
        // Both logs are emptied so a test's expectations cover only what follows the setup.
        central->log.clear();
        events.events.clear();
    }

    FakeBleService *service(const QString &address, const QBluetoothUuid &uuid) {
        // An unknown service records a test failure, but the null pointer is still returned.
        FakeBleService *s = central->service(address, uuid);
        EXPECT_NE(s, nullptr);
        return s;
    }
};

} // namespace

// The identifier depends on the adapter and device addresses. The adapter address's letter case
// does not matter, a different device address gives a different identifier, and a device known
// only by UUID keeps that UUID.
TEST(StrapIdentifierTest, NameBasedOnAdapterAndDeviceAddress) {
    // Expected values: uuid.uuid5(6f1d3a52-8c4b-4e0f-9a27-51c30e88b46d, "<adapter>/<device>") in Python.
    const QBluetoothDeviceInfo strap(QBluetoothAddress("a0:9e:1a:12:34:56"), "Polar H10 1", 0);
    EXPECT_EQ(strapIdentifier("00:1A:7D:DA:71:13", strap), QUuid("fdeca425-1601-549c-b76c-0252cf35a021"));
    // The lower-case adapter address gives the same identifier as the upper-case form above.
    EXPECT_EQ(strapIdentifier("00:1a:7d:da:71:13", strap), QUuid("fdeca425-1601-549c-b76c-0252cf35a021"));
    // Changing the adapter address's last byte changes the identifier.
    EXPECT_EQ(strapIdentifier("00:1A:7D:DA:71:14", strap), QUuid("528efab4-b1dc-5d34-93ab-8237b24c0ed7"));
    const QBluetoothDeviceInfo other(QBluetoothAddress("A0:9E:1A:12:34:57"), "Polar H10 1", 0);
    EXPECT_NE(strapIdentifier("00:1A:7D:DA:71:13", other), strapIdentifier("00:1A:7D:DA:71:13", strap));
    // A platform that names devices by UUID keeps its own.
    QBluetoothDeviceInfo byUuid(QBluetoothUuid(QUuid("12345678-1234-1234-1234-123456789abc")), "Polar", 0);
    EXPECT_EQ(strapIdentifier("00:1A:7D:DA:71:13", byUuid), QUuid("12345678-1234-1234-1234-123456789abc"));
}

TEST(StrapIdentifierTest, PowerStateOfTheAdapter) {
    // Without support the state is unsupported whatever the power flag says; with support, the
    // power flag picks off or on.
    EXPECT_EQ(bluetoothStateOf(false, false), BluetoothState::unsupported);
    EXPECT_EQ(bluetoothStateOf(false, true), BluetoothState::unsupported);
    EXPECT_EQ(bluetoothStateOf(true, false), BluetoothState::poweredOff);
    EXPECT_EQ(bluetoothStateOf(true, true), BluetoothState::poweredOn);
}

TEST_F(RadioTest, AnUndisturbedConnectionInOrder) {
    const FakePeripheral strap = polarStrap(kA, "Polar H10 0A");
    // Each fake call below triggers the radio's next requests, in the order the timeline at the
    // end expects.
    radio->startScan();
    hear(strap);
    radio->connect(idOf(kA));
    FakeBleController *controller = central->controller(kA);
    ASSERT_NE(controller, nullptr);
    controller->confirmConnected();
    controller->finishDiscovery();
    service(kA, kHr)->finishDetails();
    service(kA, kBattery)->finishDetails();
    service(kA, kPmd)->finishDetails();
    // Confirming notifications on the data characteristic is what makes the radio write the start
    // pair a second time.
    service(kA, kPmd)->confirmClientConfiguration(kData);
    service(kA, kHr)->notify(kHrm, QByteArray::fromHex("10480003"));
    service(kA, kBattery)->answerRead(kLevel, QByteArray::fromHex("64"));
    service(kA, kPmd)->notify(kData, kEcgFrame);
    service(kA, kPmd)->notify(kData, kAccFrame);

    const QString a = sid(kA);
    // Each "> " line is a report to the delegate, placed between the stack requests around it.
    EXPECT_EQ(central->log, (QStringList{
                                "query connected 180d",
                                "scan start",
                                "> discover " + a + " \"Polar H10 0A\" -60",
                                "scan stop",
                                "connect " + kA,
                                "> connect " + a + " \"Polar H10 0A\" 0",
                                "discover services " + kA,
                                // Only our three services, in the order the strap lists them.
                                "details 180d",
                                "details 180f",
                                "details pmd",
                                "cccd 2a37 0100",
                                "cccd 2a19 0100",
                                "read 2a19",
                                // Control point first: the pair waits for the data characteristic.
                                "cccd pmd-data 0100",
                                kStartAcc,
                                kStartEcg,
                                // Notifications on: the pair once more.
                                kStartAcc,
                                kStartEcg,
                                "> rr 72 [750.0]",
                                "> battery 100 " + a,
                                "> ecg 1",
                                "> acc 1",
                            }));
}

TEST_F(RadioTest, ScanWaitsForPowerAndEndsWithIt) {
    // Starting powered off: the scan is requested, but no scan agent exists until power arrives.
    make(true, false);
    EXPECT_EQ(radio->bluetoothState(), BluetoothState::poweredOff);
    radio->startScan();
    EXPECT_TRUE(radio->isScanning());
    EXPECT_FALSE(central->agentCreated());
    // Power arriving reports the new state first, then runs the pending scan.
    central->setPoweredOn(true);
    EXPECT_EQ(central->log, (QStringList{"> state 5", "query connected 180d", "scan start"}));
    central->log.clear();
    // Losing power ends the scan and stops the agent.
    central->setPoweredOn(false);
    EXPECT_FALSE(radio->isScanning());
    EXPECT_EQ(central->log, (QStringList{"> state 4", "scan stop"}));
    central->log.clear();
    central->setPoweredOn(true); // no scan asked for any more
    EXPECT_EQ(central->log, QStringList{"> state 5"});
}

TEST_F(RadioTest, ScanKeepsHeartRateStrapsOncePerScanAndHearsThemAgainInTheNext) {
    radio->startScan();
    QBluetoothDeviceInfo watch(QBluetoothAddress(kB), "Polar Vantage", 0); // no Heart Rate service
    watch.setRssi(-50);
    central->agent().hear(watch);
    hear(polarStrap(kA, "Polar H10 0A", -60));
    hear(polarStrap(kA, "Polar H10 0A", -40)); // heard again in the same scan
    // The strap is reported once, with the strength it was first heard at. The watch without the
    // Heart Rate service is not reported.
    EXPECT_EQ(events.events, QStringList{"discover " + sid(kA) + " \"Polar H10 0A\" -60"});

    central->log.clear();
    radio->startScan(); // the agent is still running: it is restarted so it reports anew
    EXPECT_EQ(central->log, (QStringList{"query connected 180d", "scan stop", "scan start"}));
    hear(polarStrap(kA, "Polar H10 0A", -40));
    // The new scan reports the strap again, so there are now two discovery events.
    EXPECT_EQ(events.events.size(), 2);
    radio->stopScan();
    hear(polarStrap(kA, "Polar H10 0A", -40)); // late news of a stopped scan
    EXPECT_EQ(events.events.size(), 2);
}

// Each row runs on a fresh radio. The default filter is case-sensitive and matches the word
// anywhere in the name. A nameless device is reported under the fallback name its row expects. No
// filter accepts any maker, and an empty filter accepts none.
TEST_F(RadioTest, NameFilterTable) {
    struct Row {
        const char *name;
        std::optional<QString> filter;
        QString deviceName;
        std::optional<QString> reportedAs; // none: ignored
    };
    const Row rows[] = {
        {"default filter, strap", BleStrapRadio::kDefaultNameFilter, "Polar H10 0A", "Polar H10 0A"},
        {"default filter, word inside", BleStrapRadio::kDefaultNameFilter, "My Polar belt", "My Polar belt"},
        {"default filter, other maker", BleStrapRadio::kDefaultNameFilter, "HRM-Pro", std::nullopt},
        {"default filter, other letter case", BleStrapRadio::kDefaultNameFilter, "POLAR H10", std::nullopt},
        {"default filter, no name", BleStrapRadio::kDefaultNameFilter, "", "Polar H10"},
        {"no filter, other maker", std::nullopt, "HRM-Pro", "HRM-Pro"},
        {"no filter, no name", std::nullopt, "", "Polar H10"},
        {"empty filter", QString(""), "Polar H10 0A", std::nullopt},
    };
    for (const Row &row : rows) {
        make();
        radio->setNameFilter(row.filter);
        radio->startScan();
        hear(polarStrap(kA, row.deviceName, -70));
        const QStringList expected =
            row.reportedAs ? QStringList{"discover " + sid(kA) + " \"" + *row.reportedAs + "\" -70"}
                           : QStringList{};
        EXPECT_EQ(events.events, expected) << row.name;
        // Only what was reported can be connected.
        radio->connect(idOf(kA));
        // A controller exists only for devices that were reported, so ignored devices cannot be
        // connected.
        EXPECT_EQ(central->controller(kA) != nullptr, row.reportedAs.has_value()) << row.name;
    }
}

// Straps the system already holds connected come back through the query and pass the same name
// filter. The held strap is reported with strength 0, and the other device is dropped.
TEST_F(RadioTest, StrapsTheSystemHoldsConnectedArePassedThroughTheSameFilter) {
    radio->startScan();
    QBluetoothDeviceInfo held(QBluetoothAddress(kA), "Polar H10 0A", 0);
    QBluetoothDeviceInfo other(QBluetoothAddress(kB), "Garmin", 0);
    central->answerConnectedQuery({held, other});
    EXPECT_EQ(events.events, QStringList{"discover " + sid(kA) + " \"Polar H10 0A\" 0"});
    // It can be connected like any strap heard.
    radio->connect(idOf(kA));
    EXPECT_NE(central->controller(kA), nullptr);

    // An answer that arrives after a newer scan started belongs to the old one.
    make();
    radio->startScan();
    // Two scans back to back send two queries. The first answer is not taken for the current scan;
    // the second one is.
    radio->startScan();
    central->answerConnectedQuery({held});
    EXPECT_TRUE(events.events.isEmpty());
    central->answerConnectedQuery({held});
    EXPECT_EQ(events.events.size(), 1);
}

TEST_F(RadioTest, ScanWhileConnectedListsTheConnectedStrapFirstWithStrengthZero) {
    connectFully(polarStrap(kA, "Polar H10 0A", -60));
    radio->startScan();
    // While connected, starting a scan reports the connected strap with strength 0 before the
    // connected-devices query and the scan start.
    EXPECT_EQ(central->log, (QStringList{"> discover " + sid(kA) + " \"Polar H10 0A\" 0",
                                         "query connected 180d", "scan start"}));
}

TEST_F(RadioTest, ConnectReachesOnlyStrapsOfThisScan) {
    radio->connect(idOf(kA)); // never heard
    radio->startScan();
    hear(polarStrap(kA, "Polar H10 0A"));
    radio->startScan(); // a new scan forgets what the last one heard
    central->log.clear();
    radio->connect(idOf(kA));
    // The strap heard in the previous scan cannot be connected: no request reaches the stack and
    // no controller is made.
    EXPECT_TRUE(central->log.isEmpty());
    EXPECT_EQ(central->controller(kA), nullptr);
    EXPECT_EQ(events.events.size(), 1); // the one discovery
}

TEST_F(RadioTest, SwitchingStrapsStopsTheFirstOneAndReportsItsDisconnection) {
    connectFully(polarStrap(kA, "Polar H10 0A"));
    radio->startScan();
    hear(polarStrap(kB, "Polar H10 0B"));
    central->log.clear();
    radio->connect(idOf(kB));
    // Connecting to B first writes both stop commands to A's control point, ECG then
    // accelerometer. It then stops the scan and starts B's connection without waiting for A.
    EXPECT_EQ(central->log, (QStringList{kStopEcg, kStopAcc, "scan stop", "connect " + kB}));
    central->log.clear();
    // A lets go once the strap confirms the last stop command.
    service(kA, kPmd)->confirmWrite(kCp, QByteArray::fromHex("0300"));
    // Confirming the ECG stop alone is not enough to release A.
    EXPECT_TRUE(central->log.isEmpty());
    service(kA, kPmd)->confirmWrite(kCp, QByteArray::fromHex("0302"));
    EXPECT_EQ(central->log, QStringList{"disconnect " + kA});
    central->controller(kA)->reportDisconnected();
    central->controller(kB)->confirmConnected();
    // A's disconnection is reported before B's connection, followed by B's service discovery.
    EXPECT_EQ(central->log,
              (QStringList{"disconnect " + kA, "> disconnect " + sid(kA),
                           "> connect " + sid(kB) + " \"Polar H10 0B\" 0", "discover services " + kB}));
}

TEST_F(RadioTest, VoluntaryDisconnectionWritesBothStopCommandsBeforeLettingGo) {
    struct Row {
        const char *name;
        std::function<void(RadioTest &)> answer; // what ends the wait
    };
    // Each row ends the wait for the stop commands a different way: confirmation of the second
    // stop, a write failure, or the grace time running out.
    const std::vector<Row> rows = {
        {"last stop confirmed",
         [](RadioTest &t) { t.service(kA, kPmd)->confirmWrite(kCp, QByteArray::fromHex("0302")); }},
        {"strap refuses", [](RadioTest &t) { t.service(kA, kPmd)->fail("CharacteristicWriteError"); }},
        {"strap silent: grace time", [](RadioTest &t) { t.clock.advance(BleStrapRadio::kStopCommandGrace); }},
    };
    for (const Row &row : rows) {
        make();
        connectFully(polarStrap(kA, "Polar H10 0A"));
        radio->disconnect();
        radio->disconnect(); // asked twice: still one closing
        EXPECT_EQ(central->log, (QStringList{kStopEcg, kStopAcc})) << row.name;
        // Values still in flight are not wanted any more.
        service(kA, kHr)->notify(kHrm, QByteArray::fromHex("10480003"));
        // One millisecond short of the grace time nothing else happens, so the disconnect that
        // follows comes from the row's answer, not from the timer.
        clock.advance(BleStrapRadio::kStopCommandGrace - 1ms);
        EXPECT_EQ(central->log.size(), 2) << row.name;
        row.answer(*this);
        EXPECT_EQ(central->log, (QStringList{kStopEcg, kStopAcc, "disconnect " + kA})) << row.name;
        clock.advance(10s); // the grace timer was cancelled or has run: nothing more
        central->controller(kA)->reportDisconnected();
        // The rr notification sent after disconnect() is not reported; only the disconnection is.
        EXPECT_EQ(events.events, QStringList{"disconnect " + sid(kA)}) << row.name;
    }
}

TEST_F(RadioTest, StopCommandsFollowTheControlPointsWriteType) {
    FakePeripheral strap = polarStrap(kA, "Polar H10 0A");
    strap.services[3].characteristics[0].properties = 0x04 | 0x20; // write without response, indicate
    connectFully(strap);
    service(kA, kPmd)->confirmClientConfiguration(kData);
    radio->disconnect();
    // With write without response, all four writes, start and stop alike, go out as commands.
    EXPECT_EQ(central->log, (QStringList{"write pmd-cp 0202000119000101100002010200 command",
                                         "write pmd-cp 02000001820001010e00 command",
                                         "write pmd-cp 0300 command", "write pmd-cp 0302 command"}));
}

TEST_F(RadioTest, WithoutAControlPointADisconnectionLetsGoAtOnce) {
    FakePeripheral strap = polarStrap(kA, "Polar H10 0A");
    strap.services.removeAt(3); // no PMD service
    connectFully(strap);
    radio->disconnect();
    // No stop commands are written; the link is released at once.
    EXPECT_EQ(central->log, QStringList{"disconnect " + kA});
}

TEST_F(RadioTest, DisconnectWhileConnectingDoesNotCancel) {
    radio->startScan();
    hear(polarStrap(kA, "Polar H10 0A"));
    radio->connect(idOf(kA));
    central->log.clear();
    radio->disconnect();
    // Disconnecting while the connection is being set up sends nothing to the stack.
    EXPECT_TRUE(central->log.isEmpty());
    central->controller(kA)->confirmConnected(); // the report still arrives
    EXPECT_EQ(events.events.last(), "connect " + sid(kA) + " \"Polar H10 0A\" 0");
}

TEST_F(RadioTest, AConnectionStillBeingSetUpToAnotherStrapIsGivenUp) {
    radio->startScan();
    hear(polarStrap(kA, "Polar H10 0A"));
    hear(polarStrap(kB, "Polar H10 0B"));
    radio->connect(idOf(kA));
    FakeBleController *a = central->controller(kA);
    central->log.clear();
    radio->connect(idOf(kB));
    // Connecting to B while A is still being set up releases A at once, with no stop commands
    // written.
    EXPECT_EQ(central->log, (QStringList{"disconnect " + kA, "connect " + kB}));
    a->confirmConnected(); // too late: it was given up
    central->controller(kB)->confirmConnected();
    // Only B's connection is reported.
    EXPECT_EQ(events.events.filter(QRegularExpression("^connect ")),
              QStringList{"connect " + sid(kB) + " \"Polar H10 0B\" 0"});
}

TEST_F(RadioTest, AskingAgainForTheConnectedStrapReportsItConnectedAgain) {
    connectFully(polarStrap(kA, "Polar H10 0A"));
    radio->connect(idOf(kA));
    // The connected strap is reported connected again, and its services are discovered once more.
    EXPECT_EQ(central->log,
              (QStringList{"> connect " + sid(kA) + " \"Polar H10 0A\" 0", "discover services " + kA}));
}

TEST_F(RadioTest, FailedAttemptAndLossAreReportedWithTheStacksError) {
    radio->startScan();
    hear(polarStrap(kA, "Polar H10 0A"));
    radio->connect(idOf(kA));
    central->controller(kA)->fail("Remote device not found");
    // The stack's error text is appended to the disconnection report.
    EXPECT_EQ(events.events.last(), "disconnect " + sid(kA) + " error Remote device not found");
    // Released on a later turn, not inside its own callback.
    EXPECT_NE(central->controller(kA), nullptr);
    clock.runDue();
    // Once the scheduler runs its due work, the controller is gone.
    EXPECT_EQ(central->controller(kA), nullptr);

    make();
    connectFully(polarStrap(kA, "Polar H10 0A"));
    central->controller(kA)->reportDisconnected();
    // A loss without an error is reported without error text.
    EXPECT_EQ(events.events, QStringList{"disconnect " + sid(kA)});
    service(kA, kHr)->notify(kHrm, QByteArray::fromHex("10480003")); // nothing after the loss
    EXPECT_EQ(events.events.size(), 1);

    make();
    connectFully(polarStrap(kA, "Polar H10 0A"));
    central->controller(kA)->fail("The remote host closed the connection");
    central->controller(kA)->reportDisconnected();
    // An error followed by the disconnection gives a single report that carries the error text.
    EXPECT_EQ(events.events,
              QStringList{"disconnect " + sid(kA) + " error The remote host closed the connection"});
}

TEST_F(RadioTest, PmdStartPairIsWrittenOnceDuringDiscoveryWhateverTheOrder) {
    // Runs once with the PMD characteristics in their usual order and once with them swapped.
    for (bool dataFirst : {false, true}) {
        make();
        FakePeripheral strap = polarStrap(kA, "Polar H10 0A");
        // Swaps the PMD service's first two characteristics, so the data characteristic comes
        // before the control point.
        if (dataFirst) std::swap(strap.services[3].characteristics[0], strap.services[3].characteristics[1]);
        radio->startScan();
        hear(strap);
        radio->connect(idOf(kA));
        central->controller(kA)->confirmConnected();
        central->controller(kA)->finishDiscovery();
        central->log.clear();
        service(kA, kPmd)->finishDetails();
        // Finishing the PMD details writes the start pair once and enables data notifications
        // once, whatever the order.
        EXPECT_EQ(central->log.filter("write").size(), 2) << dataFirst;
        EXPECT_EQ(central->log.filter("cccd pmd-data").size(), 1) << dataFirst;
        service(kA, kPmd)->confirmClientConfiguration(kData, QByteArray::fromHex("0000")); // not "on"
        EXPECT_EQ(central->log.filter("write").size(), 2) << dataFirst;
        service(kA, kPmd)->confirmClientConfiguration(kHrm); // another characteristic
        EXPECT_EQ(central->log.filter("write").size(), 2) << dataFirst;
        service(kA, kPmd)->confirmClientConfiguration(kData);
        // Only an "on" confirmation for the data characteristic brings the second pair.
        EXPECT_EQ(central->log.filter("write"), (QStringList{kStartAcc, kStartEcg, kStartAcc, kStartEcg}))
            << dataFirst;
    }
}

// Each row feeds one value, either read or notified, to a freshly connected strap and lists the
// reports expected.
TEST_F(RadioTest, ValuesTable) {
    struct Row {
        const char *name;
        QBluetoothUuid service;
        QBluetoothUuid characteristic;
        QByteArray value;
        bool asRead;
        QStringList reported;
    };
    const auto a = [this] { return sid(kA); };
    const std::vector<Row> rows = {
        {"battery 0x64", kBattery, kLevel, QByteArray::fromHex("64"), true, {"battery 100 " + a()}},
        {"battery notified", kBattery, kLevel, QByteArray::fromHex("2a"), false, {"battery 42 " + a()}},
        {"battery of zero bytes", kBattery, kLevel, QByteArray(), true, {}},
        {"heart rate without R-R", kHr, kHrm, QByteArray::fromHex("003c"), false, {"rr 60 []"}},
        {"heart rate with two intervals",
         kHr,
         kHrm,
         QByteArray::fromHex("104b00040003"),
         false,
         {"rr 75 [1000.0 750.0]"}},
        {"PMD frame without samples",
         kPmd,
         kData,
         QByteArray::fromHex("000100000000000000000102"),
         false,
         {}},
        {"PMD delta-compressed frame",
         kPmd,
         kData,
         QByteArray::fromHex("00010000000000000080ffffff"),
         false,
         {}},
        {"PMD ECG frame", kPmd, kData, kEcgFrame, false, {"ecg 1"}},
        {"PMD ECG frame read", kPmd, kData, kEcgFrame, true, {"ecg 1"}},
        {"unknown characteristic", kPmd, kCp, QByteArray::fromHex("f002"), false, {}},
    };
    for (const Row &row : rows) {
        make();
        connectFully(polarStrap(kA, "Polar H10 0A"));
        FakeBleService *s = service(kA, row.service);
        // asRead answers a pending read instead of sending a notification; the rows show battery
        // and PMD values are reported either way.
        if (row.asRead)
            s->answerRead(row.characteristic, row.value);
        else
            s->notify(row.characteristic, row.value);
        // Rows that expect nothing check that the value is dropped without any report.
        EXPECT_EQ(events.events, row.reported) << row.name;
    }
}

TEST_F(RadioTest, ErrorsOfServiceRequestsAreDroppedAndTheLinkStays) {
    connectFully(polarStrap(kA, "Polar H10 0A"));
    // A failed descriptor write on a service and a failed request on the controller while
    // connected are both dropped.
    service(kA, kHr)->fail("DescriptorWriteError");
    central->controller(kA)->fail("UnknownError"); // a failed request while connected
    service(kA, kHr)->notify(kHrm, QByteArray::fromHex("003c"));
    // The link stays: the next heart rate notification is still reported, and no disconnection
    // appears.
    EXPECT_EQ(events.events, QStringList{"rr 60 []"});
}

TEST_F(RadioTest, AStackAnsweringInsideItsRequestsStillReportsTheConnectionFirst) {
    // BlueZ explores services and reads the battery inside the requests: nothing may reach the
    // coordinator before the connection, or the battery level would be dropped.
    auto fake = std::make_unique<FakeBleCentral>();
    FakeBleCentral &c = *fake;
    // Makes the fake answer inside the radio's own requests instead of on later calls.
    c.answersInsideRequests = true;
    StrapAcquisitionCoordinator coordinator(std::make_unique<BleStrapRadio>(std::move(fake), &clock), -95, {},
                                            {}, &clock);
    coordinator.startScanning(15);
    const FakePeripheral strap = polarStrap(kA, "Polar H10 0A");
    c.add(strap);
    c.agent().hear(strap.info);
    // Connects to the first strap the coordinator lists.
    coordinator.connect(coordinator.state().discoveredStraps.value(0));
    c.controller(kA)->confirmConnected();
    EXPECT_EQ(coordinator.state().status.kind(), StrapConnectionStatus::Kind::connected);
    // One read, answered inside the request, and still taken: it came after the connection.
    EXPECT_EQ(c.log.count("read 2a19"), 1);
    EXPECT_EQ(coordinator.state().batteryLevel, 100);
    // The ECG start command was still written, so setup ran past the in-request answers.
    EXPECT_TRUE(c.log.contains(kStartEcg));
}

TEST_F(RadioTest, TheMtuIsLoggedOncePerConnection) {
    // Static because a lambda used as a QtMessageHandler must not capture, so the list cannot be a
    // local.
    static QStringList messages;
    messages.clear();
    // Keeps the previous handler so it can be put back before the expectations run.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            if (m.contains("MTU")) messages << m;
        });
    connectFully(polarStrap(kA, "Polar H10 0A"));
    radio->connect(idOf(kA)); // reported connected again: not logged again
    make();
    radio->startScan();
    hear(polarStrap(kA, "Polar H10 0A"));
    radio->connect(idOf(kA));
    // -1 stands for an MTU that the stack does not report.
    central->controller(kA)->mtuValue = -1;
    central->controller(kA)->confirmConnected();
    qInstallMessageHandler(previous);
    // There is one message per connection: the re-report after connect() adds none, and the second
    // radio logs the not-reported form.
    EXPECT_EQ(messages,
              (QStringList{"[BleStrapRadio] ATT MTU 247 with Polar H10 0A",
                           "[BleStrapRadio] ATT MTU not reported by the Bluetooth stack for Polar H10 0A"}));
}

TEST_F(RadioTest, WithoutACentralOnlyTheFlagsChange) {
    // A radio built without a central keeps its flags but sends nothing.
    BleStrapRadio idle(false, &clock);
    RadioEventLog log;
    idle.setDelegate(&log);
    // Without a central the state stays unknown.
    EXPECT_EQ(idle.bluetoothState(), BluetoothState::unknown);
    idle.startScan();
    EXPECT_TRUE(idle.isScanning());
    idle.connect(idOf(kA));
    idle.disconnect();
    idle.stopScan();
    EXPECT_FALSE(idle.isScanning());
    // Scanning, connecting and disconnecting reach no delegate.
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(RadioTest, QuittingWhileConnectedAsksTheStrapToStop) {
    connectFully(polarStrap(kA, "Polar H10 0A"));
    // The shared log store outlives the fake, which the radio owns and destroys.
    const std::shared_ptr<QStringList> log = central->logStore;
    // Destroying the radio while connected writes both stop commands and then disconnects, without
    // waiting for any confirmation.
    radio.reset();
    EXPECT_EQ(*log, (QStringList{kStopEcg, kStopAcc, "disconnect " + kA}));
    EXPECT_TRUE(events.events.isEmpty()); // nothing reported from a radio on its way out
}

TEST_F(RadioTest, TheCoordinatorOverTheRadioFromScanToMeasurements) {
    auto fake = std::make_unique<FakeBleCentral>();
    FakeBleCentral &c = *fake;
    // The third argument supplies the favourite strap's name; a strap with that name is connected
    // as soon as it is heard.
    StrapAcquisitionCoordinator coordinator(
        std::make_unique<BleStrapRadio>(std::move(fake), &clock), -95,
        [] { return std::optional<QString>("Polar H10 0A"); }, {}, &clock);
    QList<double> intervals;
    // Collects every interval the coordinator passes on, in the order they arrive.
    coordinator.onMeasurementReceived = [&](const QList<double> &v, int) { intervals += v; };
    ASSERT_TRUE(coordinator.state().isBluetoothEnabled);
    coordinator.startScanning(15);
    const FakePeripheral strap = polarStrap(kA, "Polar H10 0A", -70);
    c.add(strap);
    c.agent().hear(strap.info); // the favourite: connected at once
    // Hearing the favourite starts the connection right away, so the status is connecting before
    // any confirmation.
    EXPECT_EQ(coordinator.state().status.kind(), StrapConnectionStatus::Kind::connecting);
    c.controller(kA)->confirmConnected();
    EXPECT_EQ(coordinator.state().status.kind(), StrapConnectionStatus::Kind::connected);
    c.controller(kA)->finishDiscovery();
    c.service(kA, kHr)->finishDetails();
    c.service(kA, kBattery)->finishDetails();
    c.service(kA, kBattery)->answerRead(kLevel, QByteArray::fromHex("55"));
    c.service(kA, kHr)->notify(kHrm, QByteArray::fromHex("10480003"));
    // The battery read and the heart rate notification both reach the coordinator's state and
    // callback.
    EXPECT_EQ(coordinator.state().batteryLevel, 0x55);
    EXPECT_EQ(intervals, QList<double>{750.0});
    clock.advance(20s); // the scan time-out finds the strap connected
    EXPECT_EQ(coordinator.state().status.kind(), StrapConnectionStatus::Kind::connected);
    coordinator.disconnect();
    EXPECT_EQ(c.log.filter("write pmd-cp 03").size(), 0); // PMD service never explored: nothing to stop
    EXPECT_TRUE(c.log.contains("disconnect " + kA));
}

// BlueZ reports most refusals as an input/output error whose text carries the D-Bus error.
TEST(ScanErrorKindTest, TheStacksErrorsAsTheUserCanActOnThem) {
    // Each case gives Qt's powered-off and permission flags and the error text. Access refusals
    // are recognised in the text, in the bus error names or in the permission flag. An adapter
    // that is off or not ready counts as powered off, and everything else is other.
    const struct {
        const char *name;
        bool poweredOff, permissionMissing;
        const char *text;
        BleScanError expected;
    } cases[] = {
        {"the bus's policy refuses the call", false, false,
         "Rejected send message, 2 matched rules; type=\"method_call\", interface=\"org.bluez.Adapter1\"",
         BleScanError::accessRefused},
        {"the bus's error name", false, false, "org.freedesktop.DBus.Error.AccessDenied",
         BleScanError::accessRefused},
        {"BlueZ refuses", false, false, "org.bluez.Error.NotAuthorized", BleScanError::accessRefused},
        {"Qt says a permission is missing", false, true, "", BleScanError::accessRefused},
        {"Qt says the adapter is off", true, false, "Device is powered off", BleScanError::poweredOff},
        {"BlueZ's adapter is not ready", false, false, "Resource Not Ready", BleScanError::poweredOff},
        {"anything else", false, false, "org.bluez.Error.InProgress: Operation already in progress",
         BleScanError::other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bleScanErrorKind(c.poweredOff, c.permissionMissing, QString::fromUtf8(c.text)), c.expected)
            << c.name;
}

// A refused or failed scan ends at once, and what keeps it from running reaches the status the
// coordinator shows, instead of "searching" until the time-out.
TEST_F(RadioTest, ARefusedOrFailedScanReachesTheCoordinatorsStatus) {
    using Kind = StrapConnectionStatus::Kind;
    // Each case gives the scan error, the status kind and reason the coordinator should show, and
    // whether Bluetooth still counts as enabled.
    const struct {
        const char *name;
        BleScanError error;
        Kind kind;
        std::optional<BluetoothUnavailableReason> reason;
        bool enabled;
    } cases[] = {
        {"access refused", BleScanError::accessRefused, Kind::bluetoothUnavailable,
         BluetoothUnavailableReason::unauthorized, false},
        {"adapter off", BleScanError::poweredOff, Kind::bluetoothUnavailable,
         BluetoothUnavailableReason::poweredOff, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_unique<FakeBleCentral>();
        FakeBleCentral &central = *fake;
        StrapAcquisitionCoordinator coordinator(
            std::make_unique<BleStrapRadio>(std::move(fake), &clock), -95,
            [] { return std::optional<QString>(); }, {}, &clock);
        coordinator.startScanning(15);
        ASSERT_EQ(coordinator.state().status.kind(), Kind::scanning);
        // The scan agent fails with the case's error while the coordinator is still scanning.
        central.agent().fail(c.error, QStringLiteral("refused"));
        EXPECT_EQ(coordinator.state().status.kind(), c.kind);
        EXPECT_EQ(coordinator.state().status.reason(), c.reason);
        EXPECT_EQ(coordinator.state().isBluetoothEnabled, c.enabled);
        // The adapter coming back clears it, as any change of the adapter does.
        central.setPoweredOn(false);
        central.setPoweredOn(true);
        // Power off and then on again restores the enabled flag.
        EXPECT_TRUE(coordinator.state().isBluetoothEnabled);
    }
}

TEST_F(RadioTest, AnyOtherScanFailureOrAnEndOfItsOwnOnlyEndsTheScan) {
    // Runs once with a failure the user cannot act on and once with the scan ending by itself.
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failure" : "end");
        make();
        radio->startScan();
        ASSERT_TRUE(radio->isScanning());
        if (failing)
            central->agent().fail(BleScanError::other, QStringLiteral("org.bluez.Error.Failed"));
        else
            central->agent().end();
        // Either way the scanning flag drops at once.
        EXPECT_FALSE(radio->isScanning());
        // The adapter state stays powered on, and no state change is reported.
        EXPECT_EQ(radio->bluetoothState(), BluetoothState::poweredOn);
        EXPECT_TRUE(events.events.filter(QStringLiteral("state")).isEmpty())
            << events.events.join(", ").toStdString();
        // Late news of that scan is dropped; a new scan runs as ever.
        const FakePeripheral strap = polarStrap(kA, "Polar H10 0A", -70);
        hear(strap);
        EXPECT_TRUE(events.events.filter(QStringLiteral("discover")).isEmpty());
        // A new scan starts normally and reports the strap it hears.
        radio->startScan();
        hear(strap);
        EXPECT_FALSE(events.events.filter(QStringLiteral("discover")).isEmpty())
            << events.events.join(", ").toStdString();
    }
}
