// The horizontal room a view is given. Views with two layouts take the compact one only when they
// are told so; a host that says nothing gets the regular layout.
#pragma once

#include <optional>

namespace rythmora {

enum class SizeClass { compact, regular };

inline bool isCompactLayout(std::optional<SizeClass> horizontalSizeClass) {
    return horizontalSizeClass == SizeClass::compact;
}

} // namespace rythmora
