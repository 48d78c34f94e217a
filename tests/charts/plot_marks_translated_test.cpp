// Marks painted through a painter moved by a translation (as a layer of part of a chart is drawn)
// land where they belong, whole: the fast forms must measure the device in the marks' coordinates.
#include "charts/plot_marks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace rythmora::plot;

TEST(PaintMarksTranslated, TranslucentLinesAndStampedPointsAreWhole) {
    // An image standing for the region 100…300 × 200…300 of a chart.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QList<QPointF> centers;
    for (int i = 0; i < 20; ++i)
        centers.push_back({110.5 + i * 8, 280.5});
    const Marks marks{
        // A vertical translucent line from y 210 to 290, drawn through a layer.
        LineMark{"line", {QPolygonF({{150, 210}, {150.3, 250}, {150, 290}})}, {QColor(0, 0, 255, 128), 3}},
        PointMark{"points", centers, 30, Qt::red},
    };
    {
        QPainter painter(&image);
        painter.translate(-100, -200);
        paintMarks(painter, marks);
    }
    // The whole line, its lower part included, is there.
    for (int y : {15, 50, 85})
        EXPECT_LT(image.pixelColor(50, y).red(), 200) << y;
    // And the dots at the bottom, which lie beyond the untranslated image's height.
    EXPECT_EQ(image.pixelColor(10, 80), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(162, 80), QColor(Qt::red));
}
