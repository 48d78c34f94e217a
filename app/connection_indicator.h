// The small connection icon of the strap status button and of the connected strap's inspector row.
// Its host says whether a strap is connected and whether the pointer is over it (or over its row);
// while both hold it is a button that runs the host's disconnect action.
//
// A click on it in any other form is left to its host, so that the status button around it still
// toggles the inspector. It reports the pointer entering and leaving it for a host that tracks the
// indicator alone.
#pragma once

#include "app/connection_indicator_model.h"

#include <QWidget>

#include <functional>

namespace rythmora {

class ConnectionIndicator : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char *kObjectName = "connectionIndicator";

    explicit ConnectionIndicator(QWidget *parent = nullptr);

    void setConnected(bool connected);
    void setHovering(bool hovering);
    void setOnDisconnect(std::function<void()> action) { onDisconnect_ = std::move(action); }
    bool isConnected() const { return isConnected_; }
    bool isHovering() const { return isHovering_; }
    ConnectionIndicatorForm form() const { return connectionIndicatorForm(isConnected_, isHovering_); }
    QString symbolName() const { return connectionIndicatorLook(form()).symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void pointerEntered();
    void pointerLeft();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    void formChanged();

    bool isConnected_ = false;
    bool isHovering_ = false;
    bool isPressed_ = false;
    std::function<void()> onDisconnect_;
};

} // namespace rythmora
