// The desktop's list of recently used documents, which file browsers and open panels show under
// "Recent".
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace rythmora {

class RecentDocuments {
  public:
    virtual ~RecentDocuments() = default;

    // Puts the local file at url on the list (or refreshes its entry); failures only print.
    virtual void noteDocument(const QUrl &url) = 0;
};

// The freedesktop list: recently-used.xbel in the user's data folder ($XDG_DATA_HOME), shared
// with every other application of the desktop. Their entries are kept as they stand; a list that
// does not read as XML is left alone rather than replaced.
class FreedesktopRecentDocuments final : public RecentDocuments {
  public:
    // The list's file; the desktop's own place when empty.
    explicit FreedesktopRecentDocuments(QString listPath = {});
    void noteDocument(const QUrl &url) override;

    // $XDG_DATA_HOME/recently-used.xbel, as the desktop names it now.
    static QString defaultListPath();

  private:
    QString listPath_;
};

// The bytes of a recently-used list (XBEL) with the entry of href refreshed (its modified and
// visited stamps set to timestamp) or, when it has none, added at its end; every other token as it
// was read. Empty bytes give a new list. None when the list does not read as XML, or its copy
// would not read as it does (a prefix that is no XML name or is declared twice on one element, a
// default namespace, characters decoded from another encoding that XML does not allow).
std::optional<QByteArray> recentListWith(const QByteArray &list, const QString &href,
                                         const QString &timestamp);

} // namespace rythmora
