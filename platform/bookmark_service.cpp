#include "platform/bookmark_service.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace rythmora {

namespace {

bool exists(const QString &path) { return QFileInfo::exists(path); }

} // namespace

std::optional<QByteArray> PathBookmarkService::createBookmark(const QUrl &url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString local = url.toLocalFile();
    if (!QDir::isAbsolutePath(local)) return std::nullopt;
    const QString path = QDir::cleanPath(local);
    if (!exists(path)) return std::nullopt;
    return path.toUtf8();
}

std::optional<ResolvedBookmark> PathBookmarkService::resolveBookmark(const QByteArray &bookmark) {
    if (bookmark.isEmpty() || bookmark.contains('\0')) return std::nullopt;
    const QString decoded = QString::fromUtf8(bookmark);
    // Invalid UTF-8 decodes with replacement characters: such bytes name no path of ours.
    if (decoded.toUtf8() != bookmark) return std::nullopt;
    if (!decoded.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QString path = QDir::cleanPath(decoded);
    if (!exists(path)) return std::nullopt;
    return ResolvedBookmark{QUrl::fromLocalFile(path), path != decoded};
}

// Linux grants access by permissions alone: there is nothing to open or close.
bool PathBookmarkService::startAccess(const QUrl &) { return true; }

void PathBookmarkService::stopAccess(const QUrl &) {}

} // namespace rythmora
