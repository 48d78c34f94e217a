// The fast painting of long series: the streamed decimation gives what decimatePolyline gives,
// the rasteriser covers exactly the stroke's pixels, and the fast painting looks like the ordinary
// one wherever it is used.
#include "charts/column_decimator.h"
#include "charts/plot_decimation.h"
#include "charts/plot_raster.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace rythmora::plot;

namespace {

QPolygonF zigzag(int n, double columnsPerPoint, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> y(10, 190);
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points.push_back(QPointF(5 + i * columnsPerPoint, y(random)));
    return points;
}

double alphaAt(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) / 255.0; }

// Mean difference of the alpha channels, 0 to 1.
double meanDifference(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
    return sum / (255.0 * a.width() * a.height());
}

} // namespace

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
        const QPolygonF expected = decimatePolyline(c.points, 1.0);
        const QPolygonF got = streamed.finish();
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            // NaN never equals itself; compare the bits.
            EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof(QPointF)), 0) << c.name << " " << i;
        }
    }
}

TEST(RasterizeLine, CoversTheStrokesPixels) {
    const QColor color(0, 0, 255);
    // Horizontal, 2 wide, centred on y = 10.5: rows 9 and 11 half covered, row 10 fully.
    const LineMark horizontal{"h", {QPolygonF({{2, 10.5}, {20, 10.5}})}, {color, 2}};
    const QImage h = rasterizeLine(horizontal, QTransform(), QRect(0, 0, 30, 20));
    EXPECT_NEAR(alphaAt(h, 10, 10), 1.0, 0.01);
    EXPECT_NEAR(alphaAt(h, 10, 9), 0.5, 0.01);
    EXPECT_NEAR(alphaAt(h, 10, 11), 0.5, 0.01);
    EXPECT_EQ(alphaAt(h, 10, 8), 0);
    EXPECT_EQ(alphaAt(h, 10, 12), 0);
    EXPECT_EQ(alphaAt(h, 1, 10), 0); // flat ends
    EXPECT_EQ(alphaAt(h, 20, 10), 0);
    EXPECT_EQ(qBlue(h.pixel(10, 10)), 255);

    // Vertical, 1 wide, centred on x = 5.25: three quarters of column 5, a quarter of column 4.
    const LineMark vertical{"v", {QPolygonF({{5.25, 2}, {5.25, 18}})}, {color, 1}};
    const QImage v = rasterizeLine(vertical, QTransform(), QRect(0, 0, 30, 20));
    EXPECT_NEAR(alphaAt(v, 5, 10), 0.75, 0.01);
    EXPECT_NEAR(alphaAt(v, 4, 10), 0.25, 0.01);
    EXPECT_EQ(alphaAt(v, 6, 10), 0);

    // A segment drawn twice, or two overlapping ones, covers its pixels once: a translucent
    // series must not darken where it crosses itself.
    QColor translucent = color;
    translucent.setAlphaF(0.5);
    const LineMark twice{"t", {QPolygonF({{2, 10.5}, {20, 10.5}, {2, 10.5}})}, {translucent, 2}};
    EXPECT_NEAR(alphaAt(rasterizeLine(twice, QTransform(), QRect(0, 0, 30, 20)), 10, 10), 0.5, 0.01);

    // The transform scales positions and widths; the area's origin shifts them.
    const QImage scaled = rasterizeLine(horizontal, QTransform::fromScale(2, 2), QRect(10, 0, 50, 40));
    EXPECT_NEAR(alphaAt(scaled, 20 - 10, 20), 1.0, 0.01); // y 10.5 → 21, rows 19…22 covered
    EXPECT_NEAR(alphaAt(scaled, 20 - 10, 19), 1.0, 0.01);
    EXPECT_EQ(alphaAt(scaled, 20 - 10, 23), 0);
}

QPolygonF wave(int n, double spacing) {
    QPolygonF points;
    for (int i = 0; i < n; ++i)
        points.push_back(QPointF(5 + i * spacing, 100 + 60 * std::sin(i * 0.07) + 20 * std::sin(i * 0.9)));
    return points;
}

// Where QPainter's stroke is a plain band (a series that does not fold back on itself), the fast
// painting gives the same picture, at any pixel ratio.
TEST(PaintMarksFast, LooksLikeTheOrdinaryPainting) {
    const QColor blue(0, 122, 255, 217);
    const Marks marks{
        ClipMark{QRectF(0, 0, 390, 200)},
        LineMark{"series", {wave(160, 2.4)}, {blue, 1.5}},
        ClipMark{std::nullopt},
        RuleMark{"grid", QLineF(0, 50, 400, 50), {QColor(128, 128, 128), 0.5}},
        RectMark{"band", QRectF(40, 20, 100, 100), QColor(0, 0, 255, 30), std::nullopt, 0},
    };
    for (const double dpr : {1.0, 2.0}) {
        QImage ordinary(QSize(400, 200) * dpr, QImage::Format_ARGB32_Premultiplied);
        ordinary.setDevicePixelRatio(dpr);
        QImage fast = ordinary;
        ordinary.fill(Qt::transparent);
        fast.fill(Qt::transparent);
        {
            QPainter painter(&ordinary);
            paintMarks(painter, marks);
        }
        {
            QPainter painter(&fast);
            ASSERT_TRUE(canRasterizeLines(painter));
            paintMarksFast(painter, marks);
        }
        EXPECT_LT(meanDifference(ordinary, fast), 0.01) << dpr;
    }
}

// A day of beats decimated to the columns: every column is covered from its lowest to its highest
// point, and nothing is drawn past the clip.
TEST(PaintMarksFast, DenseSeriesCoverTheirColumnsAndStayClipped) {
    const QColor blue(0, 122, 255);
    const QPolygonF dense = decimatePolyline(zigzag(40000, 0.01, 7), 1.0);
    const Marks marks{ClipMark{QRectF(0, 0, 300, 200)}, LineMark{"dense", {dense}, {blue, 1.5}}};
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintMarksFast(painter, marks);
    }
    for (int column = 6; column < 300; ++column) {
        double lo = 1e9, hi = -1e9;
        for (const QPointF &p : dense)
            if (static_cast<int>(std::floor(p.x())) == column) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
        if (lo > hi) continue;
        for (int y = static_cast<int>(std::ceil(lo)); y < static_cast<int>(std::floor(hi)); ++y)
            ASSERT_GE(alphaAt(image, column, y), 0.5) << column << " " << y;
    }
    for (int x = 300; x < 400; ++x)
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << " " << y;
}

TEST(PaintMarksFast, VectorDevicesKeepTheOrdinaryPainting) {
    QPicture picture;
    QPainter painter(&picture);
    EXPECT_FALSE(canRasterizeLines(painter));
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter rotated(&image);
    rotated.rotate(30);
    EXPECT_FALSE(canRasterizeLines(rotated));
}
