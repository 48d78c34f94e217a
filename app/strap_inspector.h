// The strap inspector: the straps heard by the last scan, one row each, with a Rescan button in
// its header; a panel instead of the list while Bluetooth is off, while a scan has heard nothing
// yet and after a scan that found nothing. A row connects to its strap, marks it as the favourite
// and, for the connected strap, shows the battery and disconnects it.
//
// Owns no data: it reads the view model as soon as it announces a change shown here, and sends every
// request to the acquisition coordinator or the view model.
#pragma once

#include "app/strap_inspector_model.h"
#include "model/strap_acquisition_state.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace rythmora {

class BatteryLabel;
class ConnectionIndicator;
class ElidedLabel;
class EmptyStateView;
class HeartRateViewModel;
class SymbolLabel;

// A spinning arc: the platform's circular progress indicator.
class ActivityIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit ActivityIndicator(int side, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    int side_;
    int angle_ = 0;
    int timer_ = 0;
    void timerEvent(QTimerEvent *event) override;
};

class StrapInspectorRow : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "strapRow";
    static constexpr const char *kFavoriteName = "favoriteButton";
    static constexpr const char *kSymbolName = "strapSymbol";
    static constexpr const char *kNameName = "strapName";
    static constexpr const char *kSignalName = "strapSignal";
    static constexpr const char *kBulletName = "strapBatteryBullet";
    static constexpr const char *kBatteryName = "strapBattery";
    static constexpr const char *kConnectName = "connectButton";

    StrapInspectorRow(HeartRateViewModel &viewModel, const DiscoveredStrap &strap, bool isConnected,
                      QWidget *parent = nullptr);

    const DiscoveredStrap &strap() const { return strap_; }
    bool isConnected() const { return isConnected_; }
    bool isHovering() const { return isHovering_; }
    // The strap as listed now, and whether it is the connected one.
    void setStrap(const DiscoveredStrap &strap, bool isConnected);

  protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    void refresh();

    HeartRateViewModel &viewModel_;
    DiscoveredStrap strap_;
    bool isConnected_ = false;
    bool isHovering_ = false;
    QToolButton *favorite_ = nullptr;
    SymbolLabel *symbol_ = nullptr;
    ElidedLabel *name_ = nullptr;
    QLabel *signal_ = nullptr;
    QLabel *bullet_ = nullptr;
    BatteryLabel *battery_ = nullptr;
    ConnectionIndicator *indicator_ = nullptr;
    QPushButton *connect_ = nullptr;
};

class StrapInspectorView : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "strapInspector";
    static constexpr const char *kTitleName = "strapInspectorTitle";
    static constexpr const char *kRescanName = "rescanButton";
    static constexpr const char *kContentName = "strapInspectorContent";
    static constexpr const char *kBluetoothOffName = "bluetoothOffPanel";
    static constexpr const char *kSearchingName = "searchingPanel";
    static constexpr const char *kNoStrapsName = "noStrapsPanel";
    static constexpr const char *kNoStrapsRescanName = "noStrapsRescanButton";
    static constexpr const char *kListName = "strapList";

    static constexpr double kRescanTimeoutSeconds = 15;

    explicit StrapInspectorView(HeartRateViewModel &viewModel, QWidget *parent = nullptr);

    StrapInspectorContent content() const { return content_; }
    // In list order.
    QList<StrapInspectorRow *> rows() const;
    bool isRescanSpinning() const;

    // Both Rescan buttons: the list empties, the inspector may open by itself once more, and a
    // new scan runs until its time-out.
    void rescanStraps();

    // Reads the view model now, as every announced change it shows does.
    void refresh();

  private:
    void refreshRows();

    HeartRateViewModel &viewModel_;
    StrapInspectorContent content_ = StrapInspectorContent::noStraps;
    QToolButton *rescan_ = nullptr;
    ActivityIndicator *rescanSpinner_ = nullptr;
    QStackedWidget *contentStack_ = nullptr;
    EmptyStateView *bluetoothOff_ = nullptr;
    QWidget *searching_ = nullptr;
    EmptyStateView *noStraps_ = nullptr;
    QScrollArea *list_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QHash<QUuid, StrapInspectorRow *> rows_;
    QList<QUuid> order_;
};

} // namespace rythmora
