/*
 * Adapts QtBluetooth's adapter, scanner, low-energy controller and service objects to the
 * program's BleCentral, BleDiscoveryAgent, BleController and BleService interfaces. Each wrapper
 * forwards Qt signals to the matching optional callback in its events member. Each wrapper
 * connects those signals with a private context QObject as receiver and resets that context first
 * in its destructor, so no lambda capturing this can run on a destroyed wrapper; the Qt object
 * itself is released with deleteLater. Scan errors are sorted into BleScanError kinds from Qt's
 * error flags and the error text. queryConnectedDevices asks BlueZ for its object tree over the
 * system bus without blocking, parses it with readManagedObjects and filters it with
 * connectedBluezDevices before calling done.
 */
#include "acquisition/qt_ble_central.h"

#include "acquisition/acquisition_log.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMetaEnum>
#include <QPointer>

namespace rythmora {

// Qt's own flags win, and permission is checked before power, so with both set the result is
// accessRefused. Otherwise the description is searched case-insensitively, refusal marks before
// power marks. A text containing both NotAuthorized and NotReady therefore gives accessRefused,
// and a text matching no mark gives other.
BleScanError bleScanErrorKind(bool stackSaysPoweredOff, bool stackSaysPermissionMissing,
                              const QString &description) {
    if (stackSaysPermissionMissing) return BleScanError::accessRefused;
    if (stackSaysPoweredOff) return BleScanError::poweredOff;
    // Over BlueZ most failures arrive as an input/output error carrying the D-Bus error: a call
    // refused by the bus's policy, or BlueZ's own refusal or "not ready" of an adapter that is off.
    static const char *const refused[] = {"org.freedesktop.DBus.Error.AccessDenied",
                                          "Rejected send message",
                                          "org.bluez.Error.NotAuthorized",
                                          "org.bluez.Error.NotPermitted",
                                          "Operation not permitted",
                                          "Permission denied"};
    for (const char *mark : refused)
        if (description.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return BleScanError::accessRefused;
    // Only reached once every refusal mark has missed.
    static const char *const off[] = {"org.bluez.Error.NotReady", "Resource Not Ready", "powered off"};
    for (const char *mark : off)
        if (description.contains(QLatin1String(mark), Qt::CaseInsensitive)) return BleScanError::poweredOff;
    return BleScanError::other;
}

namespace {

// Names an enum value from Qt's meta-object data, so a service error reaches the callback as its
// key text. A value without a registered key falls back to its number.
template <typename Enum> QString enumKey(Enum value) {
    const char *key = QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value));
    return key ? QString::fromLatin1(key) : QString::number(static_cast<int>(value));
}

// Qt objects are released on a later turn: the wrapper may go away inside one of their signals.
template <typename T> void releaseLater(T *object) {
    if (object) object->deleteLater();
}

// Wraps one QLowEnergyService. service_ is a QPointer, so every method checks it first and does
// nothing, or returns an empty value, once the service object is gone.
class QtBleService : public BleService {
  public:
    explicit QtBleService(QLowEnergyService *service)
        : service_(service), context_(std::make_unique<QObject>()) {
        // Every connection below has ctx as receiver, so resetting context_ in the destructor
        // disconnects all of them at once.
        QObject *ctx = context_.get();
        QObject::connect(service, &QLowEnergyService::stateChanged, ctx,
                         [this](QLowEnergyService::ServiceState s) {
                             // Only the finished discovery is forwarded; intermediate states such
                             // as discovery in progress are ignored.
                             if (s == QLowEnergyService::RemoteServiceDiscovered && events.detailsDiscovered)
                                 events.detailsDiscovered();
                         });
        QObject::connect(service, &QLowEnergyService::errorOccurred, ctx,
                         [this](QLowEnergyService::ServiceError e) {
                             if (events.errorOccurred) events.errorOccurred(enumKey(e));
                         });
        QObject::connect(service, &QLowEnergyService::characteristicChanged, ctx,
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &v) {
                             if (events.characteristicChanged) events.characteristicChanged(c.uuid(), v);
                         });
        QObject::connect(service, &QLowEnergyService::characteristicRead, ctx,
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &v) {
                             if (events.characteristicRead) events.characteristicRead(c.uuid(), v);
                         });
        QObject::connect(service, &QLowEnergyService::characteristicWritten, ctx,
                         [this](const QLowEnergyCharacteristic &c, const QByteArray &v) {
                             if (events.characteristicWritten) events.characteristicWritten(c.uuid(), v);
                         });
        QObject::connect(
            service, &QLowEnergyService::descriptorWritten, ctx,
            [this](const QLowEnergyDescriptor &d, const QByteArray &v) {
                // Only writes to a Client Characteristic Configuration descriptor are reported;
                // writes to other descriptors are dropped without an event.
                if (d.uuid() !=
                    QBluetoothUuid(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration))
                    return;
                // A descriptor does not name its characteristic: find the one it configures.
                for (const QLowEnergyCharacteristic &c : service_->characteristics()) {
                    // The characteristic is found by descriptor equality. If no characteristic
                    // matches, the write goes unreported.
                    if (c.clientCharacteristicConfiguration() == d) {
                        if (events.clientConfigurationWritten) events.clientConfigurationWritten(c.uuid(), v);
                        return;
                    }
                }
            });
    }

    // The context is reset first, which disconnects the forwarding lambdas before the service is
    // queued for deletion. A signal emitted during that teardown then reaches no freed wrapper.
    ~QtBleService() override {
        context_.reset();
        releaseLater(service_.data());
    }

    QBluetoothUuid uuid() const override { return service_ ? service_->serviceUuid() : QBluetoothUuid(); }

    void discoverDetails() override {
        if (!service_) return;
        // A service object made again for a service already explored is not explored twice by Qt.
        if (service_->state() == QLowEnergyService::RemoteServiceDiscovered) {
            // Reported synchronously, inside this call, unlike the signal path, so
            // detailsDiscovered can fire before discoverDetails returns.
            if (events.detailsDiscovered) events.detailsDiscovered();
            return;
        }
        // SkipValueDiscovery learns the characteristics and descriptors without reading their
        // current values. Values arrive later through readCharacteristic or notifications.
        service_->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }

    QList<BleCharacteristicInfo> characteristics() const override {
        QList<BleCharacteristicInfo> out;
        if (!service_) return out;
        for (const QLowEnergyCharacteristic &c : service_->characteristics())
            out.append({c.uuid(), static_cast<std::uint8_t>(c.properties().toInt() & 0xFF)});
        return out;
    }

    void writeClientConfiguration(const QBluetoothUuid &characteristic, const QByteArray &value) override {
        if (!service_) return;
        // An unknown characteristic UUID gives an invalid characteristic, whose descriptor is
        // invalid too. A missing characteristic and a missing configuration descriptor therefore
        // end in the same error event.
        const QLowEnergyDescriptor d =
            service_->characteristic(characteristic).clientCharacteristicConfiguration();
        if (!d.isValid()) {
            if (events.errorOccurred)
                events.errorOccurred(QStringLiteral("NoClientCharacteristicConfiguration"));
            return;
        }
        // Completion comes back through descriptorWritten, which the constructor turns into
        // clientConfigurationWritten.
        service_->writeDescriptor(d, value);
    }

    void readCharacteristic(const QBluetoothUuid &characteristic) override {
        if (!service_) return;
        const QLowEnergyCharacteristic c = service_->characteristic(characteristic);
        // An unknown characteristic is ignored: neither an error event nor characteristicRead
        // follows.
        if (c.isValid()) service_->readCharacteristic(c);
    }

    void writeCharacteristic(const QBluetoothUuid &characteristic, const QByteArray &value,
                             bool withResponse) override {
        if (!service_) return;
        const QLowEnergyCharacteristic c = service_->characteristic(characteristic);
        if (!c.isValid()) return;
        service_->writeCharacteristic(c, value,
                                      withResponse ? QLowEnergyService::WriteWithResponse
                                                   : QLowEnergyService::WriteWithoutResponse);
    }

  private:
    // Becomes null if the service object is deleted elsewhere, which every method guards against.
    QPointer<QLowEnergyService> service_;
    std::unique_ptr<QObject> context_;
};

// Owns a central-role QLowEnergyController made for one device through the given local adapter. It
// forwards connection, disconnection, error and service-discovery signals to events.
class QtBleController : public BleController {
  public:
    QtBleController(const QBluetoothDeviceInfo &device, const QBluetoothAddress &adapter)
        : controller_(QLowEnergyController::createCentral(device, adapter)),
          context_(std::make_unique<QObject>()) {
        QObject *ctx = context_.get();
        QObject::connect(controller_, &QLowEnergyController::connected, ctx, [this] {
            if (events.connected) events.connected();
        });
        QObject::connect(controller_, &QLowEnergyController::disconnected, ctx, [this] {
            if (events.disconnected) events.disconnected();
        });
        QObject::connect(controller_, &QLowEnergyController::errorOccurred, ctx,
                         [this](QLowEnergyController::Error) {
                             // The error enum is dropped; the callback receives Qt's error text
                             // instead.
                             if (events.errorOccurred) events.errorOccurred(controller_->errorString());
                         });
        QObject::connect(controller_, &QLowEnergyController::discoveryFinished, ctx, [this] {
            if (events.discoveryFinished) events.discoveryFinished();
        });
    }

    ~QtBleController() override {
        context_.reset();
        // Runs after the context reset, so the controller's own teardown signals reach no lambda.
        releaseLater(controller_.data());
    }

    void connectToDevice() override {
        if (controller_) controller_->connectToDevice();
    }
    void disconnectFromDevice() override {
        if (controller_) controller_->disconnectFromDevice();
    }
    void discoverServices() override {
        if (!controller_) return;
        // Qt explores a connection's services once; asked again, it answers with what it knows.
        if (controller_->state() == QLowEnergyController::DiscoveredState) {
            // As in discoverDetails, discoveryFinished is then called synchronously, before this
            // method returns.
            if (events.discoveryFinished) events.discoveryFinished();
            return;
        }
        controller_->discoverServices();
    }
    QList<QBluetoothUuid> services() const override {
        return controller_ ? controller_->services() : QList<QBluetoothUuid>{};
    }
    std::unique_ptr<BleService> createServiceObject(const QBluetoothUuid &service) override {
        // Null when there is no controller or when Qt does not list the service, for instance
        // before discovery. Otherwise the new wrapper takes the QLowEnergyService and releases it
        // on destruction.
        QLowEnergyService *s = controller_ ? controller_->createServiceObject(service) : nullptr;
        return s ? std::make_unique<QtBleService>(s) : nullptr;
    }
    // -1 stands for a missing controller.
    int mtu() const override { return controller_ ? controller_->mtu() : -1; }

  private:
    QPointer<QLowEnergyController> controller_;
    std::unique_ptr<QObject> context_;
};

// Scans for low-energy devices on one local adapter, reporting devices, classified errors and the
// end of the scan.
class QtBleDiscoveryAgent : public BleDiscoveryAgent {
  public:
    explicit QtBleDiscoveryAgent(const QBluetoothAddress &adapter)
        : agent_(new QBluetoothDeviceDiscoveryAgent(adapter)), context_(std::make_unique<QObject>()) {
        // The time-out is the coordinator's: this agent scans until it is stopped.
        agent_->setLowEnergyDiscoveryTimeout(0);
        QObject *ctx = context_.get();
        // Connected before anything starts: without an adapter the agent errors inside start().
        QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, ctx,
                         [this](const QBluetoothDeviceInfo &info) {
                             if (events.deviceDiscovered) events.deviceDiscovered(info);
                         });
        QObject::connect(
            agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, ctx,
            [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                // Without an errorOccurred handler, the error is not classified at all.
                if (!events.errorOccurred) return;
                const QString text = agent_->errorString();
                events.errorOccurred(
                    bleScanErrorKind(error == QBluetoothDeviceDiscoveryAgent::PoweredOffError,
                                     error == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError, text),
                    text);
            });
        QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, ctx, [this] {
            if (events.finished) events.finished();
        });
    }

    ~QtBleDiscoveryAgent() override {
        context_.reset();
        // Stopped at once rather than left active until the deferred deletion happens.
        if (agent_ && agent_->isActive()) agent_->stop();
        releaseLater(agent_.data());
    }

    void start() override {
        // LowEnergyMethod only: classic Bluetooth devices are not searched for.
        if (agent_) agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }
    void stop() override {
        if (agent_) agent_->stop();
    }
    bool isActive() const override { return agent_ && agent_->isActive(); }

  private:
    QPointer<QBluetoothDeviceDiscoveryAgent> agent_;
    std::unique_ptr<QObject> context_;
};

// An array property can reach the QVariant still packed as a QDBusArgument, which is demarshalled
// with qdbus_cast. A value that is already converted, as in a hand-built BluezObjects, goes
// through toStringList.
QStringList stringList(const QVariant &value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

// An object-path property is a QDBusObjectPath when it comes from the bus, but may be a plain
// string in a hand-built map; both give the path text.
QString objectPath(const QVariant &value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Walks the nested dictionary entry by entry with the QDBusArgument streaming API. An error reply,
// a reply without arguments, or a reply with any other signature gives an empty map, which
// connectedBluezDevices then turns into an empty list.
BluezObjects readManagedObjects(const QDBusMessage &reply) {
    BluezObjects objects;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return objects;
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    // Checking the exact path→interface→properties signature first keeps the streaming below from
    // reading a different layout.
    if (arg.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return objects;
    arg.beginMap();
    while (!arg.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        arg.beginMapEntry();
        arg >> path;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString name;
            QVariantMap properties;
            arg.beginMapEntry();
            // Each property dictionary is read whole as a QVariantMap. Its values can still be
            // QDBusArgument-wrapped, which is why the stringList and objectPath helpers exist.
            arg >> name >> properties;
            arg.endMapEntry();
            interfaces.insert(name, properties);
        }
        arg.endMap();
        arg.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    arg.endMap();
    return objects;
}

} // namespace

// Works in two passes. The first finds the object path of the Adapter1 whose Address matches
// adapterAddress, ignoring letter case. The second keeps each Device1 whose Adapter property is
// that path, whose Connected is true and whose UUIDs include service. When no adapter matches, the
// result is an empty list.
QList<QBluetoothDeviceInfo> connectedBluezDevices(const BluezObjects &objects, const QString &adapterAddress,
                                                  const QBluetoothUuid &service) {
    static const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
    static const QString kDevice = QStringLiteral("org.bluez.Device1");
    QString adapterPath;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto adapter = it.value().constFind(kAdapter);
        if (adapter != it.value().cend() && adapter->value(QStringLiteral("Address"))
                                                    .toString()
                                                    .compare(adapterAddress, Qt::CaseInsensitive) == 0) {
            adapterPath = it.key();
            break;
        }
    }
    QList<QBluetoothDeviceInfo> devices;
    if (adapterPath.isEmpty()) return devices;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto device = it.value().constFind(kDevice);
        if (device == it.value().cend()) continue;
        const QVariantMap &p = *device;
        if (objectPath(p.value(QStringLiteral("Adapter"))) != adapterPath) continue;
        if (!p.value(QStringLiteral("Connected")).toBool()) continue;
        QList<QBluetoothUuid> uuids;
        for (const QString &text : stringList(p.value(QStringLiteral("UUIDs"))))
            uuids.append(QBluetoothUuid(text));
        if (!uuids.contains(service)) continue;
        const QBluetoothAddress address(p.value(QStringLiteral("Address")).toString());
        // A missing or malformed Address gives a null QBluetoothAddress, and that device is
        // skipped.
        if (address.isNull()) continue;
        QString name = p.value(QStringLiteral("Alias")).toString();
        // Alias is preferred; Name is used only when Alias is empty.
        if (name.isEmpty()) name = p.value(QStringLiteral("Name")).toString();
        // Built with 0 as class of device and marked as low energy, with the UUID list BlueZ
        // reported.
        QBluetoothDeviceInfo info(address, name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        info.setServiceUuids(uuids);
        devices.append(info);
    }
    return devices;
}

QtBleCentral::QtBleCentral()
    : local_(std::make_unique<QBluetoothLocalDevice>()), context_(std::make_unique<QObject>()) {
    // Every host-mode change, such as powering off or a change of visibility, becomes one
    // argument-less adapterStateChanged, so callers query the state again.
    QObject::connect(local_.get(), &QBluetoothLocalDevice::hostModeStateChanged, context_.get(), [this] {
        if (events.adapterStateChanged) events.adapterStateChanged();
    });
}

QtBleCentral::~QtBleCentral() { context_.reset(); }

bool QtBleCentral::isAdapterValid() const { return local_->isValid(); }

bool QtBleCentral::isAdapterPoweredOn() const {
    // An invalid adapter counts as off. Any host mode other than HostPoweredOff, connectable or
    // discoverable, counts as on.
    return local_->isValid() && local_->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QString QtBleCentral::adapterAddress() const { return local_->address().toString(); }

BleDiscoveryAgent &QtBleCentral::discoveryAgent() {
    // Created on first use and reused afterwards. It stays bound to the adapter address read at
    // that first moment.
    if (!agent_) agent_ = std::make_unique<QtBleDiscoveryAgent>(local_->address());
    return *agent_;
}

std::unique_ptr<BleController> QtBleCentral::createController(const QBluetoothDeviceInfo &device) {
    // Each call makes a new controller, owned by the caller.
    return std::make_unique<QtBleController>(device, local_->address());
}

void QtBleCentral::queryConnectedDevices(const QBluetoothUuid &service,
                                         std::function<void(const QList<QBluetoothDeviceInfo> &)> done) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // With no system bus or no adapter, done is called synchronously with an empty list, before
    // this method returns.
    if (!bus.isConnected() || !local_->isValid()) {
        done({});
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // The watcher is a child of context_, so destroying the central deletes a pending watcher and
    // its connection, and done then never runs.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context_.get());
    // Captured at call time: the reply is matched against the adapter address as it was when the
    // query started.
    const QString adapter = adapterAddress();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context_.get(),
                     [watcher, adapter, service, done = std::move(done)] {
                         // deleteLater, not delete: the watcher is still inside its finished
                         // signal.
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         // An error reply is only logged. readManagedObjects gives an empty map
                         // for it, so done still runs, with an empty list.
                         if (reply.type() == QDBusMessage::ErrorMessage) {
                             qCWarning(acquisitionLog)
                                 << "[QtBleCentral] BlueZ did not list its devices:" << reply.errorMessage();
                         }
                         done(connectedBluezDevices(readManagedObjects(reply), adapter, service));
                     });
}

} // namespace rythmora
