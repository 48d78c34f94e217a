/*
 * Turns a marker time into signed minutes-and-seconds text, and a battery level into a symbol
 * name, a locale percentage, a low flag and a colour.
 */
#include "ui/readout_texts.h"

#include "ui/system_colors.h"

namespace rythmora {

QString markerTimeText(double seconds) {
    const auto whole = truncatedInteger(seconds);
    // An empty result from truncatedInteger gives the missing-value text.
    if (!whole) return kMissingValueText;
    // Unsigned, so that the magnitude of the most negative value does not overflow.
    const uint64_t magnitude = *whole < 0 ? 0 - static_cast<uint64_t>(*whole) : static_cast<uint64_t>(*whole);
    const QString text = QStringLiteral("%1:%2")
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return *whole < 0 ? u'-' + text : text;
}

QString batterySymbolName(std::optional<int64_t> level) {
    // A level of 19 gives "battery.0" and 20 gives "battery.25"; an unknown level also takes the
    // empty symbol.
    if (!level || *level < 20) return QStringLiteral("battery.0");
    if (*level < 50) return QStringLiteral("battery.25");
    if (*level < 80) return QStringLiteral("battery.50");
    return QStringLiteral("battery.100");
}

QString batteryPercentText(int64_t level, const FormatLocale &locale) {
    // percentText takes a fraction, so a level of 85 is passed as 0.85.
    return percentText(static_cast<double>(level) / 100.0, locale);
}

// This matches the levels that get "battery.0" when the level is known.
bool batteryIsLow(int64_t level) { return level <= 19; }

std::optional<BatteryReadout> batteryReadout(std::optional<int64_t> level, const FormatLocale &locale) {
    if (!level) return std::nullopt;
    return BatteryReadout{batterySymbolName(level), batteryPercentText(*level, locale), batteryIsLow(*level)};
}

QColor batteryReadoutColor(bool isLow) {
    return isLow ? systemColor(SystemColor::red) : secondaryForeground();
}

} // namespace rythmora
