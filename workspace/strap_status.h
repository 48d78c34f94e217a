// What the window shows of the chest strap: the acquisition coordinator's state as this launch has
// taken it in, the status line, the favourite's name and whether the strap inspector is open.
//
// Each assignment, an equal value included, is stored and then announced through changed() naming
// the property. GUI thread only.
#pragma once

#include "model/strap_acquisition_state.h"
#include "workspace/view_model_property.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace rythmora {

class StrapStatus : public QObject {
    Q_OBJECT

  public:
    // What a state taken in changed, against what was shown before it.
    struct Transition {
        bool connected = false;         // a strap is connected where none was
        bool disconnected = false;      // the strap that was connected is no longer
        bool bluetoothTurnedOn = false; // Bluetooth was off and is on
    };

    explicit StrapStatus(std::optional<QString> favoriteStrapName, QObject *parent = nullptr);

    const QString &statusText() const { return statusText_; }
    const std::optional<QUuid> &connectedStrapID() const { return connectedStrapID_; }
    bool canReconnect() const { return canReconnect_; }
    bool isBluetoothEnabled() const { return isBluetoothEnabled_; }
    const QList<DiscoveredStrap> &discoveredStraps() const { return discoveredStraps_; }
    bool isScanning() const { return isScanning_; }
    const std::optional<int64_t> &batteryLevel() const { return batteryLevel_; } // percent
    const std::optional<QString> &favoriteStrapName() const { return favoriteStrapName_; }
    bool isInspectorPresented() const { return isInspectorPresented_; }
    // Not published.
    bool hasAutoOpenedInspector() const { return hasAutoOpenedInspector_; }

    // Takes the coordinator's state in. The inspector opens by itself, once per launch, when a new
    // strap is listed while none is connected and the favourite is not among those listed. A state
    // taken in twice changes nothing the second time.
    Transition apply(const StrapAcquisitionState &state);
    // The status line for a state, and its assignment.
    static QString statusText(const StrapAcquisitionState &state);
    void takeStatusText(const StrapAcquisitionState &state);

    void setFavoriteStrapName(const std::optional<QString> &name);
    void setIsInspectorPresented(bool presented);
    void setHasAutoOpenedInspector(bool opened) { hasAutoOpenedInspector_ = opened; }
    void setBatteryLevel(const std::optional<int64_t> &level);

  signals:
    void changed(rythmora::ViewModelProperty property);

  private:
    template <typename T> void publish(T &field, T value, ViewModelProperty property);

    QString statusText_;
    std::optional<QUuid> connectedStrapID_;
    bool canReconnect_ = false;
    bool isBluetoothEnabled_ = true;
    QList<DiscoveredStrap> discoveredStraps_;
    bool isScanning_ = false;
    std::optional<int64_t> batteryLevel_;
    std::optional<QString> favoriteStrapName_;
    bool isInspectorPresented_ = false;
    bool hasAutoOpenedInspector_ = false;
};

} // namespace rythmora
