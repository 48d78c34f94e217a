// Marker labels, chart times, the time under the pointer and the dashed marker rule.
#include "charts/chart_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;
using plot::PlotGeometry;

namespace {

// Each marker gets a fresh UUID, so markers with equal times still differ, and the hit test below
// can tell which one it returned.
ChronogramMarker marker(double t, const QString &label = {}) {
    return ChronogramMarker{QUuid::createUuid(), t, std::nullopt, label};
}

} // namespace

// Seconds are truncated, not rounded: 59.9 gives 00:59, and 125.7 is 2 min 5.7 s, so 02:05.
// Minutes never roll into hours: 3725 s gives 62:05 and 6000 s gives 100:00. NaN and infinity give
// a dash instead of digits.
TEST(FormatChartTime, MinutesAndSecondsTruncated) {
    struct Case {
        double seconds;
        const char *text;
    };
    const Case cases[] = {{0, "00:00"},
                          {59.9, "00:59"},
                          {61, "01:01"},
                          {125.7, "02:05"},
                          {3725, "62:05"},
                          {6000, "100:00"},
                          {0.999, "00:00"},
                          {std::numeric_limits<double>::quiet_NaN(), "\u2014"},
                          {std::numeric_limits<double>::infinity(), "\u2014"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatChartTime(c.seconds), QString(c.text)) << c.seconds;
}

// The limit counts characters as a reader sees them, not UTF-16 units. An e with a combining
// accent counts as one, and so does a flag pair, so 21 of either are cut to 20 plus an ellipsis.
// Only an empty label takes the fallback text; a label of blanks is kept as it is.
TEST(MarkerDisplayLabel, CutsLongLabelsAtTwentyCharacters) {
    const QString twenty = "ABCDEFGHIJKLMNOPQRST";
    const QString accented = QString("e\u0301").repeated(21); // each é is two code units, one character
    const QString flags = QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(21);
    struct Case {
        const char *name;
        QString label;
        QString expected;
    };
    const Case cases[] = {
        {"25 characters", twenty + "UVWXY", twenty + QChar(0x2026)},
        {"exactly 20", twenty, twenty},
        {"empty takes the fallback", "", "01:05"},
        {"blanks are not empty", "   ", "   "},
        {"combining accents stay whole", accented, QString("e\u0301").repeated(20) + QChar(0x2026)},
        {"flags stay whole", flags, QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(20) + QChar(0x2026)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markerDisplayLabel(marker(65, c.label), "01:05", kMarkerLabelMaxLength), c.expected)
            << c.name;
}

TEST(DeleteMarkerAlertMessage, LabelOrTime) {
    // With no label, the message falls back to the marker's formatted time: 125.7 s shows as
    // 02:05.
    EXPECT_EQ(deleteMarkerAlertMessage(marker(125.7)), "02:05");
    // The label is cut to its first 20 characters plus an ellipsis.
    EXPECT_EQ(deleteMarkerAlertMessage(marker(125.7, "Paced breathing, phase 2")),
              QString("Paced breathing, pha") + QChar(0x2026));
}

TEST(LocalizedSystemImageLabel, KeepsTheSymbolName) {
    const SystemImageLabel label = localizedSystemImageLabel("Edit Marker", "pencil");
    EXPECT_EQ(label.title, "Edit Marker");
    EXPECT_EQ(label.systemImage, "pencil");
}

namespace {

// 50 seconds over a 400-point plot starting at x = 50: 0.125 s per point, exact in binary.
const std::optional<PlotGeometry> kPlot = PlotGeometry(QRectF(50, 10, 400, 200), {10, 60}, {600, 900});

} // namespace

// kPlot maps x 50…450 onto 10…60 s. Points left or right of the plot clamp to 10 s and 60 s. x =
// 150 is 100 points in, 100 × 0.125 = 12.5 s after 10 s, so 22.5 s. Without a geometry there is no
// time.
TEST(TimeAtX, ClampsIntoThePlot) {
    EXPECT_EQ(timeAtX(10, kPlot), 10.0);
    EXPECT_EQ(timeAtX(700, kPlot), 60.0);
    EXPECT_EQ(timeAtX(150, kPlot), 22.5);
    EXPECT_FALSE(timeAtX(150, std::nullopt));
}

// x = 250 is 200 points in, 200 × 0.125 = 25 s after 10 s, so 35 s. x = 450 and y = 210 lie
// exactly on the rectangle's far edges and count as outside. A span of 30…30 s would give zero
// seconds per point, so it gives no time.
TEST(PointerTime, OnlyInsideAPlotWithAPositiveSpan) {
    const auto inside = pointerTime({250, 100}, kPlot);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->seconds, 35);
    EXPECT_EQ(inside->secondsPerPoint, 0.125);
    EXPECT_FALSE(pointerTime({450, 100}, kPlot)); // right edge excluded
    EXPECT_FALSE(pointerTime({250, 210}, kPlot)); // bottom edge excluded
    EXPECT_FALSE(pointerTime({250, 100}, std::nullopt));
    const std::optional<PlotGeometry> flat = PlotGeometry(QRectF(50, 10, 400, 200), {30, 30}, {0, 1});
    EXPECT_FALSE(pointerTime({250, 100}, flat));
}

// At 0.125 s per point, 20 points are 2.5 s. So 36.5 (1.5 s off) and 37.5 (exactly 2.5 s off) hit,
// while 37.51 (2.51 s off) misses. 37 and 33 are both 2 s from 35, and index 0 wins in both
// orders. 39 is 4 s off, inside the 5 s of a 40-point tolerance.
TEST(MarkerUnderPointer, NearestWithinToleranceEarlierWinsTies) {
    // The pointer at x = 250 is at 35 s; 20 points are 2.5 s, 40 points 5 s.
    struct Case {
        const char *name;
        QList<double> times;
        double tolerancePoints;
        std::optional<qsizetype> expected;
    };
    const Case cases[] = {
        {"inside the tolerance", {10, 36.5}, 20, 1},
        {"exactly at the tolerance", {37.5}, 20, 0},
        {"just beyond it", {37.51}, 20, std::nullopt},
        {"equal distances: the earlier in the list", {37, 33}, 20, 0},
        {"equal distances, other order", {33, 37}, 20, 0},
        {"the wider context-menu tolerance", {39}, 40, 0},
        {"no markers", {}, 20, std::nullopt},
    };
    for (const Case &c : cases) {
        QList<ChronogramMarker> markers;
        for (double t : c.times)
            markers.push_back(marker(t));
        const auto hit = markerUnderPointer(markers, {250, 100}, kPlot, c.tolerancePoints);
        ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.name;
        if (hit) {
            EXPECT_EQ(hit->id, markers[*c.expected].id) << c.name;
        }
    }
    // x = 40 lies left of the plot, which starts at x = 50, so there is no time and no hit, even
    // with a marker exactly at 35 s.
    EXPECT_FALSE(markerUnderPointer({marker(35)}, {40, 100}, kPlot, 20)); // outside the plot
}

// Dashes repeat every 7 points from 0: 4 drawn, then 3 skipped. The last dash is cut at the
// length, so 10 gives {7, 10} and 15 gives a third dash {14, 15}. A length of 7 ends exactly where
// a gap ends, so no empty dash is added. A length of zero, below zero or infinite gives no dashes.
TEST(MarkerRuleLine, DashesOfFourWithGapsOfThreeFromTheTop) {
    using Dashes = QList<std::pair<double, double>>;
    EXPECT_EQ(markerRuleDashes(10), (Dashes{{0, 4}, {7, 10}}));
    EXPECT_EQ(markerRuleDashes(7), (Dashes{{0, 4}}));
    EXPECT_EQ(markerRuleDashes(7.5), (Dashes{{0, 4}, {7, 7.5}}));
    EXPECT_EQ(markerRuleDashes(15), (Dashes{{0, 4}, {7, 11}, {14, 15}}));
    EXPECT_TRUE(markerRuleDashes(0).isEmpty());
    EXPECT_TRUE(markerRuleDashes(-4).isEmpty());
    EXPECT_TRUE(markerRuleDashes(std::numeric_limits<double>::infinity()).isEmpty());
}

// The pair is the rule's width and length. The 2.2-wide rule is centred on x = 100, so it starts
// at 98.9. The 10-point length is centred on y = 50, spanning 45…55. That gives a 4-point dash
// from 45 to 49, a 3-point gap, then 52…55, cut to 3 points at the end. A zero length gives no
// marks.
TEST(MarkerRuleLine, RectanglesCentredOnThePoint) {
    const plot::Marks marks = markerRuleLineMarks({2.2, 10}, QPointF(100, 50));
    ASSERT_EQ(marks.size(), 2u);
    const auto &first = std::get<plot::RectMark>(marks[0]);
    const auto &second = std::get<plot::RectMark>(marks[1]);
    EXPECT_EQ(first.rect, QRectF(98.9, 45, 2.2, 4));
    EXPECT_EQ(second.rect, QRectF(98.9, 52, 2.2, 3));
    EXPECT_NEAR(first.fill.alphaF(), 0.8, 1e-3);
    EXPECT_TRUE(markerRuleLineMarks({1.2, 0}, QPointF(100, 50)).empty());
}

namespace {

// The placed flags' rectangles, none when a flag was left out.
QList<QRectF> placedFrames(const QList<std::optional<plot::AnnotationMark>> &flags) {
    QList<QRectF> frames;
    for (const auto &flag : flags)
        if (flag) frames << plot::annotationFrame(*flag);
    return frames;
}

bool anyOverlap(const QList<QRectF> &frames) {
    // Each pair is compared once, since j starts after i. The first intersection found ends the
    // search.
    for (qsizetype i = 0; i < frames.size(); ++i)
        for (qsizetype j = i + 1; j < frames.size(); ++j)
            if (frames[i].intersects(frames[j])) return true;
    return false;
}

} // namespace

// The second argument is the plot's top, y = 100. With the flags at y = 300, that leaves 200
// points for stacked rows. Markers 5 points apart would collide on one row.
TEST(ArrangeMarkerFlags, FlagsCloseTogetherStackWithRoomAbove) {
    // Three markers five points apart on a chart whose plot reaches 200 points above the flags.
    const QList<plot::AnnotationMark> flags{
        markerFlagMark(QStringLiteral("Eyes closed"), QPointF(100, 300)),
        markerFlagMark(QStringLiteral("Paced breathing"), QPointF(105, 300)),
        markerFlagMark(QStringLiteral("Standing"), QPointF(110, 300))};
    // All three flags must still be placed, so the assertion below stops the test if any came back
    // empty.
    const auto placed = arrangeMarkerFlags(flags, 100);
    ASSERT_EQ(placed.size(), 3);
    for (const auto &flag : placed)
        ASSERT_TRUE(flag.has_value());
    EXPECT_FALSE(anyOverlap(placedFrames(placed)));
    // The leftmost keeps its place; the others go up, each by whole rows, keeping their texts.
    EXPECT_EQ(placed[0]->offset, QPointF());
    EXPECT_LT(placed[1]->offset.y(), 0);
    EXPECT_LT(placed[2]->offset.y(), placed[1]->offset.y());
    // Two runs on the first line is the full form of a flag. In the next test a flag with no room
    // may come back with one run.
    EXPECT_EQ(placed[2]->box.lines[0].runs.size(), 2);
    // Flags far apart stay on their row.
    const auto apart = arrangeMarkerFlags({markerFlagMark(QStringLiteral("A"), QPointF(100, 300)),
                                           markerFlagMark(QStringLiteral("B"), QPointF(300, 300))},
                                          100);
    // Flags 200 points apart do not collide, so the second keeps a zero offset.
    EXPECT_EQ(apart[1]->offset, QPointF());
}

TEST(ArrangeMarkerFlags, WithoutRoomAboveFlagsShortenOrGoButNeverCover) {
    // The plot's top just above the flags: no second row.
    const QList<plot::AnnotationMark> flags{
        markerFlagMark(QStringLiteral("Eyes closed"), QPointF(100, 300)),
        markerFlagMark(QStringLiteral("Paced breathing"), QPointF(104, 300)),
        markerFlagMark(QStringLiteral("Standing"), QPointF(160, 300))};
    // The plot's top at y = 292 is 8 points above the flags, too little for a second row. A flag
    // that would collide must then shorten to one run or be left out, never overlap another.
    const auto placed = arrangeMarkerFlags(flags, 292);
    EXPECT_FALSE(anyOverlap(placedFrames(placed)));
    ASSERT_TRUE(placed[0]);
    EXPECT_EQ(placed[0]->box.lines[0].runs.size(), 2);
    // The second has no room with its text next to the first.
    EXPECT_TRUE(!placed[1] || placed[1]->box.lines[0].runs.size() == 1);
}
