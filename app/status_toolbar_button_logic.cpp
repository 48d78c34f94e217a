/*
 * Turns a known battery level into the symbol, percentage text and low flag used by the status
 * button and the strap inspector, and picks the colour for it.
 */
#include "app/status_toolbar_button_logic.h"

#include "ui/readout_texts.h"
#include "ui/system_colors.h"

namespace rythmora {

std::optional<BatteryReadout> batteryReadout(std::optional<int64_t> level, const FormatLocale &locale) {
    if (!level) return std::nullopt;
    return BatteryReadout{batterySymbolName(level), batteryPercentText(*level, locale), batteryIsLow(*level)};
}

QColor batteryReadoutColor(bool isLow) {
    return isLow ? systemColor(SystemColor::red) : secondaryForeground();
}

} // namespace rythmora
