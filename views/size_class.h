// The horizontal room a view is given. Views with two layouts take the compact one only when they
// are told so; a host that says nothing gets the regular layout.
#pragma once

#include <optional>

namespace rythmora {

enum class SizeClass { compact, regular };

inline bool isCompactLayout(std::optional<SizeClass> horizontalSizeClass) {
    return horizontalSizeClass == SizeClass::compact;
}

// Where a width turns compact and where it turns regular again. The band between the two keeps
// whichever class the view had, so a width that wanders around one threshold (a scroll bar coming
// and going, a splitter dragged slowly) never flips the layout back and forth.
struct SizeClassThresholds {
    double compactBelow = 0; // narrower than this: compact
    double regularFrom = 0;  // this wide or wider: regular
};

// The class for a width, given the class the view has now. The regular layout fits the whole band,
// so a first measure inside it (no class yet) gives regular; a width that is not a number keeps the
// current class, regular without one.
inline SizeClass sizeClassForWidth(double width, std::optional<SizeClass> current,
                                   const SizeClassThresholds &thresholds) {
    if (width >= thresholds.regularFrom) return SizeClass::regular;
    if (width < thresholds.compactBelow) return SizeClass::compact;
    return current.value_or(SizeClass::regular);
}

// The monitoring screen's width from which its regular layouts fit without scrolling sideways;
// the clinical tabs, the norms tab and the spectrum tab take the screen's class. The widest is the
// norms tab: the 210-point tab column, the norm cards (their three range captions side by side)
// and the 250-point profile column need 854 points with the sample profile, a few more when a
// profile's ranges have longer numbers; the spectrum beside its 270-point band editor needs 681.
inline constexpr SizeClassThresholds kMonitoringSizeClassThresholds{870, 910};

} // namespace rythmora
