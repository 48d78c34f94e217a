// Rounding and conversions used wherever a double becomes a count, a text or a stored number.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace rythmora {

// Rounded half away from zero and clamped to the integer range; NaN gives the fallback.
// The one guard for double→int conversions (which are undefined for NaN or out-of-range values).
inline int64_t roundedInt(double value, int64_t fallback = 0) {
    if (std::isnan(value)) return fallback;
    const double r = std::round(value);
    if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

inline int clampedInt(double value, int fallback = 0) {
    const int64_t r = roundedInt(value, fallback);
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

} // namespace rythmora
