// Painting only part of a device, as a widget's partial repaint does.
#include "charts/plot_marks.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

using namespace rythmora;
using namespace rythmora::plot;

namespace {

Marks boxes() {
    AnnotationMark badge;
    badge.role = QStringLiteral("badge");
    badge.anchor = QPointF(150.3, 200.6);
    badge.box.lines = {
        AnnotationLine{.runs = {AnnotationRun::makeText(QStringLiteral("0.25 Hz"), QFont(), Qt::black)}}};
    badge.box.padding = QMarginsF(10, 4, 10, 4);
    badge.box.fills = {QColor(255, 255, 255, 230)};
    badge.box.border = StrokeStyle(QColor(0, 90, 200), 1.5);
    return {RectMark{QStringLiteral("card"), QRectF(40.5, 30.25, 200, 80), QColor(250, 250, 250, 240),
                     StrokeStyle(QColor(200, 0, 0, 204), 1), 6},
            RectMark{QStringLiteral("thick"), QRectF(300, 40, 140, 90), QColor(0, 0, 0, 0),
                     StrokeStyle(QColor(20, 140, 60), 3), 12},
            badge};
}

// The marks on a white device of 460 × 240 points at the given pixel ratio; with a region (in device
// pixels), only there, the rest of the device left green.
QImage painted(double dpr, const std::optional<QRegion> &region) {
    QImage image(QSize(460, 240) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::green);
    if (region) image.paintEngine()->setSystemClip(*region);
    {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, 460, 240), Qt::white);
        paintMarks(painter, boxes(), {});
    }
    if (region) image.paintEngine()->setSystemClip(QRegion());
    return image;
}

} // namespace

// What a repaint draws within its region is what a whole paint draws there, box borders included:
// deep inside a box, across its edge, on a rounded corner, just within its border's ring, over two
// boxes at once and away from all of them.
TEST(PaintMarksPaintedRegion, APartialRepaintDrawsWhatAWholePaintDrawsThere) {
    const struct {
        const char *where;
        QRegion region; // in points
    } cases[] = {
        {"deep inside the card", QRegion(80, 50, 40, 30)},
        {"across the card's left edge", QRegion(30, 60, 20, 10)},
        {"on the card's rounded corner", QRegion(232, 28, 10, 10)},
        {"just within the card's corner", QRegion(45, 33, 3, 3)},
        {"inside the thick border's corner", QRegion(304, 44, 6, 6)},
        {"inside the badge", QRegion(140, 196, 10, 6)},
        {"two boxes at once", QRegion(330, 70, 40, 20) + QRegion(30, 100, 30, 20)},
        {"away from every box", QRegion(250, 150, 30, 30)},
    };
    for (double dpr : {1.0, 2.0}) {
        const QImage whole = painted(dpr, std::nullopt);
        for (const auto &[where, points] : cases) {
            SCOPED_TRACE(testing::Message() << where << " at " << dpr << "×");
            QRegion region;
            for (const QRect &rect : points)
                region += QRect(rect.topLeft() * dpr, rect.size() * dpr);
            const QImage partial = painted(dpr, region);
            int differing = 0, untouched = 0, inside = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    if (region.contains(QPoint(x, y))) {
                        ++inside;
                        differing += partial.pixel(x, y) != whole.pixel(x, y);
                    } else {
                        untouched += partial.pixel(x, y) == QColor(Qt::green).rgb();
                    }
                }
            EXPECT_EQ(differing, 0);
            // The region held: nothing was painted beyond it.
            EXPECT_EQ(untouched, whole.width() * whole.height() - inside);
        }
    }
}
