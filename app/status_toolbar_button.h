// The toolbar item that tells at a glance whether a strap is connected, what the acquisition is
// doing and how full the strap's battery is. A click toggles the strap inspector; while a strap is
// connected, the connection indicator at its front turns into a disconnect button under the
// pointer, and a click there disconnects without toggling the inspector.
//
// Reads the view model as soon as it announces a change shown here; its own state is only whether
// the pointer is over the item and over the indicator.
#pragma once

#include "ui/readout_texts.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;

namespace rythmora {

// The widest the status line may be in the toolbar.
inline constexpr int kStatusTextMaxWidth = 140;

class ConnectionIndicator;
class HeartRateViewModel;
class ElidedLabel;
class SymbolLabel;

// A battery symbol followed by the level, in one colour: red when low.
class BatteryLabel : public QWidget {
    Q_OBJECT

  public:
    explicit BatteryLabel(const QFont &font, QWidget *parent = nullptr);
    void setReadout(const BatteryReadout &readout);
    const BatteryReadout &readout() const { return readout_; }
    QString text() const;
    QColor color() const;

  private:
    BatteryReadout readout_;
    SymbolLabel *symbol_ = nullptr;
    QLabel *text_ = nullptr;
};

class StatusToolbarButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "statusToolbarButton";
    static constexpr const char *kStatusTextName = "statusText";
    static constexpr const char *kBatteryDividerName = "batteryDivider";
    static constexpr const char *kBatteryName = "batteryReadout";

    StatusToolbarButton(HeartRateViewModel &viewModel, std::function<void()> onToggleInspector,
                        QWidget *parent = nullptr);

    bool isHovering() const { return isHovering_; }
    bool isHoveringIcon() const { return isHoveringIcon_; }
    ConnectionIndicator *indicator() const { return indicator_; }

    // Reads the view model now, as every announced change it shows does.
    void refresh();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    void setHoveringIcon(bool hovering);

    HeartRateViewModel &viewModel_;
    std::function<void()> onToggleInspector_;
    ConnectionIndicator *indicator_ = nullptr;
    ElidedLabel *statusText_ = nullptr;
    QFrame *divider_ = nullptr;
    BatteryLabel *battery_ = nullptr;
    bool isHovering_ = false;
    bool isHoveringIcon_ = false;
};

} // namespace rythmora
