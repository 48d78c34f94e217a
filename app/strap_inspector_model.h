// The strap inspector's decisions and texts: which panel shows, when Rescan is offered, a strap's
// signal strength, and the favourite star.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace rythmora {

enum class StrapInspectorContent { bluetoothOff, strapList, searching, noStraps };

// Bluetooth off wins over everything; listed straps stay in view while a scan runs.
StrapInspectorContent strapInspectorContent(bool isBluetoothEnabled, qsizetype listedStraps, bool isScanning);

bool isRescanDisabled(bool isScanning, bool isBluetoothEnabled);

// "-67 dBm".
QString signalStrengthText(int64_t rssi);

QString favoriteHelpText(bool isFavorite);

struct FavoriteStarLook {
    QString symbol;
    QColor color;
};

// The favourite's star is filled and yellow; any other is hollow and brightens under the pointer.
FavoriteStarLook favoriteStarLook(bool isFavorite, bool isRowHovered);

} // namespace rythmora
