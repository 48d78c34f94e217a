/*
 * Converts colours to and from six-digit hexadecimal text. Each component is clamped into 0–255 on
 * the way out, and any text that is not exactly six hexadecimal digits is rejected on the way in.
 */
#include "model/color_hex.h"

#include "model/numeric.h"

#include <algorithm>

namespace rythmora {

namespace {

int hexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Extended-range sRGB can leave 0–1; clamping keeps the text at two digits a component.
int component(float unit) {
    return static_cast<int>(std::clamp<int64_t>(roundedInt(double(unit) * 255.0), 0, 255));
}

} // namespace

std::optional<QString> colorToHex(const QColor &color) {
    if (!color.isValid()) return std::nullopt;
    // Extended-range colours keep their components as they are, so clamping happens in component;
    // other specs are converted to RGB first.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (!rgb.isValid()) return std::nullopt;
    // Starts as seven '#' characters; the loop overwrites positions 1 to 6 with two digits per
    // component, 200 becoming "C8".
    QString text(7, u'#');
    const char *digits = "0123456789ABCDEF";
    const int values[3] = {component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF())};
    for (int i = 0; i < 3; ++i) {
        text[1 + 2 * i] = QLatin1Char(digits[values[i] >> 4]);
        text[2 + 2 * i] = QLatin1Char(digits[values[i] & 0xF]);
    }
    return text;
}

QColor colorFromHex(QStringView text, const QColor &fallback) {
    QStringView digits = text.trimmed();
    if (digits.startsWith(u'#')) digits = digits.sliced(1);
    if (digits.size() != 6) return fallback;
    uint32_t value = 0;
    for (QChar ch : digits) {
        const int d = hexDigit(ch);
        if (d < 0) return fallback;
        // Six digits fill 24 bits: "1a2B3c" gives 0x1A2B3C, read as red 26, green 43, blue 60.
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return QColor::fromRgb(static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                           static_cast<int>(value & 0xFF));
}

} // namespace rythmora
