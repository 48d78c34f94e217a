#include "acquisition/ble_strap_radio.h"

#include "acquisition/acquisition_log.h"
#include "acquisition/qt_ble_central.h"

#include <algorithm>

namespace rythmora {

namespace {

// Our own namespace for strap identifiers derived from Bluetooth addresses.
constexpr QUuid kStrapIdentifierNamespace{0x6F1D3A52, 0x8C4B, 0x4E0F, 0x9A, 0x27, 0x51,
                                          0xC3,       0x0E,   0x88,   0xB4, 0x6D};

const QBluetoothUuid kHeartRateService(strap::heartRateServiceUuid);
const QBluetoothUuid kBatteryService(strap::batteryServiceUuid);
const QBluetoothUuid kPmdService(strap::pmdServiceUuid);
const QBluetoothUuid kHeartRateMeasurement(strap::heartRateMeasurementUuid);
const QBluetoothUuid kBodySensorLocation(strap::bodySensorLocationUuid);
const QBluetoothUuid kBatteryLevel(strap::batteryLevelUuid);
const QBluetoothUuid kPmdControlPoint(strap::pmdControlPointUuid);
const QBluetoothUuid kPmdData(strap::pmdDataUuid);

const QByteArray kNotificationsOn = QByteArray::fromHex("0100");

// The characteristics asked for in each of the three services we use.
QList<QBluetoothUuid> wantedCharacteristics(const QBluetoothUuid &service) {
    if (service == kHeartRateService) return {kHeartRateMeasurement, kBodySensorLocation};
    if (service == kBatteryService) return {kBatteryLevel};
    if (service == kPmdService) return {kPmdControlPoint, kPmdData};
    return {};
}

} // namespace

QUuid strapIdentifier(const QString &adapterAddress, const QBluetoothDeviceInfo &device) {
    if (!device.deviceUuid().isNull()) return device.deviceUuid();
    const QString name = adapterAddress.toUpper() + u'/' + device.address().toString().toUpper();
    return QUuid::createUuidV5(kStrapIdentifierNamespace, name);
}

BluetoothState bluetoothStateOf(bool adapterValid, bool adapterPoweredOn) {
    if (!adapterValid) return BluetoothState::unsupported;
    return adapterPoweredOn ? BluetoothState::poweredOn : BluetoothState::poweredOff;
}

BleStrapRadio::BleStrapRadio(bool autoStart, Scheduler *scheduler)
    : BleStrapRadio(autoStart ? std::make_unique<QtBleCentral>() : nullptr, scheduler) {}

BleStrapRadio::BleStrapRadio(std::unique_ptr<BleCentral> central, Scheduler *scheduler)
    : ownScheduler_(scheduler ? nullptr : std::make_unique<QtScheduler>()),
      scheduler_(scheduler ? scheduler : ownScheduler_.get()), central_(std::move(central)) {
    init();
}

void BleStrapRadio::init() {
    if (!central_) return;
    central_->events.adapterStateChanged = [this] { handleAdapterStateChanged(); };
    // The adapter's state is known at once; whoever creates us reads it before the first change.
    bluetoothState_ = bluetoothStateOf(central_->isAdapterValid(), central_->isAdapterPoweredOn());
    if (!central_->isAdapterValid()) qCInfo(acquisitionLog) << "[BleStrapRadio] No Bluetooth adapter";
}

BleStrapRadio::~BleStrapRadio() {
    delegate_ = nullptr;
    if (releaseToken_) scheduler_->cancel(releaseToken_);
    // Quitting while connected is a disconnection we chose: ask the strap to stop streaming. The
    // stack cannot be waited for here, so this is a best effort.
    if (link_ && link_->connected && link_->controlPoint) {
        const Characteristic &cp = *link_->controlPoint;
        const bool withResponse = strap::pmdWriteWithResponse(cp.info.properties);
        cp.service->writeCharacteristic(cp.info.uuid, strap::toByteArray(strap::pmdStopEcgCommand),
                                        withResponse);
        cp.service->writeCharacteristic(cp.info.uuid, strap::toByteArray(strap::pmdStopAccCommand),
                                        withResponse);
    }
    if (link_) link_->controller->disconnectFromDevice();
    for (const auto &link : closingLinks_) {
        if (link->closeTimer) scheduler_->cancel(link->closeTimer);
        link->controller->disconnectFromDevice();
    }
}

// --- Scanning ---------------------------------------------------------------------------------

void BleStrapRadio::startScan() {
    discoveredPeripherals_.clear();
    reportedByScan_.clear();
    const quint64 generation = ++scanGeneration_;

    if (Link *link = connectedLink()) {
        // The strap we are connected to no longer advertises: list it first, as the strongest.
        discoveredPeripherals_.insert(link->id, link->device);
        if (delegate_) delegate_->didDiscoverStrap(*this, DiscoveredStrap{link->id, nameOf(link->device), 0});
    }

    isScanning_ = true;
    if (!central_ || bluetoothState_ != BluetoothState::poweredOn) return; // starts when powered on

    central_->queryConnectedDevices(kHeartRateService,
                                    [this, generation](const QList<QBluetoothDeviceInfo> &devices) {
                                        if (generation != scanGeneration_ || !isScanning_)
                                            return; // an answer to an older scan
                                        for (const QBluetoothDeviceInfo &device : devices)
                                            handleDiscovery(device, 0);
                                    });

    BleDiscoveryAgent &agent = central_->discoveryAgent();
    agent.events.deviceDiscovered = [this](const QBluetoothDeviceInfo &device) { handleScanResult(device); };
    agent.events.errorOccurred = [this, generation](BleScanError kind, const QString &error) {
        handleScanFailure(generation, kind, error);
    };
    agent.events.finished = [this, generation] {
        if (generation != scanGeneration_ || !isScanning_) return;
        // Ours never ends by itself: the adapter ended it.
        qCWarning(acquisitionLog) << "[BleStrapRadio] The scan ended on its own";
        isScanning_ = false;
    };
    // A running agent would not report again what it already heard; a new scan hears everything anew.
    if (agent.isActive()) agent.stop();
    if (isScanning_ && scanGeneration_ == generation) {
        agentStarted_ = true;
        agent.start();
    }
}

void BleStrapRadio::stopScan() {
    isScanning_ = false;
    stopAgent();
}

void BleStrapRadio::stopAgent() {
    // The agent exists only once a scan has started: never create one just to stop it.
    if (agentStarted_ && central_->discoveryAgent().isActive()) central_->discoveryAgent().stop();
}

void BleStrapRadio::handleScanFailure(quint64 generation, BleScanError kind, const QString &error) {
    qCWarning(acquisitionLog) << "[BleStrapRadio] Scan error:" << error;
    if (generation != scanGeneration_ || !isScanning_) return; // a scan we no longer run
    isScanning_ = false;
    stopAgent();
    // What keeps the radio from scanning is told as the power state the status line shows: the
    // user learns why at once instead of searching until the time-out.
    std::optional<BluetoothState> state;
    if (kind == BleScanError::accessRefused) state = BluetoothState::unauthorized;
    if (kind == BleScanError::poweredOff) state = BluetoothState::poweredOff;
    if (!state || *state == bluetoothState_) return;
    bluetoothState_ = *state;
    if (delegate_) delegate_->bluetoothStateChanged(*this, *state);
}

void BleStrapRadio::handleAdapterStateChanged() {
    const BluetoothState state = bluetoothStateOf(central_->isAdapterValid(), central_->isAdapterPoweredOn());
    bluetoothState_ = state;
    if (delegate_) delegate_->bluetoothStateChanged(*this, state);
    if (static_cast<int>(state) < static_cast<int>(BluetoothState::poweredOn)) {
        isScanning_ = false;
        stopAgent();
    } else if (state == BluetoothState::poweredOn && isScanning_) {
        startScan(); // a scan asked for before, or while, Bluetooth was off
    }
}

void BleStrapRadio::handleScanResult(const QBluetoothDeviceInfo &device) {
    if (!isScanning_) return; // late news from a scan we stopped
    // BlueZ scans cannot be filtered on a service for us: keep what advertises Heart Rate.
    if (!device.serviceUuids().contains(kHeartRateService)) return;
    const QUuid id = strapIdentifier(central_->adapterAddress(), device);
    if (reportedByScan_.contains(id)) return;
    reportedByScan_.insert(id);
    handleDiscovery(device, device.rssi());
}

void BleStrapRadio::handleDiscovery(const QBluetoothDeviceInfo &device, int rssi) {
    const QString name = nameOf(device);
    if (nameFilter_ && (nameFilter_->isEmpty() || !name.contains(*nameFilter_, Qt::CaseSensitive))) return;
    const QUuid id = strapIdentifier(central_->adapterAddress(), device);
    discoveredPeripherals_.insert(id, device);
    if (delegate_) delegate_->didDiscoverStrap(*this, DiscoveredStrap{id, name, rssi});
}

QString BleStrapRadio::nameOf(const QBluetoothDeviceInfo &device) const {
    return device.name().isEmpty() ? kFallbackName : device.name();
}

// --- Connection -------------------------------------------------------------------------------

bool BleStrapRadio::ownsService(const Link *link, const BleService *service) const {
    return std::any_of(link->services.begin(), link->services.end(),
                       [&](const auto &s) { return s.get() == service; });
}

bool BleStrapRadio::isLive(const Link *link) const {
    if (link_.get() == link) return true;
    return std::any_of(closingLinks_.begin(), closingLinks_.end(),
                       [&](const auto &l) { return l.get() == link; });
}

BleStrapRadio::Link *BleStrapRadio::connectedLink() const {
    return link_ && link_->connected ? link_.get() : nullptr;
}

void BleStrapRadio::connect(const QUuid &strapID) {
    if (!central_) return;
    const auto known = discoveredPeripherals_.constFind(strapID);
    if (known == discoveredPeripherals_.cend()) return;
    // A copy: letting go of the current link below may report events that change the list.
    const QBluetoothDeviceInfo device = *known;

    if (link_ && link_->id != strapID) {
        if (link_->connected) {
            beginClosing(std::move(link_)); // switching straps is a disconnection we chose
        } else {
            // One strap at a time: a connection still being set up to another strap is given up,
            // so two straps never stream into one recording.
            link_->controller->disconnectFromDevice();
            release(std::move(link_));
        }
    }
    isScanning_ = false;
    stopAgent();

    if (link_) {
        // Asked again for the strap already connected: it is reported connected again and set up
        // afresh; while it is still being connected the request simply stands.
        if (link_->connected) handleConnected(link_.get());
        return;
    }

    auto link = std::make_unique<Link>();
    link->id = strapID;
    link->device = device;
    link->controller = central_->createController(device);
    Link *raw = link.get();
    BleController::Events &events = raw->controller->events;
    events.connected = [this, raw] {
        if (isLive(raw)) handleConnected(raw);
    };
    events.disconnected = [this, raw] {
        if (isLive(raw)) handleDisconnected(raw);
    };
    events.errorOccurred = [this, raw](const QString &error) {
        if (isLive(raw)) handleError(raw, error);
    };
    events.discoveryFinished = [this, raw] {
        if (isLive(raw)) handleServicesDiscovered(raw);
    };
    link_ = std::move(link);
    raw->controller->connectToDevice(); // may report inside
}

void BleStrapRadio::disconnect() {
    // A connection still being set up is not cancelled: its report may still arrive.
    if (connectedLink()) beginClosing(std::move(link_));
}

void BleStrapRadio::handleConnected(Link *link) {
    if (link != link_.get()) return; // a link we let go of
    link->connected = true;
    // Set up afresh; earlier service objects may be inside a callback, so they go later.
    for (auto &service : link->services)
        retiredServices_.push_back(std::move(service));
    link->services.clear();
    release(nullptr);
    link->heartRate.reset();
    link->controlPoint.reset();
    link->data.reset();
    if (!link->mtuLogged) {
        link->mtuLogged = true;
        // A full ECG frame is 229 bytes; a smaller MTU cuts it.
        const int mtu = link->controller->mtu();
        if (mtu > 0)
            qCInfo(acquisitionLog).noquote()
                << "[BleStrapRadio] ATT MTU" << mtu << "with" << nameOf(link->device);
        else
            qCInfo(acquisitionLog).noquote()
                << "[BleStrapRadio] ATT MTU not reported by the Bluetooth stack for" << nameOf(link->device);
    }
    // Reported before the services are asked for: the stack may answer that request, battery
    // level included, inside the call, and nothing must reach the delegate before the connection.
    if (delegate_) delegate_->didConnectTo(*this, DiscoveredStrap{link->id, nameOf(link->device), 0});
    if (link == link_.get() && link->connected) link->controller->discoverServices();
}

void BleStrapRadio::handleError(Link *link, const QString &error) {
    if (link->connected) {
        // Errors while connected either end the link (its disconnection follows and carries the
        // error) or concern one request, which is dropped as it stands.
        link->lastError = error;
        return;
    }
    if (link == link_.get()) {
        // A connection attempt that failed.
        link->lastError = error;
        handleDisconnected(link);
    }
}

void BleStrapRadio::handleDisconnected(Link *link) {
    std::unique_ptr<Link> gone = takeLink(link);
    if (!gone) return;
    if (gone->closeTimer) scheduler_->cancel(gone->closeTimer);
    const QUuid id = gone->id;
    const std::optional<QString> error = gone->lastError;
    release(std::move(gone)); // its characteristics are forgotten with it
    if (delegate_) delegate_->didDisconnectFrom(*this, id, error);
}

std::unique_ptr<BleStrapRadio::Link> BleStrapRadio::takeLink(Link *link) {
    if (link_.get() == link) return std::move(link_);
    const auto it = std::find_if(closingLinks_.begin(), closingLinks_.end(),
                                 [&](const auto &l) { return l.get() == link; });
    if (it == closingLinks_.end()) return nullptr;
    std::unique_ptr<Link> taken = std::move(*it);
    closingLinks_.erase(it);
    return taken;
}

void BleStrapRadio::release(std::unique_ptr<Link> link) {
    if (link) released_.push_back(std::move(link));
    if (!releaseToken_) {
        releaseToken_ = scheduler_->schedule(std::chrono::milliseconds(0), [this] {
            releaseToken_ = 0;
            released_.clear();
            retiredServices_.clear();
        });
    }
}

// --- Closing a connection we chose to end -------------------------------------------------------

void BleStrapRadio::beginClosing(std::unique_ptr<Link> link) {
    Link *raw = link.get();
    raw->closing = true;
    closingLinks_.push_back(std::move(link));
    if (!raw->controlPoint) {
        raw->controller->disconnectFromDevice();
        return;
    }
    // The stack serialises writes and would drop the second one once the link is cut, so the
    // disconnection waits for the last stop command to be confirmed (or refused, or a grace time).
    const Characteristic cp = *raw->controlPoint;
    const bool withResponse = strap::pmdWriteWithResponse(cp.info.properties);
    const QByteArray lastCommand = strap::toByteArray(strap::pmdStopAccCommand);
    cp.service->events.characteristicWritten = [this, raw, lastCommand](const QBluetoothUuid &uuid,
                                                                        const QByteArray &value) {
        if (uuid == kPmdControlPoint && value == lastCommand && isLive(raw)) finishClosing(raw);
    };
    cp.service->events.errorOccurred = [this, raw](const QString &) {
        if (isLive(raw)) finishClosing(raw);
    };
    raw->closeTimer = scheduler_->schedule(kStopCommandGrace, [this, raw] {
        raw->closeTimer = 0;
        if (isLive(raw)) finishClosing(raw);
    });
    cp.service->writeCharacteristic(cp.info.uuid, strap::toByteArray(strap::pmdStopEcgCommand), withResponse);
    if (!isLive(raw) || !raw->controlPoint) return; // refused at once: already letting go
    cp.service->writeCharacteristic(cp.info.uuid, lastCommand, withResponse);
}

void BleStrapRadio::finishClosing(Link *link) {
    if (link->closeTimer) {
        scheduler_->cancel(link->closeTimer);
        link->closeTimer = 0;
    }
    if (!link->closing || !link->controlPoint) return;
    link->controlPoint.reset(); // asked once
    link->controller->disconnectFromDevice();
}

// --- Services, characteristics and values ----------------------------------------------------------

void BleStrapRadio::handleServicesDiscovered(Link *link) {
    if (link != link_.get() || !link->connected) return;
    for (const QBluetoothUuid &uuid : link->controller->services()) {
        if (wantedCharacteristics(uuid).isEmpty()) continue;
        std::unique_ptr<BleService> service = link->controller->createServiceObject(uuid);
        if (!service) continue;
        BleService *raw = service.get();
        BleService::Events &events = raw->events;
        events.detailsDiscovered = [this, link, raw] {
            if (isLive(link) && ownsService(link, raw)) handleCharacteristicsDiscovered(link, raw);
        };
        events.errorOccurred = [](const QString &) {}; // a failed request is dropped; the link stays
        events.characteristicChanged = [this, link](const QBluetoothUuid &c, const QByteArray &v) {
            if (isLive(link)) handleValue(link, c, v);
        };
        events.characteristicRead = events.characteristicChanged;
        events.characteristicWritten = [](const QBluetoothUuid &, const QByteArray &) {};
        events.clientConfigurationWritten = [this, link](const QBluetoothUuid &c, const QByteArray &v) {
            if (isLive(link)) handleClientConfigurationWritten(link, c, v);
        };
        link->services.push_back(std::move(service));
        raw->discoverDetails(); // may report inside
        if (!isLive(link) || link != link_.get()) return;
    }
}

void BleStrapRadio::handleCharacteristicsDiscovered(Link *link, BleService *service) {
    if (link != link_.get() || link->closing) return;
    const QList<QBluetoothUuid> wanted = wantedCharacteristics(service->uuid());
    for (const BleCharacteristicInfo &info : service->characteristics()) {
        if (!wanted.contains(info.uuid)) continue;
        const Characteristic characteristic{service, info};
        if (info.uuid == kHeartRateMeasurement) {
            link->heartRate = characteristic;
            switchNotificationsOn(characteristic);
        } else if (info.uuid == kBatteryLevel) {
            switchNotificationsOn(characteristic);
            service->readCharacteristic(info.uuid); // the answer arrives as a value
        } else if (info.uuid == kPmdControlPoint) {
            link->controlPoint = characteristic;
            requestPmdStreams(link);
        } else if (info.uuid == kPmdData) {
            link->data = characteristic;
            switchNotificationsOn(characteristic);
            requestPmdStreams(link);
        }
        // Body sensor location is asked for but not used.
        if (link != link_.get() || link->closing) return;
    }
}

void BleStrapRadio::switchNotificationsOn(const Characteristic &characteristic) {
    characteristic.service->writeClientConfiguration(characteristic.info.uuid, kNotificationsOn);
}

void BleStrapRadio::requestPmdStreams(Link *link) {
    if (!link || link != link_.get() || !link->connected || !link->controlPoint || !link->data) return;
    const Characteristic &cp = *link->controlPoint;
    const bool withResponse = strap::pmdWriteWithResponse(cp.info.properties);
    // The strap's answers are not awaited: its acceptance shows in the frames that follow.
    cp.service->writeCharacteristic(cp.info.uuid, strap::toByteArray(strap::pmdStartAccCommand),
                                    withResponse);
    cp.service->writeCharacteristic(cp.info.uuid, strap::toByteArray(strap::pmdStartEcgCommand),
                                    withResponse);
}

void BleStrapRadio::handleClientConfigurationWritten(Link *link, const QBluetoothUuid &characteristic,
                                                     const QByteArray &value) {
    if (characteristic == kPmdData && value == kNotificationsOn) requestPmdStreams(link);
}

void BleStrapRadio::handleValue(Link *link, const QBluetoothUuid &characteristic, const QByteArray &value) {
    // Nothing from a strap we let go of, nor from the one still being set up.
    if (link != link_.get() || !link->connected) return;
    if (characteristic == kHeartRateMeasurement) {
        const strap::HeartRateMeasurement m = strap::parseHeartRateMeasurement(value);
        if (delegate_) delegate_->didReceiveRRIntervals(*this, m.intervalsMs, m.bpm);
    } else if (characteristic == kBatteryLevel) {
        if (const auto level = strap::batteryLevelFromValue(value); level && delegate_)
            delegate_->didUpdateBatteryLevel(*this, *level, link->id);
    } else if (characteristic == kPmdData) {
        const strap::PmdSamples samples = strap::parsePMDData(value);
        if (!samples.accSamples.isEmpty() && delegate_)
            delegate_->didReceiveAccSamples(*this, samples.accSamples);
        if (!samples.ecgSamples.isEmpty() && delegate_ && link == link_.get())
            delegate_->didReceiveEcgSamples(*this, samples.ecgSamples);
    }
}

} // namespace rythmora
