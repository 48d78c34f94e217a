// Persistent references to folders and files the user chose. Where the platform has
// security-scoped bookmarks they are opaque data plus an access window; on Linux a bookmark is
// the UTF-8 absolute path and access needs no opening, but callers keep the same steps so a fake
// can play stale and failing bookmarks.
#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace rythmora {

struct ResolvedBookmark {
    QUrl url;
    // The bookmark still resolves but should be created anew from url.
    bool stale = false;
};

class BookmarkService {
  public:
    virtual ~BookmarkService() = default;

    // The bookmark of an existing local item; none when it cannot be made.
    virtual std::optional<QByteArray> createBookmark(const QUrl &url) = 0;
    // What the bookmark names; none when it names nothing that exists (any more).
    virtual std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &bookmark) = 0;
    // True when access started; each started access is stopped once.
    virtual bool startAccess(const QUrl &url) = 0;
    virtual void stopAccess(const QUrl &url) = 0;
};

// Bookmarks as UTF-8 absolute paths. Resolution decodes and checks that the item exists; a
// bookmark whose path is not in its clean form (dot components, a trailing separator) is stale.
class PathBookmarkService final : public BookmarkService {
  public:
    std::optional<QByteArray> createBookmark(const QUrl &url) override;
    std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &bookmark) override;
    bool startAccess(const QUrl &url) override;
    void stopAccess(const QUrl &url) override;
};

} // namespace rythmora
