// The decimation fed one point at a time gives what decimatePolyline gives for the whole polyline.
#include "charts/column_decimator.h"
#include "charts/plot_decimation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

using namespace rythmora::plot;

namespace {

// Points are columnsPerPoint apart in x, starting at 5, with random y between 10 and 190. The
// fixed seed makes each case the same on every run.
QPolygonF zigzag(int n, double columnsPerPoint, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> y(10, 190);
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points.push_back(QPointF(5 + i * columnsPerPoint, y(random)));
    return points;
}

} // namespace

// The cases cover no points, fewer than a column's worth, many per column (0.07 apart), several
// columns apart (3.5), equal y values inside one column, and NaN or infinite coordinates.
TEST(ColumnDecimator, GivesWhatDecimatePolylineGives) {
    const struct {
        const char *name;
        QPolygonF points;
    } cases[] = {
        {"empty", {}},
        {"four points", zigzag(4, 0.1, 1)},
        {"dense", zigzag(5000, 0.07, 2)},
        {"sparse", zigzag(300, 3.5, 3)},
        {"ties in a column", QPolygonF({{1.1, 5}, {1.2, 5}, {1.3, 7}, {1.4, 7}, {1.5, 5}, {2.5, 1}})},
        {"non-finite", QPolygonF({{1.1, 5}, {NAN, 5}, {1.3, NAN}, {INFINITY, 7}, {1.5, 5}, {2.5, 1}})},
    };
    for (const auto &c : cases) {
        ColumnDecimator streamed;
        for (const QPointF &p : c.points)
            streamed.push(p);
        // The whole polyline goes through decimatePolyline with 1.0 as its second argument. finish
        // returns what the streamed decimator gathered one point at a time.
        const QPolygonF expected = decimatePolyline(c.points, 1.0);
        const QPolygonF got = streamed.finish();
        // Sizes are asserted first, so the index loop below never reads past either polygon.
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            // NaN never equals itself; compare the bits.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i].x()), std::bit_cast<std::uint64_t>(expected[i].x()))
                << c.name << " " << i;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got[i].y()), std::bit_cast<std::uint64_t>(expected[i].y()))
                << c.name << " " << i;
        }
    }
}
