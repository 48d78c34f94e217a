/*
 * Turns plain inputs into the strap inspector's choices and texts, with no widget state: the panel
 * to show, whether Rescan is disabled, the signal-strength text and the favourite star's symbol
 * and colour.
 */
#include "app/strap_inspector_model.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"

namespace rythmora {

StrapInspectorContent strapInspectorContent(bool isBluetoothEnabled, qsizetype listedStraps,
                                            bool isScanning) {
    if (!isBluetoothEnabled) return StrapInspectorContent::bluetoothOff;
    if (listedStraps > 0) return StrapInspectorContent::strapList;
    // Reached only with Bluetooth on and nothing listed: a running scan gives searching, and a
    // finished one gives noStraps.
    return isScanning ? StrapInspectorContent::searching : StrapInspectorContent::noStraps;
}

bool isRescanDisabled(bool isScanning, bool isBluetoothEnabled) { return isScanning || !isBluetoothEnabled; }

QString signalStrengthText(int64_t rssi) { return formatKey("%lld dBm", rssi); }

QString favoriteHelpText(bool isFavorite) {
    return isFavorite ? localizedText("Remove as favorite strap") : localizedText("Mark as favorite strap");
}

FavoriteStarLook favoriteStarLook(bool isFavorite, bool isRowHovered) {
    if (isFavorite) return {QStringLiteral("star.fill"), systemColor(SystemColor::yellow)};
    // A hollow star is dim (opacity 0.25) until its row is hovered, then 0.8.
    return {QStringLiteral("star"), withOpacity(secondaryForeground(), isRowHovered ? 0.8 : 0.25)};
}

} // namespace rythmora
