// The scan-and-connect state machine between one strap radio and the rest of the application.
//
// Publishes the whole StrapAcquisitionState through changed() right after every assignment (one
// signal per change, also when the new value equals the old one); an observer reads state() then. Filters
// discovered straps by signal strength, keeps them merged by identifier and sorted strongest first, connects
// by itself to the favourite strap, ends a scan after its time-out and remembers whether a lost connection
// may be resumed. Live measurements are handed to the three callbacks synchronously, inside the radio's
// event, and never kept. GUI thread only.
#pragma once

#include "acquisition/strap_radio.h"
#include "model/strap_acquisition_state.h"
#include "platform/scheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace rythmora {

// The reason shown for a radio state other than powered on; nothing for powered on, which means
// available. Values the platform may add later read as unknown.
std::optional<BluetoothUnavailableReason> bluetoothUnavailableReason(BluetoothState state);

class StrapAcquisitionCoordinator : public QObject, public StrapRadioDelegate {
    Q_OBJECT

  public:
    // What changed() concerns: the one published state.
    enum class Property { state };
    using FavoriteStrapProvider = std::function<std::optional<QString>()>;
    using FavoriteStrapSetter = std::function<void(const std::optional<QString> &)>;

    // Name shown for a strap the list does not know.
    static inline const QString kFallbackStrapName = QStringLiteral("Polar H10");

    // radio: owned; a SimulatedStrapRadio powered on when null. favoriteStrapProvider is read
    // once, here (no favourite when empty); favoriteStrapSetter stores a new favourite (may be
    // empty). scheduler: runs the scan time-out, must outlive this; a QtScheduler of our own when null.
    StrapAcquisitionCoordinator(std::unique_ptr<StrapRadio> radio, int minRssiThreshold,
                                FavoriteStrapProvider favoriteStrapProvider = {},
                                FavoriteStrapSetter favoriteStrapSetter = {}, Scheduler *scheduler = nullptr,
                                QObject *parent = nullptr);
    ~StrapAcquisitionCoordinator() override;

    const StrapAcquisitionState &state() const { return state_; }
    StrapRadio &radio() const { return *radio_; }
    int minRssiThreshold() const { return minRssiThreshold_; }
    void setMinRssiThreshold(int dBm) { minRssiThreshold_ = dBm; }

    // A time-out of 0, below 0 or NaN lets the scan run until something stops it. At the time-out
    // the radio stops scanning whatever the status; the status only leaves scanning.
    void startScanning(double timeoutSeconds);
    void stopScanning();
    // Empties the strap list, all but the connected strap, which no scan hears while connected.
    void clearDiscoveredStraps();
    // These two hide QObject::connect/disconnect inside this class: use QObject:: there.
    void connect(const QUuid &strapID);
    void connect(const DiscoveredStrap &strap) { connect(strap.id); }
    void disconnect();
    void reconnect();
    void setFavoriteStrap(const std::optional<QString> &name);
    void toggleFavorite(const DiscoveredStrap &strap);
    bool isFavorite(const DiscoveredStrap &strap) const;

    // Live measurements: R-R intervals in ms with the strap's bpm, accelerometer and ECG samples.
    std::function<void(const QList<double> &intervalsMs, int bpm)> onMeasurementReceived;
    std::function<void(const QList<AccSample> &)> onAccSamplesReceived;
    std::function<void(const QList<EcgSample> &)> onEcgSamplesReceived;

    // StrapRadioDelegate
    void bluetoothStateChanged(StrapRadio &radio, BluetoothState state) override;
    void didDiscoverStrap(StrapRadio &radio, const DiscoveredStrap &strap) override;
    void didConnectTo(StrapRadio &radio, const DiscoveredStrap &strap) override;
    void didDisconnectFrom(StrapRadio &radio, const QUuid &strapID,
                           const std::optional<QString> &error) override;
    void didUpdateBatteryLevel(StrapRadio &radio, int levelPercent, const QUuid &strapID) override;
    void didReceiveRRIntervals(StrapRadio &radio, const QList<double> &intervalsMs, int bpm) override;
    void didReceiveAccSamples(StrapRadio &radio, const QList<AccSample> &samples) override;
    void didReceiveEcgSamples(StrapRadio &radio, const QList<EcgSample> &samples) override;

  signals:
    void changed(rythmora::StrapAcquisitionCoordinator::Property property);

  private:
    void assign(const StrapAcquisitionState::Changes &changes);
    void scheduleScanTimeout(double timeoutSeconds);
    void cancelScanTimeout();
    void connectToFavoriteIfListed();
    BluetoothUnavailableReason reasonForRadioState() const;

    std::unique_ptr<Scheduler> ownScheduler_;
    Scheduler *scheduler_;
    std::unique_ptr<StrapRadio> radio_;
    int minRssiThreshold_;
    FavoriteStrapSetter favoriteStrapSetter_;
    StrapAcquisitionState state_;
    bool isVoluntaryDisconnect_ = false;
    Scheduler::Token scanTimeout_ = 0;
};

} // namespace rythmora
