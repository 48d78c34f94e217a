// A closed interval of doubles (lower ≤ upper), such as a chart's vertical range.
#pragma once

namespace rythmora {

struct ClosedRange {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const ClosedRange &, const ClosedRange &) = default;
};

} // namespace rythmora
