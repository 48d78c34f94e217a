/*
 * Checks the pure geometry of the normative gauge: how a width splits into three zones at the
 * normal bounds, where the 18-wide marker circle sits for any position, and the track rectangles
 * laid side by side with gaps.
 */
#include "views/normative_gauge_model.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;

TEST(NormativeGaugeGeometryTest, ZonesSplitAtTheNormalBounds) {
    // 0.387585 and 0.612415 are 0.5 ∓ 0.67449/6: the bounds of the normal range on a ±3 SD scale.
    const double lower = 0.5 - 0.67449 / 6, upper = 0.5 + 0.67449 / 6;
    // A zero width must give zero-width zones, with no division by the width.
    for (double width : {0.0, 1.0, 18.0, 400.0}) {
        const auto zones = normativeGaugeZoneWidths(width);
        EXPECT_NEAR(zones[0], width * lower, 1e-6) << width;
        EXPECT_NEAR(zones[1], width * (upper - lower), 1e-6) << width;
        EXPECT_NEAR(zones[2], width * (1 - upper), 1e-6) << width;
        EXPECT_NEAR(zones[0] + zones[1] + zones[2], width, 1e-9) << "the zones fill the gauge";
    }
}

// The position is clamped to [0, 1] and NaN counts as 0. The circle's centre is position × W, its
// leading edge is 9 before that, clamped into [0, W − 18]. For example, 0.25 × 200 = 50, less 9
// gives 41, and 0.5 gives 91.
TEST(NormativeGaugeGeometryTest, MarkerStaysInsideTheGauge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        double position;
        double width;
        double offset; // leading edge of the 18-wide circle
    };
    const Row rows[] = {
        {"at 0 the leading edge is at 0", 0.0, 200, 0},
        {"below 0 clamps to 0", -0.3, 200, 0},
        {"at 1 the trailing edge is at the width", 1.0, 200, 182},
        {"above 1 clamps to 1", 1.7, 200, 182},
        {"half way the centre is at W/2", 0.5, 200, 91},
        {"near the start the circle is pushed in", 0.02, 200, 0},
        {"near the end the circle is pushed in", 0.98, 200, 182},
        {"ordinary position", 0.25, 200, 41},
        {"gauge narrower than the marker", 0.5, 10, 0},
        {"gauge narrower than the marker, full", 1.0, 10, 0},
        {"gauge exactly the marker", 0.7, 18, 0},
        {"empty gauge", 0.5, 0, 0},
        {"no position", nan, 200, 0},
        {"infinite position", inf, 200, 182},
    };
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(normativeGaugeMarkerOffset(row.position, row.width), row.offset) << row.name;
}

// Each gap of 2 shifts the following zones. The second starts at 155.034 + 2 = 157.034, the third
// at 157.034 + 89.932 + 2 = 248.966, and it ends at 248.966 + 155.034 = 404.
TEST(NormativeGaugeGeometryTest, TrackZonesSitSideBySideWithGaps) {
    const auto rects = normativeGaugeTrackRects(400);
    // 400 × 0.387585 = 155.034, 400 × 0.22483 = 89.932, 400 × 0.387585 = 155.034.
    EXPECT_NEAR(rects[0].left(), 0, 1e-9);
    EXPECT_NEAR(rects[0].width(), 155.034, 1e-9);
    EXPECT_NEAR(rects[1].left(), 157.034, 1e-9);
    EXPECT_NEAR(rects[1].width(), 89.932, 1e-9);
    EXPECT_NEAR(rects[2].left(), 248.966, 1e-9);
    EXPECT_NEAR(rects[2].right(), 404, 1e-9) << "two gaps of 2 beyond the width";
    for (const QRectF &r : rects) {
        EXPECT_DOUBLE_EQ(r.top(), 3); // a 12-high track centred on the 18-high marker
        EXPECT_DOUBLE_EQ(r.height(), 12);
    }
}
