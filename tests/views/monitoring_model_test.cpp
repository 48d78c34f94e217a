#include "views/monitoring_model.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;

TEST(UpperRegionHeight, FortyPercentWithAFloor) {
    const struct {
        double height;
        double expected;
    } cases[] = {
        {500, 220},   // 200 is below the floor
        {550, 220},   // exactly at the floor
        {551, 220.4}, // just above: grows with the window
        {600, 240},   {1000, 400}, {0, 220}, {-100, 220},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(upperRegionHeight(c.height), c.expected) << c.height;
    EXPECT_EQ(upperRegionHeight(std::numeric_limits<double>::quiet_NaN()), 220) << "never an unusable height";
}
