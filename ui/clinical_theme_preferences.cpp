// The theme's only contact with the preferences store.
#include "preferences/preferences_store.h"
#include "ui/clinical_theme.h"

namespace rythmora::ClinicalTheme::Spectral {

BandColors currentBandColors(const PreferencesStore &store) {
    return {store.spectralVlfColor(), store.spectralLfColor(), store.spectralHfColor(),
            store.spectralVhfColor()};
}

} // namespace rythmora::ClinicalTheme::Spectral
