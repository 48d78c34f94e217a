// The user's Trash (freedesktop: $XDG_DATA_HOME/Trash, or the Trash of the file's own volume).
#pragma once

#include <QString>

namespace rythmora {

// Moves the item at path to the Trash; false when the Trash refuses it (nothing moved then).
bool moveItemToTrash(const QString &path);

} // namespace rythmora
