/*
 * Gives the colours of the clinical views. Three of the four band defaults come from system
 * colours; VLF's is a fixed sRGB colour built once. Stored band texts are read one by one, each
 * falling back to its own band's default. Lookups by band name or cutoff boundary pick from a
 * BandColors value, and unmatched cases fall back to the secondary foreground or the normal
 * colour. The normative status colours are fixed system colours.
 */
#include "ui/clinical_theme.h"

#include "model/color_hex.h"
#include "ui/system_colors.h"

namespace rythmora::ClinicalTheme {

namespace Spectral {

QColor defaultVlf() {
    // The static is built on the first call and returned by every later call.
    static const QColor color = QColor::fromRgbF(0.45f, 0.55f, 0.65f);
    return color;
}

QColor defaultLf() { return systemColor(SystemColor::orange); }

QColor defaultHf() { return systemColor(SystemColor::mint); }

QColor defaultVhf() { return systemColor(SystemColor::purple); }

BandColors defaultBandColors() { return {defaultVlf(), defaultLf(), defaultHf(), defaultVhf()}; }

// Each text is parsed on its own: one unreadable text gives only that band its default, and the
// other three keep theirs.
BandColors bandColorsFromTexts(QStringView vlf, QStringView lf, QStringView hf, QStringView vhf) {
    return {colorFromHex(vlf, defaultVlf()), colorFromHex(lf, defaultLf()), colorFromHex(hf, defaultHf()),
            colorFromHex(vhf, defaultVhf())};
}

QColor color(QStringView bandName, const BandColors &colors) {
    // Compared after upper-casing, so "lf" and "Lf" both match "LF". Surrounding spaces are not
    // removed, so " LF" falls to the default.
    const QString name = bandName.toString().toUpper();
    if (name == u"VLF") return colors.vlf;
    if (name == u"LF") return colors.lf;
    if (name == u"HF") return colors.hf;
    if (name == u"VHF") return colors.vhf;
    return secondaryForeground();
}

// Each boundary takes the colour of the lower band: vlfLf gives VLF's colour. The line after the
// switch is reached only for a value outside the three named ones.
QColor cutoffColor(BandCutoffBoundary boundary, const BandColors &colors) {
    switch (boundary) {
    case BandCutoffBoundary::vlfLf:
        return colors.vlf;
    case BandCutoffBoundary::lfHf:
        return colors.lf;
    case BandCutoffBoundary::hfVhf:
        return colors.hf;
    }
    return secondaryForeground();
}

} // namespace Spectral

namespace Normative {

QColor belowNormal() { return systemColor(SystemColor::blue); }

QColor normal() { return systemColor(SystemColor::green); }

QColor aboveNormal() { return systemColor(SystemColor::orange); }

QColor color(NormativeStatus status) {
    switch (status) {
    case NormativeStatus::belowNormal:
        return belowNormal();
    case NormativeStatus::normal:
        return normal();
    case NormativeStatus::aboveNormal:
        return aboveNormal();
    }
    // Reached only for a status value outside the three named cases.
    return normal();
}

} // namespace Normative

} // namespace rythmora::ClinicalTheme
