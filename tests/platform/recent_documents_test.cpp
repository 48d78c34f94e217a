// The desktop's recently-used list, as GTK and KDE programs share it: our entries go in, theirs
// stay as they were, and a list we cannot read is never replaced.
#include "platform/recent_documents.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

struct Bookmark {
    QString href;
    QString modified;
    QString mimeType;
    QStringList applications;
};

// The bookmarks of a list, read as the desktop reads it (namespaces resolved).
std::optional<QList<Bookmark>> readList(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QXmlStreamReader in(&file);
    QList<Bookmark> bookmarks;
    const QString bookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
    const QString mimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
    while (!in.atEnd()) {
        in.readNext();
        if (!in.isStartElement()) continue;
        if (in.name() == u"bookmark" && in.namespaceUri().isEmpty()) {
            bookmarks.append({in.attributes().value(QLatin1String("href")).toString(),
                              in.attributes().value(QLatin1String("modified")).toString(),
                              {},
                              {}});
        } else if (in.name() == u"mime-type" && in.namespaceUri() == mimeNs && !bookmarks.isEmpty()) {
            bookmarks.last().mimeType = in.attributes().value(QLatin1String("type")).toString();
        } else if (in.name() == u"application" && in.namespaceUri() == bookmarkNs && !bookmarks.isEmpty()) {
            bookmarks.last().applications << in.attributes().value(QLatin1String("name")).toString();
        }
    }
    if (in.hasError()) return std::nullopt;
    return bookmarks;
}

// As GTK writes it, with an entry of another program.
const QByteArray kListOfAnotherProgram = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/notes.odt" added="2024-05-01T10:00:00.000000Z" modified="2024-05-01T10:00:00.000000Z" visited="2024-05-01T10:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/vnd.oasis.opendocument.text"/>
        <bookmark:applications>
          <bookmark:application name="LibreOffice" exec="&apos;soffice %u&apos;" modified="2024-05-01T10:00:00Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

class RecentDocumentsList : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString listPath() const { return dir.filePath(QStringLiteral("recently-used.xbel")); }
    void writeList(const QByteArray &bytes) const {
        QFile file(listPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray listBytes() const {
        QFile file(listPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(RecentDocumentsList, OurFilesJoinTheListAndOthersStayAsTheyWere) {
    struct Case {
        const char *name;
        QByteArray before; // empty: no list yet
        QStringList otherHrefs;
    };
    const Case cases[] = {
        {"no list yet", {}, {}},
        {"a list of another program", kListOfAnotherProgram, {QStringLiteral("file:///home/u/notes.odt")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(listPath());
        if (!c.before.isEmpty()) writeList(c.before);
        FreedesktopRecentDocuments recents(listPath());

        // Spaces and accents are percent-encoded in the href, as file URIs are.
        recents.noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/Résumé 1.txt")));
        const auto bookmarks = readList(listPath());
        ASSERT_TRUE(bookmarks);
        ASSERT_EQ(bookmarks->size(), c.otherHrefs.size() + 1);
        for (qsizetype i = 0; i < c.otherHrefs.size(); ++i) {
            EXPECT_EQ((*bookmarks)[i].href, c.otherHrefs[i]);
            EXPECT_EQ((*bookmarks)[i].applications, QStringList{QStringLiteral("LibreOffice")});
        }
        const Bookmark &ours = bookmarks->last();
        EXPECT_EQ(ours.href, QStringLiteral("file:///data/rr/R%C3%A9sum%C3%A9%201.txt"));
        EXPECT_EQ(ours.mimeType, QStringLiteral("text/plain"));
        EXPECT_EQ(ours.applications, QStringList{QStringLiteral("Rythmora")});
        EXPECT_FALSE(QDateTime::fromString(ours.modified, Qt::ISODateWithMs).isNull())
            << qPrintable(ours.modified);
        if (!c.before.isEmpty()) {
            // The other program's entry as it was (an apostrophe needs no escape in a value).
            const QByteArray entry =
                c.before.mid(c.before.indexOf("<bookmark "),
                             c.before.indexOf("</bookmark>") + 11 - c.before.indexOf("<bookmark "));
            EXPECT_TRUE(listBytes().contains(QByteArray(entry).replace("&apos;", "'")))
                << listBytes().constData();
        }
    }
}

TEST_F(RecentDocumentsList, AFileNotedAgainIsRefreshedNotRepeated) {
    writeList(kListOfAnotherProgram);
    FreedesktopRecentDocuments recents(listPath());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt"));
    recents.noteDocument(file);
    const QString first = readList(listPath())->last().modified;
    // The stamp has milliseconds: wait until it must differ.
    const QDateTime until = QDateTime::currentDateTimeUtc().addMSecs(5);
    while (QDateTime::currentDateTimeUtc() < until) {
    }

    recents.noteDocument(file);
    const auto bookmarks = readList(listPath());
    ASSERT_TRUE(bookmarks);
    ASSERT_EQ(bookmarks->size(), 2);
    EXPECT_EQ(bookmarks->last().href, QStringLiteral("file:///data/rr/rest.txt"));
    EXPECT_GT(bookmarks->last().modified, first);
}

// Prefixes that Qt reads but will not write, or bound to other namespaces: our entry carries its
// own declarations.
TEST_F(RecentDocumentsList, OurEntryReadsWhateverTheListsPrefixes) {
    writeList(
        "<xbel version=\"1.0\" xmlns:bo$okmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
        "      xmlns:mime=\"http://example.org/other\">\n"
        "  <bookmark href=\"file:///home/u/a.txt\"/>\n"
        "</xbel>\n");
    FreedesktopRecentDocuments(listPath())
        .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));
    const auto bookmarks = readList(listPath());
    ASSERT_TRUE(bookmarks) << listBytes().constData();
    ASSERT_EQ(bookmarks->size(), 2);
    EXPECT_EQ(bookmarks->last().mimeType, QStringLiteral("text/plain"));
    EXPECT_EQ(bookmarks->last().applications, QStringList{QStringLiteral("Rythmora")});
}

TEST_F(RecentDocumentsList, AListThatDoesNotReadIsLeftAlone) {
    for (const QByteArray &broken : {QByteArray("not xml at all"), kListOfAnotherProgram.left(300)}) {
        writeList(broken);
        FreedesktopRecentDocuments(listPath())
            .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));
        EXPECT_EQ(listBytes(), broken);
    }
}

} // namespace
} // namespace rythmora
