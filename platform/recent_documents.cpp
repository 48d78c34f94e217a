#include "platform/recent_documents.h"

#include "platform/atomic_file.h"

#include "platform/glib_bookmark_reader.h"
#include "platform/platform_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <utility>

namespace rythmora {

namespace {

const QString kBookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

void printError(const QString &what) { printLine(platformLog, QStringLiteral("[RecentDocuments] ") + what); }

QString timestamp(const QDateTime &moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

// The prefixes our entry is written with. GLib's reader keeps one table of prefixes for the whole
// list, fed by every declaration it meets, and it refuses any attribute on <bookmark> other than
// href, added, modified and visited: the namespaces are declared once, on the root element, as
// the desktop's own lists declare them.
struct EntryPrefixes {
    QString bookmark = QStringLiteral("bookmark");
    QString mime = QStringLiteral("mime");
};

void writeBookmark(QXmlStreamWriter &out, const QString &href, const QString &now,
                   const EntryPrefixes &prefixes) {
    out.writeStartElement(QStringLiteral("bookmark"));
    out.writeAttribute(QStringLiteral("href"), href);
    out.writeAttribute(QStringLiteral("added"), now);
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("visited"), now);
    out.writeStartElement(QStringLiteral("info"));
    out.writeStartElement(QStringLiteral("metadata"));
    out.writeAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    out.writeEmptyElement(prefixes.mime + QStringLiteral(":mime-type"));
    out.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
    out.writeStartElement(prefixes.bookmark + QStringLiteral(":applications"));
    out.writeEmptyElement(prefixes.bookmark + QStringLiteral(":application"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("Rythmora"));
    out.writeAttribute(QStringLiteral("exec"), QStringLiteral("'rythmora %u'"));
    out.writeAttribute(QStringLiteral("modified"), now);
    out.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    out.writeEndElement(); // applications
    out.writeEndElement(); // metadata
    out.writeEndElement(); // info
    out.writeEndElement(); // bookmark
}

// A prefix every XML reader takes as it is written: ASCII letters, then letters, digits, "-", "_".
bool isPlainPrefix(const QString &prefix) {
    if (prefix.isEmpty() || !prefix.front().isLetter() || prefix.front().unicode() > 0x7f) return false;
    for (const QChar c : prefix) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'-' || u == u'_';
        if (!plain) return false;
    }
    return true;
}

// A name XML namespaces allow as a prefix (NCName). Qt's reader takes any run of name characters
// after "xmlns:", but a writer that puts such a prefix on an element writes what no reader takes.
bool isNameStart(char32_t u) {
    return (u >= U'a' && u <= U'z') || (u >= U'A' && u <= U'Z') || u == U'_' || (u >= 0xC0 && u <= 0xD6) ||
           (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0x2FF) || (u >= 0x370 && u <= 0x37D) ||
           (u >= 0x37F && u <= 0x1FFF) || (u >= 0x200C && u <= 0x200D) || (u >= 0x2070 && u <= 0x218F) ||
           (u >= 0x2C00 && u <= 0x2FEF) || (u >= 0x3001 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFDCF) ||
           (u >= 0xFDF0 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0xEFFFF);
}

bool isNameCharacter(char32_t u) {
    return isNameStart(u) || (u >= U'0' && u <= U'9') || u == U'-' || u == U'.' || u == 0xB7 ||
           (u >= 0x300 && u <= 0x36F) || (u >= 0x203F && u <= 0x2040);
}

bool isNamespacePrefix(const QString &prefix) {
    const QList<uint> characters = prefix.toUcs4();
    if (characters.isEmpty() || !isNameStart(characters.front())) return false;
    return std::all_of(characters.cbegin(), characters.cend(), [](uint u) { return isNameCharacter(u); });
}

// A <bookmark> entry of the list.
bool isEntry(const QXmlStreamReader &in, int depth) {
    // By its name as written, as GLib finds it.
    return depth == 2 && in.qualifiedName() == u"bookmark";
}

// Every prefix the list declares anywhere, with each namespace it is bound to; and what the root
// element declares. None when the list does not read, or declares a prefix that is not a name, one
// prefix twice on an element, or a default namespace.
struct Declarations {
    QHash<QString, QSet<QString>> anywhere;
    QHash<QString, QString> onRoot; // prefix → namespace
};

std::optional<Declarations> declarationsOf(const QByteArray &list) {
    Declarations found;
    QXmlStreamReader in(list);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            // One prefix declared twice on an element (no well-formed XML, which Qt's reader takes):
            // the writer may pick the one binding for copied elements and a reader the other.
            // A default namespace neither: the writer puts a prefix of its own on the elements in it
            // ("n1:bookmark", which is no longer an entry).
            QSet<QString> declared;
            for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations()) {
                const QString prefix = ns.prefix().toString();
                if (prefix.isEmpty() || declared.contains(prefix)) return std::nullopt;
                declared.insert(prefix);
            }
            if (isEntry(in, depth)) continue; // their declarations are dropped on writing
            for (const QXmlStreamNamespaceDeclaration &ns : in.namespaceDeclarations()) {
                const QString prefix = ns.prefix().toString();
                // The writer gives copied elements any prefix in scope for their namespace.
                if (!prefix.isEmpty() && !isNamespacePrefix(prefix)) return std::nullopt;
                found.anywhere[prefix].insert(ns.namespaceUri().toString());
                if (depth == 1) found.onRoot.insert(prefix, ns.namespaceUri().toString());
            }
        } else if (in.isEndElement()) {
            --depth;
        }
    }
    if (in.hasError()) return std::nullopt;
    return found;
}

// The prefix of the namespace for our entry: one the root binds to it and nothing rebinds, or a
// new one (added to the root) that the list uses nowhere.
QString prefixFor(const QString &namespaceUri, const QString &preferred, const Declarations &declarations,
                  QList<std::pair<QString, QString>> *addedToRoot) {
    for (auto it = declarations.onRoot.cbegin(); it != declarations.onRoot.cend(); ++it) {
        if (it.value() == namespaceUri && isPlainPrefix(it.key()) &&
            declarations.anywhere.value(it.key()).size() == 1)
            return it.key();
    }
    QString prefix = preferred;
    for (int n = 2; declarations.anywhere.contains(prefix) ||
                    std::any_of(addedToRoot->cbegin(), addedToRoot->cend(),
                                [&](const auto &added) { return added.second == prefix; });
         ++n)
        prefix = preferred + QString::number(n);
    addedToRoot->append({namespaceUri, prefix});
    return prefix;
}

// Whether a list we wrote reads as XML. Characters the reader decoded from another encoding may not
// be written back as XML allows them (in a UTF-7 list a "+" starts any UTF-16 characters).
bool readsAsXml(const QByteArray &list) {
    QXmlStreamReader in(list);
    while (!in.atEnd())
        in.readNext();
    return !in.hasError();
}

} // namespace

std::optional<QByteArray> recentListWith(const QByteArray &list, const QString &href, const QString &now) {
    QByteArray result;
    QXmlStreamWriter out(&result);
    if (list.isEmpty()) {
        const EntryPrefixes prefixes;
        out.writeStartDocument();
        out.writeStartElement(QStringLiteral("xbel"));
        out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        out.writeNamespace(kBookmarkNamespace, prefixes.bookmark);
        out.writeNamespace(kMimeNamespace, prefixes.mime);
        writeBookmark(out, href, now, prefixes);
        out.writeEndElement();
        out.writeEndDocument();
        return result;
    }

    const std::optional<Declarations> declarations = declarationsOf(list);
    if (!declarations) return std::nullopt;
    QList<std::pair<QString, QString>> addedToRoot; // namespace, prefix
    EntryPrefixes prefixes;
    prefixes.bookmark = prefixFor(kBookmarkNamespace, prefixes.bookmark, *declarations, &addedToRoot);
    prefixes.mime = prefixFor(kMimeNamespace, prefixes.mime, *declarations, &addedToRoot);

    // Every token copied as read, so other applications' entries stay as they were.
    QXmlStreamReader in(list);
    bool found = false;
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.hasError()) break;
        if (in.isStartElement()) {
            ++depth;
            if (depth == 1) {
                out.writeCurrentToken(in);
                for (const auto &[namespaceUri, prefix] : std::as_const(addedToRoot))
                    out.writeNamespace(namespaceUri, prefix);
                continue;
            }
            if (isEntry(in, depth)) {
                // Declarations here are what GLib refuses (our earlier versions wrote them): they
                // are left out, and the entry's elements take the prefixes declared above.
                const bool refreshed = in.attributes().value(QLatin1String("href")) == href;
                found = found || refreshed;
                out.writeStartElement(in.namespaceUri().toString(), in.name().toString());
                for (const QXmlStreamAttribute &attribute : in.attributes()) {
                    const bool touched = refreshed && attribute.namespaceUri().isEmpty() &&
                                         (attribute.name() == u"modified" || attribute.name() == u"visited");
                    if (touched)
                        out.writeAttribute(attribute.name().toString(), now);
                    else
                        out.writeAttribute(attribute);
                }
                continue;
            }
        } else if (in.isEndElement()) {
            if (depth == 1 && !found) writeBookmark(out, href, now, prefixes);
            --depth;
        }
        out.writeCurrentToken(in);
    }
    if (in.hasError() || depth != 0 || !readsAsXml(result)) return std::nullopt;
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
    // The list is the whole desktop's: one that GLib (GTK, GNOME) would refuse is never written.
    const GLibBookmarkVerdict verdict = glibBookmarkVerdict(*updated);
    if (verdict.refusal) {
        printError(QStringLiteral("%1 left as it is: GLib would not read the list with our entry (%2)")
                       .arg(path, *verdict.refusal));
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto error = writeFileAtomically(path, *updated))
        printError(QStringLiteral("cannot write %1: %2").arg(path, *error));
}

} // namespace rythmora
