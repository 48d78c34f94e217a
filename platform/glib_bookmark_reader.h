// GLib's own reader of the desktop's recently-used list (g_bookmark_file_load_from_data), loaded
// at run time: GTK file choosers and GNOME read the list with it, so a list it refuses is a list
// lost to every GTK program. Qt on Linux already links GLib, so loading it costs nothing there.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rythmora {

struct GLibBookmarkVerdict {
    bool available = false;              // GLib could be loaded
    std::optional<QString> refusal = {}; // GLib's message when it refuses the list
};

// What GLib makes of the bytes of a list. Not available: nothing was checked.
GLibBookmarkVerdict glibBookmarkVerdict(const QByteArray &list);

} // namespace rythmora
