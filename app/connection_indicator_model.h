// What the connection indicator shows: a disconnect button while a strap is connected and the
// pointer is over it (or over its row), a check mark while connected, a dashed circle otherwise.
#pragma once

#include <QColor>
#include <QString>

namespace rythmora {

enum class ConnectionIndicatorForm { disconnectButton, connected, notConnected };

ConnectionIndicatorForm connectionIndicatorForm(bool isConnected, bool isHovering);

struct ConnectionIndicatorLook {
    QString symbol;
    QColor color;
    bool clickable = false;
    QString help; // the tooltip; empty when there is none
};

ConnectionIndicatorLook connectionIndicatorLook(ConnectionIndicatorForm form);

} // namespace rythmora
