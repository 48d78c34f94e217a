/*
 * Tests the vector symbol set through hasSymbol, symbolNames, symbolIcon, symbolSize and
 * paintSymbol. Icons are rendered to ARGB32 images, mostly at 48×48, and checked by counting or
 * sampling pixel alpha. The checks cover each used name drawing something, tinting and fading,
 * holes in filled shapes, battery fill order, untinted icons following the palette, and PDF output
 * holding no bitmap. symbolNames must have exactly as many entries as kUsedNames, so a drawing
 * added without a user fails.
 */
#include "ui/symbols.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <vector>

namespace rythmora {
namespace {

// Every symbol the views name.
const QStringList kUsedNames{
    "antenna.radiowaves.left.and.right.slash",
    "arrow.clockwise",
    "arrow.counterclockwise",
    "arrow.up.arrow.down",
    "arrowtriangle.up.fill",
    "battery.0",
    "battery.25",
    "battery.50",
    "battery.100",
    "chart.bar.xaxis",
    "checkmark",
    "checkmark.circle.fill",
    "circle.dashed",
    "clock",
    "doc.badge.plus",
    "doc.text",
    "exclamationmark.triangle.fill",
    "flag.fill",
    "folder",
    "gearshape",
    "heart.slash",
    "heart.text.square",
    "infinity",
    "info.circle",
    "link",
    "minus.circle",
    "paintpalette",
    "pencil",
    "pencil.tip.crop.circle.badge.plus",
    "person.text.rectangle",
    "questionmark.circle",
    "record.circle",
    "rectangle.dashed",
    "sidebar.leading",
    "sidebar.trailing",
    "slider.horizontal.3",
    "square.and.arrow.up",
    "star",
    "star.fill",
    "stop.circle.fill",
    "trash",
    "waveform.badge.magnifyingglass",
    "waveform.path.ecg",
    "wind",
    "wrench.and.screwdriver",
    "xmark",
    "xmark.circle.fill",
};

// Converting to ARGB32 lets qAlpha and the colour checks read the pixels in one known format,
// whatever format the pixmap had.
QImage rendered(const QIcon &icon, QSize size = QSize(48, 48), QIcon::Mode mode = QIcon::Normal) {
    return icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels with any alpha, antialiased edges included.
int inkedPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Returns the alpha of the most opaque pixel, which measures how far a tint or an icon mode fades
// the strongest ink.
int maxAlpha(const QImage &image) {
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    return alpha;
}

// The bounds on the inked pixels are more than 48 × 48 / 20 = 115 and fewer than 48 × 48 × 9 / 10
// = 2073, out of 2304.
TEST(Symbols, EveryUsedNameHasADrawingThatDrawsSomething) {
    for (const QString &name : kUsedNames) {
        ASSERT_TRUE(hasSymbol(name)) << qPrintable(name);
        const QImage image = rendered(symbolIcon(name, Qt::black));
        const int inked = inkedPixels(image);
        // Visible, but not a filled block: a drawing that failed to parse draws nothing.
        EXPECT_GT(inked, 48 * 48 / 20) << qPrintable(name);
        EXPECT_LT(inked, 48 * 48 * 9 / 10) << qPrintable(name);
    }
    EXPECT_EQ(symbolNames().size(), kUsedNames.size()) << "a drawing nobody uses";
}

// Unknown names and path-like names give null icons and an empty size, and paintSymbol draws
// nothing for them.
TEST(Symbols, UnknownNamesGiveNothing) {
    EXPECT_FALSE(hasSymbol(QStringLiteral("heart.fill")));
    EXPECT_TRUE(symbolIcon(QStringLiteral("heart.fill")).isNull());
    EXPECT_TRUE(symbolIcon(QStringLiteral("../symbols/flag.fill")).isNull());
    EXPECT_TRUE(symbolSize(QStringLiteral("nothing"), 16).isEmpty());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, QStringLiteral("nothing"), QRectF(0, 0, 16, 16), Qt::red);
    painter.end();
    EXPECT_EQ(inkedPixels(image), 0);
}

// Only fully opaque pixels are compared with the tint, because antialiased edge pixels are partly
// transparent.
TEST(Symbols, TintColoursEveryPixel) {
    const QColor red(0xFF, 0x3B, 0x30);
    const QImage image = rendered(symbolIcon(QStringLiteral("record.circle"), red));
    bool sawOpaque = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 0) continue;
            if (pixel.alpha() == 255) {
                sawOpaque = true;
                EXPECT_EQ(pixel.rgb(), red.rgb()) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(sawOpaque);
    // The centre of the record mark is the inner disc.
    EXPECT_EQ(QColor::fromRgba(image.pixel(24, 24)).rgb(), red.rgb());
}

// The tint's alpha scales the strongest ink: alpha 128 gives about 128. Disabled mode gives about
// 85, a third of full.
TEST(Symbols, TranslucentTintAndDisabledModeFade) {
    const QImage full = rendered(symbolIcon(QStringLiteral("star.fill"), QColor(0, 0, 0)));
    const QImage half = rendered(symbolIcon(QStringLiteral("star.fill"), QColor(0, 0, 0, 128)));
    const QImage disabled =
        rendered(symbolIcon(QStringLiteral("star.fill"), QColor(0, 0, 0)), {48, 48}, QIcon::Disabled);
    EXPECT_EQ(maxAlpha(full), 255);
    EXPECT_NEAR(maxAlpha(half), 128, 2);
    EXPECT_NEAR(maxAlpha(disabled), 85, 2);
}

// Fill symbols are cut out, not painted in a second colour, so they read on any background.
TEST(Symbols, FilledSymbolsHaveHoles) {
    struct Case {
        const char *name;
        QPoint hole;  // in a 48 × 48 rendering
        QPoint solid; //
    };
    const std::vector<Case> cases{
        {"xmark.circle.fill", {29, 29}, {4, 24}},              // on an arm of the cross / the disc
        {"checkmark.circle.fill", {21, 31}, {24, 4}},          // the check's corner / the disc
        {"stop.circle.fill", {24, 24}, {6, 24}},               // the square / the disc
        {"exclamationmark.triangle.fill", {24, 22}, {12, 38}}, // the bar / the triangle
    };
    // Each hole pixel must be fully transparent and each solid pixel fully opaque, at coordinates
    // in a 48×48 rendering.
    for (const auto &c : cases) {
        const QImage image = rendered(symbolIcon(QString::fromLatin1(c.name), Qt::black));
        EXPECT_EQ(qAlpha(image.pixel(c.hole)), 0) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(c.solid)), 255) << c.name;
    }
}

// The batteries are rendered at 60×32, near the 30:16 shape that symbolSize reports, and each
// fuller level must ink more pixels than the one before. symbolSize keeps the asked height:
// battery.50 at 16 is 30×16, and flag.fill at 13 is square.
TEST(Symbols, BatteryLevelsFillInOrder) {
    int previous = -1;
    for (const char *name : {"battery.0", "battery.25", "battery.50", "battery.100"}) {
        const int inked = inkedPixels(rendered(symbolIcon(QString::fromLatin1(name), Qt::black), {60, 32}));
        EXPECT_GT(inked, previous) << name;
        previous = inked;
    }
    EXPECT_EQ(symbolSize(QStringLiteral("battery.50"), 16), QSizeF(30, 16));
    EXPECT_EQ(symbolSize(QStringLiteral("flag.fill"), 13), QSizeF(13, 13));
}

// The untinted icon is created once, yet its centre pixel follows WindowText after each palette
// change. The saved palette is restored at the end.
TEST(Symbols, PlainIconFollowsThePalette) {
    const QPalette saved = QApplication::palette();
    QPalette green = saved;
    green.setColor(QPalette::WindowText, QColor(0, 160, 0));
    QApplication::setPalette(green);
    const QIcon icon = symbolIcon(QStringLiteral("record.circle"));
    EXPECT_EQ(QColor::fromRgba(rendered(icon).pixel(24, 24)).rgb(), QColor(0, 160, 0).rgb());
    QPalette blue = saved;
    blue.setColor(QPalette::WindowText, QColor(0, 0, 200));
    QApplication::setPalette(blue);
    EXPECT_EQ(QColor::fromRgba(rendered(icon).pixel(24, 24)).rgb(), QColor(0, 0, 200).rgb());
    QApplication::setPalette(saved);
}

// The report draws symbols as vectors: no bitmap ends up in the PDF.
TEST(Symbols, PdfOutputIsVector) {
    // The inner scope ends the painter and the writer before the buffer is read. An embedded
    // bitmap would appear as "/Subtype /Image", and the size check shows that drawing output was
    // written at all.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter(&writer);
        paintSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"), QRectF(20, 20, 7, 7),
                    QColor(0x8E, 0x8E, 0x93));
        paintSymbol(painter, QStringLiteral("flag.fill"), QRectF(40, 20, 8, 8), Qt::red);
    }
    const QByteArray pdf = buffer.data();
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_GT(pdf.size(), 600);
}

} // namespace
} // namespace rythmora
