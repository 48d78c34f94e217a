/*
 * Checks colorToHex and colorFromHex. Writing converts any colour to sRGB, rounds and clamps each
 * component to two upper-case hex digits and drops alpha, giving nullopt for an invalid colour.
 * Reading accepts exactly six hex digits, with an optional '#' and surrounding whitespace, and
 * otherwise returns the caller's fallback.
 */
#include "model/color_hex.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

TEST(ColorHex, ToHexRoundsHalvesAwayFromZeroAndDropsAlpha) {
    // 0.45 × 255 = 114.75 → 115 (73), 0.55 × 255 = 140.25 → 140 (8C), 0.65 × 255 = 165.75 → 166 (A6).
    EXPECT_EQ(colorToHex(QColor::fromRgbF(0.45f, 0.55f, 0.65f)), QString("#738CA6"));
    EXPECT_EQ(colorToHex(QColor::fromRgbF(1, 0, 0)), QString("#FF0000"));
    EXPECT_EQ(colorToHex(QColor(Qt::black)), QString("#000000"));
    EXPECT_EQ(colorToHex(QColor::fromRgbF(1, 1, 1, 0.5f)), QString("#FFFFFF"));
    // Other colour models are converted to sRGB first: pure HSV blue, CMYK cyan.
    EXPECT_EQ(colorToHex(QColor::fromHsv(240, 255, 255)), QString("#0000FF"));
    EXPECT_EQ(colorToHex(QColor::fromCmyk(255, 0, 0, 0)), QString("#00FFFF"));
    // Extended range is clamped to two digits a component.
    EXPECT_EQ(colorToHex(QColor::fromRgbF(1.5f, -0.25f, 0.5f).toExtendedRgb()), QString("#FF0080"));
    // An invalid QColor has no hex form.
    EXPECT_EQ(colorToHex(QColor()), std::nullopt);
}

TEST(ColorHex, FromHexAcceptsOnlySixDigits) {
    const QColor fallback(1, 2, 3);
    const QColor expected(0x73, 0x8C, 0xA6);
    for (const char *text : {"#738CA6", "738CA6", "#738ca6", " \n#738CA6\t\r\n"}) {
        const QColor c = colorFromHex(QString(text), fallback);
        EXPECT_EQ(c, expected) << text;
        EXPECT_EQ(c.alpha(), 255);
    }
    // Unicode spaces such as the em space and the no-break space are trimmed too.
    EXPECT_EQ(colorFromHex(QString::fromUtf8("\u2003#738CA6\u00A0"), fallback), expected);
    // A doubled '#', five or eight digits, non-hex letters, signs, inner spaces and a 0x prefix
    // all give the fallback.
    for (const char *text :
         {"##738CA6", "#738CA", "#738CA6FF", "#GG0000", "", "#", "+738CA", "-00000", "#73 8CA6", "0x738C"})
        EXPECT_EQ(colorFromHex(QString(text), fallback), fallback) << text;
    EXPECT_EQ(colorFromHex(QString::fromUtf8("#７３8CA6"), fallback), fallback); // full-width digits
}

TEST(ColorHex, EverySixDigitTextRoundTrips) {
    const QColor fallback(1, 2, 3);
    const char *digits = "0123456789abcdefABCDEF";
    // Every value of each component, with the other two varied.
    for (int v = 0; v < 256; ++v) {
        // Red runs from 0 to 255, green steps by 7 modulo 256 and blue runs down, so every
        // component value appears and the written digits mix cases.
        const int r = v, g = (v * 7) & 0xFF, b = 255 - v;
        const QString text = QString::asprintf("#%02x%02X%02x", r, g, b);
        EXPECT_EQ(colorToHex(colorFromHex(text, fallback)), text.toUpper()) << text.toStdString();
    }
    // Each of the 22 digit characters, repeated six times without a '#', must come back with a '#'
    // and in upper case.
    for (int i = 0; i < 22; ++i) {
        const QString text = QString(6, QLatin1Char(digits[i]));
        EXPECT_EQ(colorToHex(colorFromHex(text, fallback)), "#" + text.toUpper());
    }
}

} // namespace
