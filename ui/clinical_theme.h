// The colours of the clinical views and the report: the four frequency bands (the user's choice,
// kept in the preferences as "#RRGGBB" texts), the cutoff lines between them, and the three fixed
// colours of a normative status.
#pragma once

#include "model/frequency_band_cutoffs.h"
#include "model/normative_evaluation.h"

#include <QColor>
#include <QStringView>

namespace rythmora {

class PreferencesStore;

namespace ClinicalTheme {

namespace Spectral {

QColor defaultVlf(); // sRGB 0.45, 0.55, 0.65: "#738CA6"
QColor defaultLf();  // orange, "#FF9500"
QColor defaultHf();  // mint, "#00C7BE"
QColor defaultVhf(); // purple, "#AF52DE"

// The four band colours of the moment.
struct BandColors {
    QColor vlf;
    QColor lf;
    QColor hf;
    QColor vhf;
    bool operator==(const BandColors &) const = default;
};

BandColors defaultBandColors();
// The colours of four stored texts; a text that does not read as a colour gives that band's default.
BandColors bandColorsFromTexts(QStringView vlf, QStringView lf, QStringView hf, QStringView vhf);
// The store's current choice, read at this call and never kept, so a colour changed in the
// preferences shows at the next redraw.
BandColors currentBandColors(const PreferencesStore &store);

// "VLF", "LF", "HF" and "VHF" in any case (upper-cased without regard to the locale, not
// trimmed) give the band's colour; any other name the secondary foreground colour.
QColor color(QStringView bandName, const BandColors &colors);

// A cutoff line takes the colour of the band just below it.
QColor cutoffColor(BandCutoffBoundary boundary, const BandColors &colors);

} // namespace Spectral

namespace Normative {

QColor belowNormal(); // blue
QColor normal();      // green
QColor aboveNormal(); // orange

QColor color(NormativeStatus status);

} // namespace Normative

} // namespace ClinicalTheme

} // namespace rythmora
