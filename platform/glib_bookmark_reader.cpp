#include "platform/glib_bookmark_reader.h"

#include <cstddef>
#include <cstdint>
#include <dlfcn.h>

namespace rythmora {

namespace {

// The few GLib entry points needed, declared as GLib declares them (no GLib headers needed).
struct GErrorLayout {
    std::uint32_t domain;
    int code;
    char *message;
};
using BookmarkNew = void *(*)();
using BookmarkFree = void (*)(void *);
using BookmarkLoad = int (*)(void *, const char *, std::size_t, GErrorLayout **);
using ErrorFree = void (*)(GErrorLayout *);

struct GLibBookmarks {
    BookmarkNew create = nullptr;
    BookmarkFree release = nullptr;
    BookmarkLoad load = nullptr;
    ErrorFree freeError = nullptr;

    bool complete() const { return create && release && load && freeError; }
};

const GLibBookmarks &glib() {
    static const GLibBookmarks loaded = [] {
        GLibBookmarks functions;
        // Kept for the life of the process, as the library already is where Qt links it.
        void *library = ::dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return functions;
        functions.create = reinterpret_cast<BookmarkNew>(::dlsym(library, "g_bookmark_file_new"));
        functions.release = reinterpret_cast<BookmarkFree>(::dlsym(library, "g_bookmark_file_free"));
        functions.load = reinterpret_cast<BookmarkLoad>(::dlsym(library, "g_bookmark_file_load_from_data"));
        functions.freeError = reinterpret_cast<ErrorFree>(::dlsym(library, "g_error_free"));
        return functions;
    }();
    return loaded;
}

} // namespace

GLibBookmarkVerdict glibBookmarkVerdict(const QByteArray &list) {
    const GLibBookmarks &functions = glib();
    if (!functions.complete()) return {};
    GLibBookmarkVerdict verdict;
    verdict.available = true;
    void *bookmarks = functions.create();
    if (!bookmarks) return {};
    GErrorLayout *error = nullptr;
    const int loaded =
        functions.load(bookmarks, list.constData(), static_cast<std::size_t>(list.size()), &error);
    if (!loaded) {
        verdict.refusal = error && error->message ? QString::fromUtf8(error->message)
                                                  : QStringLiteral("refused without a message");
    }
    if (error) functions.freeError(error);
    functions.release(bookmarks);
    return verdict;
}

} // namespace rythmora
