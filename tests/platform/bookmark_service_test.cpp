/*
 * Tests the path-based bookmark service. A bookmark is the cleaned local path as UTF-8 bytes, and
 * it is created only for an existing local file or folder. Resolving stored bytes gives back the
 * URL, plus a stale flag when the bytes are a resolvable path not in cleaned form. The fixture
 * builds a temporary folder with a non-ASCII subfolder and an empty file, so paths need real UTF-8
 * handling.
 */
#include "platform/bookmark_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

class PathBookmarkServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Cleaned so that root matches the form the service writes.
        root = QDir::cleanPath(dir.path());
        ASSERT_TRUE(QDir().mkpath(root + "/Récits 1"));
        // Opening for writing creates the empty file, which QFile closes when it goes out of
        // scope.
        QFile file(root + "/plain.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    QString root;
    PathBookmarkService service;
};

TEST_F(PathBookmarkServiceTest, BookmarkIsTheCleanUtf8PathAndResolvesBack) {
    const QString folder = root + "/Récits 1";
    // A plain path, one with a trailing separator and one with dot components all give the same
    // cleaned bookmark and resolve to the folder, not stale.
    for (const QString &spelling : {folder, folder + "/", root + "/./x/../Récits 1"}) {
        SCOPED_TRACE(spelling.toStdString());
        const auto bookmark = service.createBookmark(QUrl::fromLocalFile(spelling));
        ASSERT_TRUE(bookmark.has_value());
        EXPECT_EQ(*bookmark, folder.toUtf8());
        const auto resolved = service.resolveBookmark(*bookmark);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->url, QUrl::fromLocalFile(folder));
        EXPECT_FALSE(resolved->stale);
    }
}

TEST_F(PathBookmarkServiceTest, NoBookmarkForWhatCannotBeFoundAgain) {
    // A missing path, a non-local URL and an empty URL give no bookmark, while an existing file
    // gives one.
    EXPECT_FALSE(service.createBookmark(QUrl::fromLocalFile(root + "/gone")).has_value());
    EXPECT_FALSE(service.createBookmark(QUrl(QStringLiteral("https://example.org/folder"))).has_value());
    EXPECT_FALSE(service.createBookmark(QUrl()).has_value());
    EXPECT_TRUE(service.createBookmark(QUrl::fromLocalFile(root + "/plain.txt")).has_value());
}

TEST_F(PathBookmarkServiceTest, ResolutionOfStoredBytes) {
    struct Case {
        const char *name;
        QByteArray bytes;
        bool resolves;
        bool stale;
    };
    const QByteArray folder = (root + "/Récits 1").toUtf8();
    // Forms that still resolve but are not cleaned come back stale. A deleted, relative, empty,
    // NUL-containing, invalid-UTF-8 or non-path input does not resolve.
    const Case cases[] = {
        {"exact path", folder, true, false},
        {"a file", (root + "/plain.txt").toUtf8(), true, false},
        // Resolvable but not the form we write: made anew by the caller.
        {"trailing separator", folder + "/", true, true},
        {"dot components", (root + "/./Récits 1/../Récits 1").toUtf8(), true, true},
        {"deleted folder", (root + "/gone").toUtf8(), false, false},
        {"relative path", QByteArray("Récits 1"), false, false},
        {"empty", QByteArray(), false, false},
        {"embedded NUL", folder + QByteArray(1, '\0') + "x", false, false},
        {"invalid UTF-8", QByteArray("/tmp/\xff\xfe"), false, false},
        {"foreign opaque data", QByteArray::fromHex("626f6f6b00000000"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto resolved = service.resolveBookmark(c.bytes);
        // The stale flag is only meaningful, and only checked, when the bytes resolved.
        ASSERT_EQ(resolved.has_value(), c.resolves);
        if (resolved) {
            EXPECT_EQ(resolved->stale, c.stale);
        }
    }
}

// startAccess succeeds on a local folder, and stopAccess leaves the folder in place.
TEST_F(PathBookmarkServiceTest, AccessAlwaysStartsOnLinux) {
    const QUrl url = QUrl::fromLocalFile(root);
    EXPECT_TRUE(service.startAccess(url));
    service.stopAccess(url);
    EXPECT_TRUE(QDir(root).exists());
}

} // namespace
} // namespace rythmora
