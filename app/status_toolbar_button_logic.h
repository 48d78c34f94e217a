// The battery read-out of the connected strap, as the status button and the strap inspector show
// it, and the width the status line may take in the toolbar.
#pragma once

#include "ui/formatting.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace rythmora {

inline constexpr int kStatusTextMaxWidth = 140;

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
