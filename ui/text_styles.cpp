/*
 * Builds every font on the bundled DejaVu faces. The faces are registered once, and only after the
 * application object exists. textStyleMetrics maps each style to a pixel size and weight, and
 * makeFont turns a family, size and weight into a QFont with a fallback style hint and
 * vertical-only hinting. registerApplicationFonts also makes the body style the application's
 * font.
 */
#include "ui/text_styles.h"

#include "model/numeric.h"
#include "ui/ui_log.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>

namespace rythmora {

namespace {

const QString kSansFamily = QStringLiteral("DejaVu Sans");
const QString kMonoFamily = QStringLiteral("DejaVu Sans Mono");

// Registration needs the application object; until it exists the faces are looked up by name.
bool ensureFacesRegistered() {
    static bool attempted = false;
    static bool registered = false;
    // A call made before the application exists returns false without setting attempted, so a
    // later call still tries. After that, the first result is returned every time.
    if (attempted || !QGuiApplication::instance()) return registered;
    attempted = true;
    // registered starts true and any face that fails turns it false, while the faces that
    // succeeded stay registered.
    registered = true;
    const QStringList faces{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf"),
                            QStringLiteral("DejaVuSansMono.ttf"), QStringLiteral("DejaVuSansMono-Bold.ttf")};
    for (const QString &face : faces) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/rythmora/fonts/") + face) < 0) {
            qCWarning(uiLog).noquote() << "[TextStyles] cannot register the bundled" << face;
            registered = false;
        }
    }
    return registered;
}

QFont makeFont(const QString &family, int pixelSize, QFont::Weight weight) {
    ensureFacesRegistered();
    QFont font(family);
    // A size of zero or below becomes 1 pixel.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(weight);
    // The style hint picks the fallback kind of face if the named family is not available.
    font.setStyleHint(family == kMonoFamily ? QFont::Monospace : QFont::SansSerif);
    // Unhinted advances: text measured on screen takes the same width on the PDF page.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

} // namespace

TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
    case TextStyle::title:
        return {17, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::Bold};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::subheadline:
        return {11, QFont::Normal};
    case TextStyle::footnote:
        return {10, QFont::Normal};
    case TextStyle::caption:
        return {10, QFont::Normal};
    case TextStyle::caption2:
        return {9, QFont::Normal};
    }
    // A value that matches no case gets the body metrics.
    return {13, QFont::Normal};
}

QFont textFont(TextStyle style, std::optional<QFont::Weight> weight) {
    const TextStyleMetrics metrics = textStyleMetrics(style);
    // An explicit weight replaces only the style's weight: caption with Bold gives 10 px bold.
    return makeFont(kSansFamily, metrics.pixelSize, weight.value_or(metrics.weight));
}

QFont systemFont(double size, QFont::Weight weight, FontDesign design) {
    // The size goes through clampedInt with 1, and makeFont again raises anything below 1 to 1.
    return makeFont(design == FontDesign::monospaced ? kMonoFamily : kSansFamily, clampedInt(size, 1),
                    weight);
}

bool registerApplicationFonts() {
    const bool registered = ensureFacesRegistered();
    // The font is set only when the application exists; the registration result is returned either
    // way.
    if (QGuiApplication::instance()) QGuiApplication::setFont(textFont(TextStyle::body));
    return registered;
}

QString applicationFontFamily() { return kSansFamily; }

QString applicationMonospacedFontFamily() { return kMonoFamily; }

} // namespace rythmora
