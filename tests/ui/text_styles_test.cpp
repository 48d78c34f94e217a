/*
 * Checks the text-style table and the bundled font setup. Each TextStyle must map to a fixed pixel
 * size, a boldness and the DejaVu Sans family. registerApplicationFonts must install both bundled
 * families and set the application font. systemFont must turn odd sizes into at least one pixel. A
 * text measured with one font on a 96-dpi image and on a 72-dpi PDF must come out nearly the same
 * width.
 */
#include "ui/text_styles.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <vector>

namespace rythmora {
namespace {

// One expected row: the pixel size and boldness that textFont must give for a style.
struct StyleCase {
    TextStyle style;
    int pixelSize;
    bool bold;
};

TEST(TextStyles, SizesAndWeights) {
    const std::vector<StyleCase> cases{
        {TextStyle::title, 17, false},       {TextStyle::headline, 13, true},
        {TextStyle::body, 13, false},        {TextStyle::callout, 12, false},
        {TextStyle::subheadline, 11, false}, {TextStyle::footnote, 10, false},
        {TextStyle::caption, 10, false},     {TextStyle::caption2, 9, false},
    };
    // Keeps the table the same length as kAllTextStyles, so a style added without a row fails here
    // instead of going untested.
    ASSERT_EQ(cases.size(), kAllTextStyles.size());
    for (const auto &c : cases) {
        const QFont font = textFont(c.style);
        // The style's integer value goes into the failure message so a mismatch names its row.
        EXPECT_EQ(font.pixelSize(), c.pixelSize) << int(c.style);
        EXPECT_EQ(font.bold(), c.bold) << int(c.style);
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    }
    // The weight argument overrides the style's own weight both ways: caption2, regular in the
    // table, becomes DemiBold, and headline, bold in the table, becomes Normal.
    EXPECT_EQ(textFont(TextStyle::caption2, QFont::DemiBold).weight(), QFont::DemiBold);
    EXPECT_EQ(textFont(TextStyle::headline, QFont::Normal).weight(), QFont::Normal);
}

TEST(TextStyles, BundledFacesAreRegisteredAndUsed) {
    // ASSERT ends the test if registration fails, since every later check reads the registered
    // families.
    ASSERT_TRUE(registerApplicationFonts());
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(applicationFontFamily()));
    EXPECT_TRUE(families.contains(applicationMonospacedFontFamily()));
    EXPECT_EQ(QGuiApplication::font().family(), applicationFontFamily());
    // 13 px is the body style's size in the table above.
    EXPECT_EQ(QGuiApplication::font().pixelSize(), 13);

    EXPECT_EQ(QFontInfo(textFont(TextStyle::body)).family(), QStringLiteral("DejaVu Sans"));
    // QFontInfo reports the face actually resolved, so this proves the monospaced design reaches
    // the bundled mono face and that it is fixed pitch.
    const QFontInfo mono(systemFont(10, QFont::Bold, FontDesign::monospaced));
    EXPECT_EQ(mono.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(mono.fixedPitch());
    EXPECT_TRUE(QFontInfo(textFont(TextStyle::headline)).bold());
}

TEST(TextStyles, SystemFontSizes) {
    EXPECT_EQ(systemFont(7).pixelSize(), 7);
    // 8.4 comes out as 8 pixels.
    EXPECT_EQ(systemFont(8.4).pixelSize(), 8);
    EXPECT_EQ(systemFont(0.2).pixelSize(), 1); // never an invalid font
    // NaN gets the same one-pixel floor as sizes below 1.
    EXPECT_EQ(systemFont(std::numeric_limits<double>::quiet_NaN()).pixelSize(), 1);
    EXPECT_EQ(systemFont(9, QFont::Bold, FontDesign::monospaced).family(),
              QStringLiteral("DejaVu Sans Mono"));
}

// A text measured on a 96-dpi screen takes the same width in units of the 72-dpi PDF page, so
// the report's preview and its PDF break lines in the same places.
TEST(TextStyles, ScreenAndPdfWidthsAgree) {
    // Registers the bundled fonts so both painters below measure the same face.
    registerApplicationFonts();
    const QString sample = QStringLiteral("Breathing influence detected in the LF band 0123456789");
    for (TextStyle style : kAllTextStyles) {
        const QFont font = textFont(style);
        QImage image(10, 10, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        QPainter imagePainter(&image);
        imagePainter.setFont(font);
        // The painter's metrics measure with the image's 96-dpi resolution.
        const qreal screenWidth = imagePainter.fontMetrics().horizontalAdvance(sample);
        imagePainter.end();

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dpi the PDF's device units are points.
        writer.setResolution(72);
        QPainter pdfPainter(&writer);
        pdfPainter.setFont(font);
        // QFontMetricsF on the writer measures in the writer's units with fractional precision.
        const qreal pdfWidth = QFontMetricsF(pdfPainter.font(), &writer).horizontalAdvance(sample);
        pdfPainter.end();
        // The tolerance is 1% of the PDF width plus one unit, e.g. a 300-unit sample may differ by
        // up to 4 units.
        EXPECT_NEAR(screenWidth, pdfWidth, pdfWidth * 0.01 + 1.0) << int(style);
    }
}

} // namespace
} // namespace rythmora
