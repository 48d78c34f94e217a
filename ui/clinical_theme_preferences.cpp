// The theme's only contact with the preferences store.
#include "session/preferences_store.h"
#include "ui/clinical_theme.h"

namespace rythmora::ClinicalTheme::Spectral {

BandColors currentBandColors(const PreferencesStore &store) {
    return {store.spectralVlfColor(), store.spectralLfColor(), store.spectralHfColor(),
            store.spectralVhfColor()};
}

BandColors currentBandColors() { return currentBandColors(PreferencesStore::shared()); }

} // namespace rythmora::ClinicalTheme::Spectral
