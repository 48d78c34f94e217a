// The monitoring screen without its widgets: how its regular layout shares the height.
#pragma once

namespace rythmora {

inline constexpr double kUpperRegionShare = 0.4;
inline constexpr double kUpperRegionFloor = 220;

// The chart region's height in the regular layout for a screen of height H: 0.4 H, at least 220.
double upperRegionHeight(double detailHeight);

} // namespace rythmora
