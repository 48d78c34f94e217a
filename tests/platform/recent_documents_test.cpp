// The desktop's recently-used list, as GTK and KDE programs share it: our entries go in, theirs
// stay as they were, and a list we cannot read is never replaced.
#include "platform/recent_documents.h"
#include "tests/platform/glib_bookmark_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"

#include <QDir>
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

// A list whose prefixes are not ours: the bookmark namespace under another name, "mime" bound to
// another namespace. Our entry takes the list's name for the one and a free name for the other.
TEST_F(RecentDocumentsList, OurEntryReadsWhateverTheListsPrefixes) {
    writeList("<xbel version=\"1.0\" xmlns:bkm=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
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

    testsupport::GLibBookmarkFile glib;
    if (!glib.available()) GTEST_SKIP() << "GLib (libglib-2.0.so.0) is not installed";
    ASSERT_EQ(glib.load(listPath()), std::nullopt) << listBytes().constData();
    const auto ours = glib.entry(QStringLiteral("file:///data/rr/rest.txt"));
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->mimeType, QStringLiteral("text/plain"));
}

// GTK file choosers and GNOME read the list with GLib, which accepts only href, added, modified
// and visited on <bookmark> and learns prefixes from the declarations it meets.
TEST_F(RecentDocumentsList, GLibReadsTheListAfterOurWrite) {
    testsupport::GLibBookmarkFile glib;
    if (!glib.available()) GTEST_SKIP() << "GLib (libglib-2.0.so.0) is not installed";
    // The other program's entry as GLib reads it from the list GTK wrote.
    writeList(kListOfAnotherProgram);
    ASSERT_EQ(glib.load(listPath()), std::nullopt);
    const auto theirs = glib.entry(QStringLiteral("file:///home/u/notes.odt"));
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->applications.size(), 1);
    // GLib hands the command line out with the entry's URI in place of %u.
    EXPECT_EQ(theirs->applications[0].exec, QStringLiteral("soffice file:///home/u/notes.odt"));
    EXPECT_EQ(theirs->applications[0].count, 3u);

    // What the version before wrote: our entry declaring the namespaces itself, which GLib refuses.
    QByteArray damaged = kListOfAnotherProgram;
    damaged.replace("</xbel>",
                    "  <bookmark xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                    "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\" "
                    "href=\"file:///data/rr/old.txt\" added=\"2024-06-01T08:00:00.000Z\" "
                    "modified=\"2024-06-01T08:00:00.000Z\" visited=\"2024-06-01T08:00:00.000Z\"><info>"
                    "<metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
                    "<bookmark:applications><bookmark:application name=\"Rythmora\" exec=\"'rythmora %u'\" "
                    "modified=\"2024-06-01T08:00:00.000Z\" count=\"1\"/></bookmark:applications>"
                    "</metadata></info></bookmark>\n</xbel>");
    const QString ours = QStringLiteral("file:///data/rr/rest.txt");

    struct Case {
        const char *name;
        QByteArray before; // empty: no list yet
        int notes;         // times our file is noted
        QStringList expectedUris;
    };
    const Case cases[] = {
        {"a new list", {}, 1, {ours}},
        {"added to GTK's list", kListOfAnotherProgram, 1, {theirs->uri, ours}},
        {"refreshed in GTK's list", kListOfAnotherProgram, 2, {theirs->uri, ours}},
        {"added to a list our earlier version damaged",
         damaged,
         1,
         {theirs->uri, QStringLiteral("file:///data/rr/old.txt"), ours}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(listPath());
        if (!c.before.isEmpty()) writeList(c.before);
        for (int i = 0; i < c.notes; ++i)
            FreedesktopRecentDocuments(listPath())
                .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));

        ASSERT_EQ(glib.load(listPath()), std::nullopt) << listBytes().constData();
        const QList<testsupport::GLibBookmarkFile::Entry> entries = glib.entries();
        QStringList uris;
        for (const auto &entry : entries)
            uris << entry.uri;
        EXPECT_EQ(uris, c.expectedUris);
        if (c.expectedUris.contains(theirs->uri)) {
            EXPECT_EQ(glib.entry(theirs->uri), theirs);
        }
        const auto mine = glib.entry(ours);
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->mimeType, QStringLiteral("text/plain"));
        ASSERT_EQ(mine->applications.size(), 1);
        EXPECT_EQ(mine->applications[0].name, QStringLiteral("Rythmora"));
        EXPECT_EQ(mine->applications[0].exec, QStringLiteral("rythmora ") + ours);
        EXPECT_GT(mine->modified, 0);
    }
}

// The list belongs to the whole desktop: a list GLib would refuse after our write is not written
// (here it refuses it already: a prefix that is no XML name, an attribute it does not know).
TEST_F(RecentDocumentsList, AListGLibWouldRefuseIsLeftAlone) {
    testsupport::GLibBookmarkFile glib;
    if (!glib.available()) GTEST_SKIP() << "GLib (libglib-2.0.so.0) is not installed";
    const QByteArray lists[] = {
        "<xbel version=\"1.0\" xmlns:bo$okmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
        "  <bookmark href=\"file:///home/u/a.txt\"/>\n"
        "</xbel>\n",
        "<xbel version=\"1.0\">\n"
        "  <bookmark href=\"file:///home/u/a.txt\" owner=\"someone\"/>\n"
        "</xbel>\n",
    };
    for (const QByteArray &list : lists) {
        writeList(list);
        FreedesktopRecentDocuments(listPath())
            .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));
        EXPECT_EQ(listBytes(), list);
    }
}

// The entries of href in a list as Qt reads it; none when it does not read.
std::optional<int> entriesOf(const QByteArray &list, const QString &href) {
    QXmlStreamReader in(list);
    int depth = 0;
    int entries = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && ++depth == 2 && in.name() == u"bookmark" &&
            in.attributes().value(QLatin1String("href")) == href)
            ++entries;
        else if (in.isEndElement())
            --depth;
    }
    if (in.hasError()) return std::nullopt;
    return entries;
}

// Lists Qt's reader takes but whose copy would not read as they do: "xmlns:-b" (no XML name) on
// the root, which the second addition gave to the elements of our entry; a "+" in a UTF-7 list,
// which decodes to characters XML does not allow; a default namespace, whose elements the copy
// names "n1:bookmark", no longer an entry, so that the second addition added ours again. Either
// the addition is left undone or the list reads with our entry once, and a second addition only
// refreshes it.
TEST(RecentListWith, ListsThatDoNotCopyFaithfullyTakeOurEntryOnceOrNotAtAll) {
    const QByteArray bookmarkNs = "\"http://www.freedesktop.org/standards/desktop-bookmarks\"";
    const QString href = QStringLiteral("file:///data/rr/rest.txt");
    const QByteArray lists[] = {
        "<xbel version=\"1.0\" xmlns:bkm=" + bookmarkNs + " xmlns:-b=" + bookmarkNs + ">\n</xbel>\n",
        "<xbel version=\"1.0\" xmlns:bkm=" + bookmarkNs + " xmlns:1b=" + bookmarkNs + ">\n</xbel>\n",
        "<xbel version=\"1.0\" xmlns:bkm=" + bookmarkNs + " xmlns:b\xc3\x97=" + bookmarkNs + ">\n</xbel>\n",
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"
                   "<xbel version=\"1.0\" xmlns:mthm=\"eitp://wda+ds/desktop-bookmarks\">\n</xbel>"),
        "<xbel version=\"1.0\" xmlns=\"urn:u\">\n  <bookmark href=\"file:///data/rr/rest.txt\"/>\n</xbel>\n",
    };
    for (const QByteArray &list : lists) {
        SCOPED_TRACE(list.toStdString());
        const std::optional<int> before = entriesOf(list, href);
        ASSERT_TRUE(before);
        const auto once = recentListWith(list, href, QStringLiteral("2025-01-01T00:00:00.000Z"));
        if (!once) continue;
        EXPECT_EQ(entriesOf(*once, href), 1) << once->constData();
        const auto twice = recentListWith(*once, href, QStringLiteral("2025-01-02T00:00:00.000Z"));
        ASSERT_TRUE(twice);
        EXPECT_EQ(entriesOf(*twice, href), 1) << twice->constData();
    }
}

// The namespace of the element whose href is given, as Qt reads the list.
std::optional<QString> namespaceOf(const QByteArray &list, const QString &href) {
    QXmlStreamReader in(list);
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.attributes().value(QLatin1String("href")) == href)
            return in.namespaceUri().toString();
    }
    return std::nullopt;
}

// "p" declared twice on the root (no well-formed XML, which Qt's reader takes, the last binding
// winning): copying the other program's entry, the writer gave it "p" for its namespace, which
// then read as the other one.
TEST(RecentListWith, AnotherProgramsEntryKeepsItsNamespaceWhereAPrefixIsDeclaredTwice) {
    const QByteArray list = "<xbel version=\"1.0\" xmlns:q=\"urn:u\" xmlns:p=\"urn:u\" xmlns:p=\"urn:v\">\n"
                            "  <q:bookmark href=\"file:///home/u/a.txt\"/>\n"
                            "</xbel>\n";
    const QString theirs = QStringLiteral("file:///home/u/a.txt");
    ASSERT_EQ(namespaceOf(list, theirs), QStringLiteral("urn:u"));
    const auto once = recentListWith(list, QStringLiteral("file:///data/rr/rest.txt"),
                                     QStringLiteral("2025-01-01T00:00:00.000Z"));
    if (once) {
        EXPECT_EQ(namespaceOf(*once, theirs), QStringLiteral("urn:u")) << once->constData();
    }
}

TEST_F(RecentDocumentsList, AListThatDoesNotReadIsLeftAlone) {
    for (const QByteArray &broken : {QByteArray("not xml at all"), kListOfAnotherProgram.left(300)}) {
        writeList(broken);
        FreedesktopRecentDocuments(listPath())
            .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));
        EXPECT_EQ(listBytes(), broken);
    }
}

// On a full disk the desktop's list stays byte for byte, no half list is left beside it, and the
// console line says why in the system's words.
TEST_F(RecentDocumentsList, AFullDiskLeavesTheListAsItWas) {
    writeList(kListOfAnotherProgram);
    const testsupport::LimitedRun run =
        testsupport::runWithFileSizeLimit(static_cast<std::size_t>(kListOfAnotherProgram.size()), [&] {
            return testsupport::loggedBy([&] {
                FreedesktopRecentDocuments(listPath())
                    .noteDocument(QUrl::fromLocalFile(QStringLiteral("/data/rr/rest.txt")));
            });
        });
    ASSERT_TRUE(run.exited) << run.report;
    EXPECT_EQ(listBytes(), kListOfAnotherProgram);
    const QString out = QString::fromStdString(run.report);
    EXPECT_TRUE(out.contains(QStringLiteral("cannot write ") + listPath())) << run.report;
    EXPECT_TRUE(out.contains(testsupport::fileTooLargeText())) << run.report;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"recently-used.xbel"});
}

} // namespace
} // namespace rythmora
