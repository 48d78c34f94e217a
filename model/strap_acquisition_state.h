// The chest-strap side of the application at one moment, as the acquisition coordinator publishes it
// after every change.
#pragma once

#include <QString>
#include <QUuid>

#include <QList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace rythmora {

// A strap heard during a scan. Equality and hashing use the identifier only, so a strap heard again
// with another signal strength (or without its name) is still the same strap.
struct DiscoveredStrap {
    QUuid id;
    QString name;
    int64_t rssi = 0; // dBm, updated as the scan hears the strap again

    friend bool operator==(const DiscoveredStrap &a, const DiscoveredStrap &b) { return a.id == b.id; }
};

size_t qHash(const DiscoveredStrap &strap, size_t seed = 0) noexcept;

enum class BluetoothUnavailableReason { poweredOff, unauthorized, unsupported, resetting, unknown };

size_t qHash(BluetoothUnavailableReason reason, size_t seed = 0) noexcept;

class StrapConnectionStatus {
  public:
    enum class Kind { disconnected, scanning, connecting, connected, bluetoothUnavailable };

    static StrapConnectionStatus disconnected() { return StrapConnectionStatus(Kind::disconnected); }
    static StrapConnectionStatus scanning() { return StrapConnectionStatus(Kind::scanning); }
    static StrapConnectionStatus connecting(QUuid strapID, QString name) {
        return StrapConnectionStatus(Kind::connecting, strapID, std::move(name));
    }
    static StrapConnectionStatus connected(QUuid strapID, QString name) {
        return StrapConnectionStatus(Kind::connected, strapID, std::move(name));
    }
    static StrapConnectionStatus bluetoothUnavailable(BluetoothUnavailableReason reason) {
        StrapConnectionStatus status(Kind::bluetoothUnavailable);
        status.reason_ = reason;
        return status;
    }

    Kind kind() const { return kind_; }
    // The payload of `connecting` and `connected`; a null identifier and an empty name otherwise.
    const QUuid &strapID() const { return strapID_; }
    const QString &name() const { return name_; }
    // The payload of `bluetoothUnavailable`.
    std::optional<BluetoothUnavailableReason> reason() const { return reason_; }

    // Same case with equal payloads: the factories leave the other cases' payload empty.
    friend bool operator==(const StrapConnectionStatus &, const StrapConnectionStatus &) = default;

  private:
    explicit StrapConnectionStatus(Kind kind, QUuid strapID = {}, QString name = {})
        : kind_(kind), strapID_(strapID), name_(std::move(name)) {}

    Kind kind_;
    QUuid strapID_;
    QString name_;
    std::optional<BluetoothUnavailableReason> reason_;
};

size_t qHash(const StrapConnectionStatus &status, size_t seed = 0) noexcept;

// An instruction for one optional field of a state copy: replace it (possibly by nothing) or keep it.
template <typename T> class StateUpdate {
  public:
    StateUpdate() = default; // keep
    static StateUpdate set(T value) { return StateUpdate(std::move(value)); }
    static StateUpdate keep() { return StateUpdate(); }

    bool isSet() const { return replacement_.has_value(); }
    T appliedTo(const T &current) const { return replacement_ ? *replacement_ : current; }

  private:
    explicit StateUpdate(T value) : replacement_(std::move(value)) {}
    std::optional<T> replacement_;
};

struct StrapAcquisitionState {
    StrapConnectionStatus status = StrapConnectionStatus::disconnected();
    std::optional<DiscoveredStrap> connectedStrap;
    QList<DiscoveredStrap> discoveredStraps; // in the order the coordinator keeps them
    std::optional<int64_t> batteryLevel;     // percent; absent until read
    bool isBluetoothEnabled = true;
    std::optional<QString> favoriteStrapName;
    bool canReconnect = false;

    // What copy() changes; everything left out is kept. Meant for designated initialisers:
    // state.copy({.status = ..., .batteryLevel = StateUpdate<std::optional<int64_t>>::set(std::nullopt)}).
    struct Changes {
        std::optional<StrapConnectionStatus> status{};
        StateUpdate<std::optional<DiscoveredStrap>> connectedStrap{};
        std::optional<QList<DiscoveredStrap>> discoveredStraps{};
        StateUpdate<std::optional<int64_t>> batteryLevel{};
        std::optional<bool> isBluetoothEnabled{};
        StateUpdate<std::optional<QString>> favoriteStrapName{};
        std::optional<bool> canReconnect{};
    };

    static StrapAcquisitionState initial() { return {}; }

    bool isScanning() const { return status.kind() == StrapConnectionStatus::Kind::scanning; }
    bool isConnecting() const { return status.kind() == StrapConnectionStatus::Kind::connecting; }
    bool isConnected() const { return status.kind() == StrapConnectionStatus::Kind::connected; }
    bool isLowBattery() const { return batteryLevel && *batteryLevel < 20; }

    StrapAcquisitionState copy(const Changes &changes) const;

    // Straps compare by identifier only (see DiscoveredStrap).
    friend bool operator==(const StrapAcquisitionState &, const StrapAcquisitionState &) = default;
};

} // namespace rythmora
