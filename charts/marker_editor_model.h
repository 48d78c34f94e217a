// The marker editor without its widget: its two modes and their texts.
#pragma once

#include <QString>

namespace rythmora {

enum class MarkerEditorMode { create, edit };

// The text of the mode out of a pair: the first for create, the second for edit.
QString markerEditorModeText(MarkerEditorMode mode, const QString &createText, const QString &editText);
// "New Marker" or "Edit Marker", translated.
QString markerEditorTitle(MarkerEditorMode mode);
// "Add" or "Modify", translated.
QString markerEditorSaveTitle(MarkerEditorMode mode);

} // namespace rythmora
