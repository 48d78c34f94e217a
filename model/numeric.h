// Rounding and conversions used wherever a double becomes a count, a text or a stored number.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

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

// The value rounded half away from zero when it is an exact signed 64-bit integer of magnitude
// below 2^63; none for NaN, the infinities and anything larger. For numbers written as whole
// digits, where a clamped value would be a wrong number rather than a guarded one.
inline std::optional<int64_t> exactRoundedInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::round(value);
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!(std::fabs(r) < twoTo63)) return std::nullopt;
    return static_cast<int64_t>(r);
}

} // namespace rythmora
