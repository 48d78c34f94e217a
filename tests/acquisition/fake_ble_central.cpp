#include "fake_ble_central.h"

#include "acquisition/strap_protocol.h"

#include <algorithm>

namespace rythmora::testing {

// Known strap UUIDs get fixed labels. Other 16-bit UUIDs print as lowercase hex without leading
// zeros, so 0x180F becomes "180f". Anything else prints as the full UUID without braces, which
// keeps log lines short and easy to compare.
QString shortUuid(const QBluetoothUuid &uuid) {
    if (uuid == QBluetoothUuid(strap::pmdServiceUuid)) return QStringLiteral("pmd");
    if (uuid == QBluetoothUuid(strap::pmdControlPointUuid)) return QStringLiteral("pmd-cp");
    if (uuid == QBluetoothUuid(strap::pmdDataUuid)) return QStringLiteral("pmd-data");
    bool isShort = false;
    const quint16 value = uuid.toUInt16(&isShort);
    if (isShort) return QString::number(value, 16);
    return uuid.toString(QUuid::WithoutBraces);
}

// Builds an LE-only peripheral that advertises the heart-rate service and one 16-bit service. Its
// property bytes follow the GATT bit layout: 0x02 read, 0x10 notify, 0x12 read plus notify, and
// 0x28 write plus indicate.
FakePeripheral polarStrap(const QString &address, const QString &name, int rssi) {
    QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    info.setRssi(static_cast<qint16>(rssi));
    info.setServiceUuids({QBluetoothUuid(strap::heartRateServiceUuid), QBluetoothUuid(quint16(0xFEEE))});
    const auto c = [](QUuid uuid, std::uint8_t properties) {
        return BleCharacteristicInfo{QBluetoothUuid(uuid), properties};
    };
    FakePeripheral p{info, {}};
    p.services = {
        {QBluetoothUuid(quint16(0x1800)), {c(strap::sigUuid(0x2A00), 0x02)}},
        {QBluetoothUuid(strap::heartRateServiceUuid),
         {c(strap::heartRateMeasurementUuid, 0x10), c(strap::bodySensorLocationUuid, 0x02)}},
        {QBluetoothUuid(strap::batteryServiceUuid), {c(strap::batteryLevelUuid, 0x12)}},
        {QBluetoothUuid(strap::pmdServiceUuid),
         {c(strap::pmdControlPointUuid, 0x28), c(strap::pmdDataUuid, 0x10)}},
        {QBluetoothUuid(quint16(0xFEEE)),
         {c(QUuid(0xFB005C51, 0x02E7, 0xF387, 0x1C, 0xAD, 0x8A, 0xCD, 0x2D, 0x8D, 0xF0, 0xC8), 0x10)}},
    };
    return p;
}

// --- service ------------------------------------------------------------------------------------

FakeBleService::FakeBleService(FakeBleCentral &central, QString owner, FakeGattService gatt)
    : central_(central), owner_(std::move(owner)), gatt_(std::move(gatt)) {
    // The service holds a reference to the central, so it must be destroyed before the central.
    // The destructor erases it, so the list holds only live services.
    central_.services.push_back(this);
}

FakeBleService::~FakeBleService() { std::erase(central_.services, this); }

void FakeBleService::log(const QString &line) { central_.log << line; }

void FakeBleService::discoverDetails() {
    log("details " + shortUuid(gatt_.uuid));
    // In the synchronous mode the details are finished before this call returns.
    if (central_.answersInsideRequests) finishDetails();
}

void FakeBleService::writeClientConfiguration(const QBluetoothUuid &c, const QByteArray &value) {
    log("cccd " + shortUuid(c) + " " + value.toHex());
}

void FakeBleService::readCharacteristic(const QBluetoothUuid &c) {
    log("read " + shortUuid(c));
    // Only a battery level read is answered automatically, with central_.batteryValue. Other reads
    // are only logged.
    if (central_.answersInsideRequests && c == QBluetoothUuid(strap::batteryLevelUuid))
        answerRead(c, central_.batteryValue);
}

void FakeBleService::writeCharacteristic(const QBluetoothUuid &c, const QByteArray &value,
                                         bool withResponse) {
    // The write type goes into the log as "request" or "command", so tests can tell a write with a
    // response from one without.
    log(QStringLiteral("write %1 %2 %3")
            .arg(shortUuid(c), value.toHex(), withResponse ? "request" : "command"));
}

// --- controller ---------------------------------------------------------------------------------

FakeBleController::FakeBleController(FakeBleCentral &central, FakePeripheral peripheral)
    : central_(central), peripheral_(std::move(peripheral)) {
    central_.controllers.push_back(this);
}

FakeBleController::~FakeBleController() { std::erase(central_.controllers, this); }

void FakeBleController::connectToDevice() { central_.log << "connect " + address(); }

void FakeBleController::disconnectFromDevice() { central_.log << "disconnect " + address(); }

void FakeBleController::discoverServices() {
    central_.log << "discover services " + address();
    if (central_.answersInsideRequests) finishDiscovery();
}

// UUIDs come back in the order of the peripheral's service table.
QList<QBluetoothUuid> FakeBleController::services() const {
    QList<QBluetoothUuid> out;
    for (const FakeGattService &s : peripheral_.services)
        out.append(s.uuid);
    return out;
}

// Each call makes a new service holding a copy of the matching table entry. It is owned by this
// controller's address, which is what FakeBleCentral::service matches on. An unknown UUID gives
// nullptr.
std::unique_ptr<BleService> FakeBleController::createServiceObject(const QBluetoothUuid &uuid) {
    for (const FakeGattService &s : peripheral_.services)
        if (s.uuid == uuid) return std::make_unique<FakeBleService>(central_, address(), s);
    return nullptr;
}

// --- agent and central -------------------------------------------------------------------------

void FakeDiscoveryAgent::start() {
    central_.log << "scan start";
    active_ = true;
}

void FakeDiscoveryAgent::stop() {
    central_.log << "scan stop";
    active_ = false;
}

// An invalid central is never powered on at construction, whatever poweredOn says.
FakeBleCentral::FakeBleCentral(bool valid, bool poweredOn) : valid_(valid), poweredOn_(valid && poweredOn) {}

FakeBleCentral::~FakeBleCentral() = default;

BleDiscoveryAgent &FakeBleCentral::discoveryAgent() {
    // Records that the agent was asked for, so tests can check it.
    agentCreated_ = true;
    return agent_;
}

// A device whose address matches a registered peripheral gets that peripheral's service table. Any
// other device gets a controller with no services.
std::unique_ptr<BleController> FakeBleCentral::createController(const QBluetoothDeviceInfo &device) {
    for (const FakePeripheral &p : peripherals)
        if (p.info.address() == device.address()) return std::make_unique<FakeBleController>(*this, p);
    return std::make_unique<FakeBleController>(*this, FakePeripheral{device, {}});
}

void FakeBleCentral::queryConnectedDevices(const QBluetoothUuid &service,
                                           std::function<void(const QList<QBluetoothDeviceInfo> &)> done) {
    log << "query connected " + shortUuid(service);
    // Callbacks wait in first-in, first-out order until answerConnectedQuery is called.
    pendingQueries.push_back(std::move(done));
}

void FakeBleCentral::answerConnectedQuery(const QList<QBluetoothDeviceInfo> &devices) {
    if (pendingQueries.empty()) return;
    // The callback is taken out of the queue before it runs, so it can queue a new query without
    // disturbing the erase.
    auto done = std::move(pendingQueries.front());
    pendingQueries.erase(pendingQueries.begin());
    done(devices);
}

void FakeBleCentral::setPoweredOn(bool on) {
    poweredOn_ = on;
    // The listener is told on every call, even when the state is unchanged.
    if (events.adapterStateChanged) events.adapterStateChanged();
}

FakeBleController *FakeBleCentral::controller(const QString &address) const {
    // The search runs from the back, so when several controllers share an address, the newest one
    // is returned.
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
        if ((*it)->address() == address) return *it;
    return nullptr;
}

FakeBleService *FakeBleCentral::service(const QString &address, const QBluetoothUuid &uuid) const {
    // As with controllers, the newest service matching both owner address and UUID wins.
    for (auto it = services.rbegin(); it != services.rend(); ++it)
        if ((*it)->owner() == address && (*it)->uuid() == uuid) return *it;
    return nullptr;
}

} // namespace rythmora::testing
