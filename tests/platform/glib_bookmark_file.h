// The desktop's recently-used list as GLib itself reads it (g_bookmark_file_load_from_file), for
// the tests: GTK file choosers and GNOME read the list this way. GLib is loaded at run time; a
// test skips when it is absent.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>
#include <optional>

namespace rythmora::testsupport {

// Owns the dlopen handle of GLib and at most one GLib bookmark file, read through function
// pointers bound in the constructor; copying is deleted because the destructor frees both.
class GLibBookmarkFile {
  public:
    // What GLib keeps of one application of an entry.
    struct Application {
        QString name;
        QString exec;
        // The registration count and time stamp that g_bookmark_file_get_app_info reports for this
        // application.
        unsigned count = 0;
        std::time_t stamp = 0;
        // Defaulted comparison lets a test compare a whole Entry read before and after a write.
        bool operator==(const Application &) const = default;
    };
    // What GLib keeps of one entry.
    struct Entry {
        QString uri;
        QString mimeType;
        std::time_t added = 0;
        std::time_t modified = 0;
        std::time_t visited = 0;
        QList<Application> applications;
        bool operator==(const Entry &) const = default;
    };

    GLibBookmarkFile() {
        // RTLD_LOCAL keeps GLib's symbols out of the global scope; on failure every pointer stays
        // null, so available() is false and the tests skip.
        library_ = ::dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library_) return;
        // Each symbol is looked up on its own; a missing one leaves just that pointer null, which
        // available() catches.
        bind(create_, "g_bookmark_file_new");
        bind(release_, "g_bookmark_file_free");
        bind(load_, "g_bookmark_file_load_from_file");
        bind(uris_, "g_bookmark_file_get_uris");
        bind(mimeType_, "g_bookmark_file_get_mime_type");
        bind(applications_, "g_bookmark_file_get_applications");
        bind(appInfo_, "g_bookmark_file_get_app_info");
        bind(added_, "g_bookmark_file_get_added");
        bind(modified_, "g_bookmark_file_get_modified");
        bind(visited_, "g_bookmark_file_get_visited");
        bind(freeError_, "g_error_free");
        bind(free_, "g_free");
        bind(freeStrings_, "g_strfreev");
    }
    ~GLibBookmarkFile() {
        // file_ is set only by load, which obtained it from create_.
        if (file_) release_(file_);
        if (library_) ::dlclose(library_);
    }
    GLibBookmarkFile(const GLibBookmarkFile &) = delete;
    GLibBookmarkFile &operator=(const GLibBookmarkFile &) = delete;

    // Callers must check this before load, entries or entry, which call the pointers without
    // testing them.
    bool available() const {
        return create_ && release_ && load_ && uris_ && mimeType_ && applications_ && appInfo_ && added_ &&
               modified_ && visited_ && freeError_ && free_ && freeStrings_;
    }

    // None when GLib reads the file; GLib's message otherwise.
    std::optional<QString> load(const QString &path) {
        // A second load frees the previous file first, so only the last load's entries can be
        // read.
        if (file_) release_(file_);
        file_ = create_();
        Error *error = nullptr;
        // A non-zero result means GLib parsed the file; the path goes to GLib in the local 8-bit
        // encoding.
        if (load_(file_, path.toLocal8Bit().constData(), &error)) return std::nullopt;
        // GLib may fail without filling in an error; the message is then the text "refused".
        const QString message = error ? QString::fromUtf8(error->message) : QStringLiteral("refused");
        if (error) freeError_(error);
        return message;
    }

    // The entries of the file loaded last, in GLib's order.
    QList<Entry> entries() const {
        QList<Entry> all;
        std::size_t count = 0;
        // GLib allocates the URI array and its strings; it is freed with g_strfreev after every
        // URI has been turned into an Entry.
        char **uris = uris_(file_, &count);
        for (std::size_t i = 0; i < count; ++i)
            all.append(entry(uris[i]));
        freeStrings_(uris);
        return all;
    }

    // Reads every entry on each call and returns the first whose URI matches.
    std::optional<Entry> entry(const QString &uri) const {
        for (const Entry &e : entries())
            if (e.uri == uri) return e;
        return std::nullopt;
    }

  private:
    // Laid out as GError (domain, code, message) so the message can be read without GLib's
    // headers; only message is used.
    struct Error {
        std::uint32_t domain;
        int code;
        char *message;
    };
    template <typename F> void bind(F &function, const char *name) {
        // dlsym returns an untyped pointer; the cast gives it the signature declared on the
        // member, which must match GLib's for calls through it to work.
        function = reinterpret_cast<F>(::dlsym(library_, name));
    }
    // Takes over a string GLib allocated: copies it into a QString, then frees the original with
    // g_free.
    QString owned(char *text) const {
        const QString copy = QString::fromUtf8(text);
        free_(text);
        return copy;
    }

    Entry entry(const char *uri) const {
        Entry e;
        e.uri = QString::fromUtf8(uri);
        // No error is asked for, so a value GLib cannot give comes back as its failure result
        // rather than a message.
        e.mimeType = owned(mimeType_(file_, uri, nullptr));
        e.added = added_(file_, uri, nullptr);
        e.modified = modified_(file_, uri, nullptr);
        e.visited = visited_(file_, uri, nullptr);
        std::size_t count = 0;
        char **names = applications_(file_, uri, &count, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            Application application;
            application.name = QString::fromUtf8(names[i]);
            char *exec = nullptr;
            // exec is kept only when the call succeeds; count and stamp are written straight into
            // the Application, which is listed by name either way.
            if (appInfo_(file_, uri, names[i], &exec, &application.count, &application.stamp, nullptr))
                application.exec = owned(exec);
            e.applications.append(application);
        }
        freeStrings_(names);
        return e;
    }

    // Null when GLib could not be loaded.
    void *library_ = nullptr;
    // The bookmark file of the last load; null before the first.
    void *file_ = nullptr;
    void *(*create_)() = nullptr;
    void (*release_)(void *) = nullptr;
    // GLib's boolean results are read as int.
    int (*load_)(void *, const char *, Error **) = nullptr;
    char **(*uris_)(void *, std::size_t *) = nullptr;
    char *(*mimeType_)(void *, const char *, Error **) = nullptr;
    char **(*applications_)(void *, const char *, std::size_t *, Error **) = nullptr;
    int (*appInfo_)(void *, const char *, const char *, char **, unsigned *, std::time_t *,
                    Error **) = nullptr;
    std::time_t (*added_)(void *, const char *, Error **) = nullptr;
    std::time_t (*modified_)(void *, const char *, Error **) = nullptr;
    std::time_t (*visited_)(void *, const char *, Error **) = nullptr;
    void (*freeError_)(Error *) = nullptr;
    void (*free_)(void *) = nullptr;
    void (*freeStrings_)(char **) = nullptr;
};

} // namespace rythmora::testsupport
