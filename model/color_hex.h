// Colours as stored text "#RRGGBB": the band colours in the preferences use this form.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

namespace rythmora {

// "#RRGGBB" in upper case from the colour's sRGB form (alpha dropped); none for a colour that has
// no sRGB form (an invalid QColor).
std::optional<QString> colorToHex(const QColor &color);

// The opaque sRGB colour of six hexadecimal digits, either case, one optional leading "#",
// surrounding white space ignored; any other text gives the fallback.
QColor colorFromHex(QStringView text, const QColor &fallback);

} // namespace rythmora
