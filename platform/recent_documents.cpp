#include "platform/recent_documents.h"

#include "platform/platform_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace rythmora {

namespace {

const QString kBookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

void printError(const QString &what) { qCWarning(platformLog).noquote() << "[RecentDocuments]" << what; }

QString timestamp(const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

// Our entry with its own namespace declarations: the list's may bind the prefixes otherwise, or
// name them in ways Qt reads but will not write back.
void writeBookmark(QXmlStreamWriter &out, const QString &href, const QString &now) {
    out.writeStartElement(QStringLiteral("bookmark"));
    out.writeAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNamespace);
    out.writeAttribute(QStringLiteral("xmlns:mime"), kMimeNamespace);
    out.writeAttribute(QStringLiteral("href"), href);
    out.writeAttribute(QStringLiteral("added"), now);
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("visited"), now);
    out.writeStartElement(QStringLiteral("info"));
    out.writeStartElement(QStringLiteral("metadata"));
    out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    out.writeEmptyElement(QStringLiteral("mime:mime-type"));
    out.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
    out.writeStartElement(QStringLiteral("bookmark:applications"));
    out.writeEmptyElement(QStringLiteral("bookmark:application"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("Rythmora"));
    out.writeAttribute(QStringLiteral("exec"), QStringLiteral("'rythmora %u'"));
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    out.writeEndElement(); // applications
    out.writeEndElement(); // metadata
    out.writeEndElement(); // info
    out.writeEndElement(); // bookmark
}

} // namespace

std::optional<QByteArray> recentListWith(const QByteArray &list, const QString &href, const QString &now) {
    QByteArray result;
    QXmlStreamWriter out(&result);
    if (list.isEmpty()) {
        out.writeStartDocument();
        out.writeStartElement(QStringLiteral("xbel"));
        out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        writeBookmark(out, href, now);
        out.writeEndElement();
        out.writeEndDocument();
        return result;
    }

    // Every token copied as read, so other applications' entries stay as they were.
    QXmlStreamReader in(list);
    bool found = false;
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.hasError()) break;
        if (in.isStartElement()) {
            ++depth;
            if (depth == 2 && in.name() == u"bookmark" &&
                in.attributes().value(QLatin1String("href")) == href) {
                found = true;
                out.writeStartElement(in.namespaceUri().toString(), in.name().toString());
                for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations())
                    out.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
                for (const QXmlStreamAttribute &attribute : in.attributes()) {
                    const bool touched = attribute.name() == u"modified" || attribute.name() == u"visited";
                    out.writeAttribute(attribute.qualifiedName().toString(),
                                       touched ? now : attribute.value().toString());
                }
                continue;
            }
        } else if (in.isEndElement()) {
            if (depth == 1 && !found) writeBookmark(out, href, now);
            --depth;
        }
        out.writeCurrentToken(in);
    }
    if (in.hasError() || depth != 0) return std::nullopt;
    return result;
}

FreedesktopRecentDocuments::FreedesktopRecentDocuments(QString listPath) : listPath_(std::move(listPath)) {}

QString FreedesktopRecentDocuments::defaultListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/recently-used.xbel");
}

void FreedesktopRecentDocuments::noteDocument(const QUrl &url) {
    if (!url.isLocalFile()) return;
    const QString path = listPath_.isEmpty() ? defaultListPath() : listPath_;
    QByteArray list;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            printError(QStringLiteral("cannot read %1: %2").arg(path, existing.errorString()));
            return;
        }
        list = existing.readAll();
        existing.close();
    }
    const QString href =
        QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath()).toString(QUrl::FullyEncoded);
    const std::optional<QByteArray> updated =
        recentListWith(list, href, timestamp(QDateTime::currentDateTimeUtc()));
    if (!updated) {
        printError(QStringLiteral("%1 does not read as a bookmark list; left as it is").arg(path));
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*updated) != updated->size() || !file.commit())
        printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace rythmora
