/*
 * Maps a tab button's two flags to a text weight, fill and foreground colour, and maps the
 * recording flag to the symbol, title and description of the empty content; both are plain
 * functions that keep no state.
 */
#include "views/clinical_tabs_model.h"

#include "ui/formatting.h"
#include "ui/system_colors.h"

namespace rythmora {

ClinicalTabButtonStyle clinicalTabButtonStyle(bool isSelected, bool hasSession) {
    // Dimmed text is the secondary foreground at half opacity, so a chosen tab with no session
    // keeps a faint tinted fill but loses the accent colour.
    const QColor dimmed = withOpacity(secondaryForeground(), 0.5);
    if (isSelected && hasSession) return {QFont::DemiBold, withOpacity(accentColor(), 0.12), accentColor()};
    if (isSelected) return {QFont::DemiBold, withOpacity(secondaryForeground(), 0.08), dimmed};
    if (hasSession) return {QFont::Normal, Qt::transparent, primaryForeground()};
    return {QFont::Normal, Qt::transparent, dimmed};
}

ClinicalTabPlaceholder clinicalTabPlaceholder(bool isRecording) {
    if (isRecording)
        return {
            QStringLiteral("waveform.path.ecg"), localizedText("Data Acquisition in Progress"),
            localizedText("Spectral and clinical evaluations will be calculated upon session completion.")};
    return {
        QStringLiteral("waveform.badge.magnifyingglass"), localizedText("Awaiting Recording"),
        localizedText("Start an acquisition from the toolbar to generate spectral and clinical analyses.")};
}

} // namespace rythmora
