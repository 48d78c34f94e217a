// Small read-outs shared by several views: the minutes-and-seconds of a marker and the battery
// level of the connected strap.
#pragma once

#include "ui/formatting.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace rythmora {

// Seconds cut toward zero to whole seconds s, written "%02d:%02d" of s / 60 and s mod 60; the
// minutes grow past two digits (75 gives "01:15", 3725 "62:05"). A negative time keeps one sign in
// front ("-01:15" rather than printf's "-1:-15"); NaN, infinities and absurd values give "—".
QString markerTimeText(double seconds);

// "battery.0" when absent or below 20, "battery.25" for 20–49, "battery.50" for 50–79,
// "battery.100" from 80 on.
QString batterySymbolName(std::optional<int64_t> level);
// The level (percent) as the locale writes a percentage: 85 gives "85%" in English.
QString batteryPercentText(int64_t level, const FormatLocale &locale = FormatLocale::current());
// 19 or less.
bool batteryIsLow(int64_t level);

// The battery of the connected strap as the status button and the strap inspector show it.
struct BatteryReadout {
    QString symbol;
    QString text;
    bool isLow = false;

    bool operator==(const BatteryReadout &) const = default;
};
// None while no level is known: nothing of the battery is shown then.
std::optional<BatteryReadout> batteryReadout(std::optional<int64_t> level,
                                             const FormatLocale &locale = FormatLocale::current());
// Red for a low level, the secondary foreground otherwise.
QColor batteryReadoutColor(bool isLow);

} // namespace rythmora
