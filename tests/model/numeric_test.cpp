#include "model/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ExactRoundedInt, WholeNumbersOrNothing) {
    struct Case {
        double value;
        std::optional<int64_t> expected;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {812.5, 813},
        {-812.5, -813},
        {812.4999, 812},
        {0.49999999999999994, 0}, // the largest double below one half
        {-0.0, 0},
        {9223372036854774784.0, INT64_C(9223372036854774784)}, // 2^63 − 1024, the last double below 2^63
        {9223372036854775808.0, std::nullopt},                 // 2^63 itself does not fit
        {-9223372036854775808.0, std::nullopt},                // nor its negative: magnitude below 2^63 only
        {1e300, std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rythmora::exactRoundedInt(c.value), c.expected) << c.value;
}

} // namespace
