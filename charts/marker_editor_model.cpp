/*
 * Chooses the editor's texts by mode, with both strings of each pair translated before the choice.
 */
#include "charts/marker_editor_model.h"

#include "ui/formatting.h"

namespace rythmora {

QString markerEditorModeText(MarkerEditorMode mode, const QString &createText, const QString &editText) {
    return mode == MarkerEditorMode::create ? createText : editText;
}

QString markerEditorTitle(MarkerEditorMode mode) {
    // Both texts are looked up on every call, whichever mode wins.
    return markerEditorModeText(mode, localizedText("New Marker"), localizedText("Edit Marker"));
}

QString markerEditorSaveTitle(MarkerEditorMode mode) {
    return markerEditorModeText(mode, localizedText("Add"), localizedText("Modify"));
}

} // namespace rythmora
