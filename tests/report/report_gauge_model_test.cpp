/*
 * Checks the two gauge geometry helpers. reportGaugeMarkerOffset places a marker along a track of
 * a given width. reportGaugeShape splits a frame into below, normal and above zones, a track and
 * an optional marker. The expected values describe a 9 pt marker centred on position × width and
 * kept inside the track. Input that is not finite or not usable ends up at the leading or trailing
 * edge.
 */
#include "report/report_gauge_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rythmora {
namespace {

// Values that are not finite, used to check that the helpers give a finite offset instead of
// passing NaN or infinity on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Trace of the centred case: 0.5 × 100 − 4.5 = 45.5. The trailing edge is 100 − 9 = 91, so every
// position past 1, infinity included, clamps there. Widths smaller than the 9 pt marker, and zero,
// negative or non-finite widths, all give 0.
TEST(ReportGaugeGeometry, MarkerOffset) {
    const struct {
        const char *name;
        double position;
        double width;
        double expected;
    } cases[] = {
        {"zero: leading edge at 0", 0, 100, 0},
        {"below zero", -3, 100, 0},
        {"one: trailing edge at W", 1, 100, 91},
        {"above one", 7.5, 100, 91},
        {"half: centred", 0.5, 100, 45.5},
        // Centre on the blue/green boundary at 38.7585.
        {"lower normal bound", 0.387585, 100, 34.2585},
        {"upper normal bound", 0.612415, 100, 56.7415},
        {"near the start it would stick out", 0.02, 100, 0},
        {"near the end it would stick out", 0.97, 100, 91},
        {"four cards across the page", 0.5, 121.3 - 16, 48.15},
        {"narrower than the marker", 0.5, 8, 0},
        {"no width measured", 1, 0, 0},
        {"negative width", 0.5, -20, 0},
        {"position not a number", kNaN, 100, 0},
        {"infinite position", kInf, 100, 91},
        {"width not a number", 0.5, kNaN, 0},
        {"infinite width", 0.5, kInf, 0},
    };
    for (const auto &c : cases) {
        // The 1e-9 tolerance absorbs rounding in products such as 0.387585 × 100 − 4.5.
        EXPECT_NEAR(reportGaugeMarkerOffset(c.position, c.width), c.expected, 1e-9) << c.name;
    }
}

TEST(ReportGaugeGeometry, ZonesSplitAtTheNormalBoundsWithoutGaps) {
    const QRectF frame(40, 500, 200, 10);
    // The zones sum to the full 200 pt: 77.517 + 44.966 + 77.517.
    const ReportGaugeShape shape = reportGaugeShape(frame, 0.5);
    // 200 × 0.387585 = 77.517, 200 × 0.22483 = 44.966.
    EXPECT_DOUBLE_EQ(shape.belowZone.left(), 40);
    EXPECT_NEAR(shape.belowZone.width(), 77.517, 1e-9);
    EXPECT_NEAR(shape.normalZone.width(), 44.966, 1e-9);
    EXPECT_NEAR(shape.aboveZone.width(), 77.517, 1e-9);
    EXPECT_DOUBLE_EQ(shape.belowZone.right(), shape.normalZone.left());
    EXPECT_DOUBLE_EQ(shape.normalZone.right(), shape.aboveZone.left());
    EXPECT_DOUBLE_EQ(shape.aboveZone.right(), 240);
    // Track 8 high and marker 9 high, both centred in the 10 pt frame.
    EXPECT_EQ(shape.track, QRectF(40, 501, 200, 8));
    for (const QRectF &zone : {shape.belowZone, shape.normalZone, shape.aboveZone}) {
        EXPECT_DOUBLE_EQ(zone.top(), 501);
        EXPECT_DOUBLE_EQ(zone.height(), 8);
    }
    ASSERT_TRUE(shape.marker.has_value());
    // On a 200 pt track the offset for 0.5 is 100 − 4.5 = 95.5. A 9 pt marker centred in the 10 pt
    // frame has its top at 500.5.
    EXPECT_EQ(*shape.marker, QRectF(40 + 95.5, 500.5, 9, 9));
}

TEST(ReportGaugeGeometry, NoMarkerWithoutAPosition) {
    // A NaN position removes the marker, but the track is still laid out 1 pt below the frame top.
    const ReportGaugeShape shape = reportGaugeShape(QRectF(0, 0, 100, 10), kNaN);
    EXPECT_FALSE(shape.marker.has_value());
    EXPECT_EQ(shape.track, QRectF(0, 1, 100, 8));
}

} // namespace
} // namespace rythmora
