#include "preferences/preferences_store.h"
#include "tests/preferences/preferences_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using Keys = PreferencesStore::Keys;
using testsupport::PreferencesFixture;

QString downloadsNotice(const QString &path) {
    return QStringLiteral("The configured folder is missing or inaccessible (%1). Automatically fell back to "
                          "Downloads folder.")
        .arg(path);
}

class RecordingFolderTest : public PreferencesFixture {
  protected:
    bool hasFolderKeys() const {
        return settings->contains(Keys::recordingFolderPath) ||
               settings->contains(Keys::recordingFolderBookmark);
    }
    // A chosen folder as the previous launch left it: bookmark and path.
    void storeChosenFolder(const QString &path) {
        settings->setRaw(Keys::recordingFolderBookmark, QByteArray("bookmark:0:") + path.toUtf8());
        settings->setRaw(Keys::recordingFolderPath, path);
    }
};

TEST_F(RecordingFolderTest, ChoosingAUsableFolderKeepsItAndHoldsItsAccess) {
    auto store = makeStore();
    const QString chosen = makeFolder("Chosen");
    store->setRecordingFolderURL(QUrl::fromLocalFile(chosen + "/"));
    EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(chosen));
    EXPECT_EQ(settings->text(Keys::recordingFolderPath), chosen);
    EXPECT_TRUE(settings->bytes(Keys::recordingFolderBookmark).value_or("").endsWith(chosen.toUtf8()));
    EXPECT_EQ(bookmarks->held.value(chosen), 1);

    // The next folder releases the previous one's access; releasing the store releases the last.
    const QString other = makeFolder("Other");
    store->setRecordingFolderURL(QUrl::fromLocalFile(other));
    EXPECT_EQ(bookmarks->held.value(chosen), 0);
    EXPECT_EQ(bookmarks->heldCount(), 1);
    store.reset();
    EXPECT_EQ(bookmarks->heldCount(), 0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(RecordingFolderTest, ChoosingDownloadsItselfStoresNothing) {
    const auto store = makeStore();
    store->setRecordingFolderURL(QUrl::fromLocalFile(makeFolder("Chosen")));
    ASSERT_TRUE(hasFolderKeys());
    const int startsBefore = bookmarks->starts;
    for (const QString &spelling :
         {folders->downloads, folders->downloads + "/./", root + "/tmp/../Downloads"}) {
        SCOPED_TRACE(spelling.toStdString());
        store->setRecordingFolderURL(QUrl::fromLocalFile(spelling));
        EXPECT_FALSE(hasFolderKeys());
        EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(folders->downloads));
    }
    EXPECT_EQ(bookmarks->starts, startsBefore) << "access started for Downloads";
    EXPECT_EQ(bookmarks->heldCount(), 0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(RecordingFolderTest, AnUnusableChoiceFallsBackWithOneNotice) {
    const auto store = makeStore();
    const QString readOnly = makeFolder("ReadOnly");
    folders->readOnly.insert(readOnly);
    const QString file = root + "/plain.txt";
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        const char *name;
        QString path;
    } cases[] = {{"not writable", readOnly}, {"missing", root + "/gone"}, {"a file", file}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const int createdBefore = bookmarks->created;
        store->setRecordingFolderURL(QUrl::fromLocalFile(c.path));
        EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(folders->downloads));
        EXPECT_FALSE(hasFolderKeys());
        EXPECT_EQ(bookmarks->heldCount(), 0);
        EXPECT_EQ(notices, QStringList{downloadsNotice(c.path)});
        if (QFileInfo::exists(c.path)) {
            EXPECT_EQ(bookmarks->created, createdBefore + 1) << "never bookmarked";
        }
    }
}

TEST_F(RecordingFolderTest, AssigningTheFolderAnnouncesItThenApplies) {
    const auto store = makeStore();
    QList<QUrl> announced;
    QObject::connect(store.get(), &PreferencesStore::changed, [&](PreferenceProperty property) {
        if (property == PreferenceProperty::recordingFolderURL) announced << store->recordingFolderURL();
    });
    const QString missing = root + "/gone";
    store->assignRecordingFolderURL(QUrl::fromLocalFile(missing));
    EXPECT_EQ(announced,
              (QList<QUrl>{QUrl::fromLocalFile(missing), QUrl::fromLocalFile(folders->downloads)}));
    EXPECT_EQ(notices.size(), 1);

    announced.clear();
    const QString chosen = makeFolder("Chosen");
    store->assignRecordingFolderURL(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(announced, (QList<QUrl>{QUrl::fromLocalFile(chosen), QUrl::fromLocalFile(chosen)}));
    EXPECT_EQ(settings->text(Keys::recordingFolderPath), chosen);
}

TEST_F(RecordingFolderTest, FailedBookmarkCreationKeepsTheOldBookmark) {
    const auto store = makeStore();
    store->setRecordingFolderURL(QUrl::fromLocalFile(makeFolder("First")));
    const auto before = settings->bytes(Keys::recordingFolderBookmark);
    ASSERT_TRUE(before.has_value());
    bookmarks->failCreation = true;
    const QString second = makeFolder("Second");
    store->setRecordingFolderURL(QUrl::fromLocalFile(second));
    EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(second));
    EXPECT_EQ(settings->bytes(Keys::recordingFolderBookmark), before);
    EXPECT_EQ(settings->text(Keys::recordingFolderPath), second);
}

// What a launch makes of the folder keys the previous one left.
TEST_F(RecordingFolderTest, StartUpResolution) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString expectedFolder; // relative to root
        bool keysKept;
        int notices;
    };
    const Case cases[] = {
        {"first launch", [] {}, "Downloads", false, 0},
        {"kept folder", [this] { storeChosenFolder(makeFolder("Chosen")); }, "Chosen", true, 0},
        {"deleted folder", [this] { storeChosenFolder(root + "/Deleted"); }, "Downloads", false, 1},
        {"folder became read-only",
         [this] {
             storeChosenFolder(makeFolder("Locked"));
             folders->readOnly.insert(root + "/Locked");
         },
         "Downloads", false, 1},
        {"unresolvable bookmark, usable path",
         [this] {
             storeChosenFolder(makeFolder("Chosen"));
             settings->setRaw(Keys::recordingFolderBookmark, QByteArray("\x01opaque"));
         },
         "Chosen", true, 0},
        {"path only", [this] { settings->setRaw(Keys::recordingFolderPath, makeFolder("Chosen")); }, "Chosen",
         true, 0},
        {"stored path is Downloads", [this] { storeChosenFolder(folders->downloads); }, "Downloads", false,
         0},
        {"empty stored path", [this] { settings->setRaw(Keys::recordingFolderPath, QString()); }, "Downloads",
         false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings = std::make_shared<MemoryKeyValueStore>();
        bookmarks = std::make_shared<testsupport::FakeBookmarks>();
        folders->readOnly.clear();
        notices.clear();
        c.arrange();
        const auto store = makeStore();
        EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(root + "/" + c.expectedFolder));
        EXPECT_EQ(hasFolderKeys(), c.keysKept);
        EXPECT_EQ(notices.size(), c.notices);
        if (c.keysKept) {
            // The bookmark is made anew at every launch and the folder's access is held.
            EXPECT_EQ(settings->text(Keys::recordingFolderPath), root + "/" + c.expectedFolder);
            const auto bookmark = settings->bytes(Keys::recordingFolderBookmark);
            ASSERT_TRUE(bookmark.has_value());
            EXPECT_TRUE(bookmark->startsWith("bookmark:") && !bookmark->startsWith("bookmark:0:"));
            EXPECT_EQ(bookmarks->heldCount(), 1);
        } else {
            EXPECT_EQ(bookmarks->heldCount(), 0);
        }
    }
}

TEST_F(RecordingFolderTest, DeletedFolderNoticeNamesTheStoredPath) {
    storeChosenFolder(root + "/Deleted");
    const auto store = makeStore();
    EXPECT_EQ(notices, QStringList{downloadsNotice(root + "/Deleted")});
}

TEST_F(RecordingFolderTest, AStaleBookmarkIsMadeAnew) {
    const QString chosen = makeFolder("Chosen");
    storeChosenFolder(chosen);
    bookmarks->reportStale = true;
    const auto store = makeStore();
    EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(chosen));
    EXPECT_GE(bookmarks->created, 1);
    EXPECT_NE(settings->bytes(Keys::recordingFolderBookmark), QByteArray("bookmark:0:") + chosen.toUtf8());
}

// The folder files go to by default is Downloads, made when it is missing; where it cannot be made
// or written, the application's own folder, made for the user alone. Never the temporary folder.
// The recording folder and the export panel's first folder both end there, and the notice of a
// lost folder names it.
TEST_F(RecordingFolderTest, WithoutAUsableDownloadsFolderTheApplicationsOwnFolderTakesOver) {
    const QString ownNotice =
        QStringLiteral("The configured folder is missing or inaccessible (%1). Automatically "
                       "fell back to the application's folder (%2).");
    enum class Downloads { missing, readOnly, cannotBeMade };
    const struct {
        const char *name;
        Downloads downloads;
        bool endsInDownloads;
    } cases[] = {
        {"no Downloads folder yet", Downloads::missing, true},
        {"a Downloads folder that cannot be written", Downloads::readOnly, false},
        {"a Downloads folder that cannot be made", Downloads::cannotBeMade, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root));
        settings = std::make_shared<MemoryKeyValueStore>();
        notices.clear();
        folders->readOnly.clear();
        folders->downloads = root + "/Downloads";
        switch (c.downloads) {
        case Downloads::missing:
            break;
        case Downloads::readOnly:
            makeFolder("Downloads");
            folders->readOnly.insert(folders->downloads);
            break;
        case Downloads::cannotBeMade: {
            QFile blocker(root + "/blocker");
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            folders->downloads = root + "/blocker/Downloads";
            break;
        }
        }
        const QString expected = c.endsInDownloads ? folders->downloads : folders->applicationFiles;
        // A path that looks like a placeholder must not pull the other text into the notice.
        const QString odd = root + "/gone %2 100%";
        storeChosenFolder(odd);

        auto store = makeStore();
        EXPECT_EQ(store->recordingFolderURL(), QUrl::fromLocalFile(expected));
        EXPECT_EQ(store->defaultDownloadsURL(), QUrl::fromLocalFile(expected));
        EXPECT_EQ(store->pdfExportFolderURL(), QUrl::fromLocalFile(expected));
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(notices,
                  QStringList{c.endsInDownloads ? downloadsNotice(odd) : ownNotice.arg(odd, expected)});
        if (!c.endsInDownloads) {
            EXPECT_EQ(QFileInfo(expected).permissions() &
                          (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                      QFileDevice::Permissions());
        }
    }
}

TEST_F(RecordingFolderTest, WithoutACallbackTheNoticeGoesToTheNotifier) {
    storeChosenFolder(root + "/Deleted");
    PreferencesStore store(settings, {}, PreferencesPlatform{bookmarks, folders, notifier});
    EXPECT_EQ(notifier.failures, QStringList{downloadsNotice(root + "/Deleted")});
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(RecordingFolderTest, ExportFolderProposal) {
    const struct {
        const char *name;
        std::optional<QString> stored;
        QString expected; // empty: Downloads
    } cases[] = {
        {"nothing remembered", std::nullopt, QString()},
        {"remembered", QStringLiteral("/srv/reports"), QStringLiteral("/srv/reports")},
        {"remembered but deleted", QStringLiteral("/no/such/folder"), QStringLiteral("/no/such/folder")},
        {"relative to home", QStringLiteral("~/Documents"), QString()},
        {"relative", QStringLiteral("reports"), QString()},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings = std::make_shared<MemoryKeyValueStore>();
        if (c.stored) settings->setRaw(Keys::lastPDFExportFolderPath, *c.stored);
        const auto store = makeStore();
        EXPECT_EQ(store->pdfExportFolderURL(),
                  QUrl::fromLocalFile(c.expected.isEmpty() ? folders->downloads : c.expected));
    }
}

TEST_F(RecordingFolderTest, RememberedExportFolderIsThePdfsFolder) {
    const auto store = makeStore();
    store->rememberPDFExportFolder(QUrl::fromLocalFile(QStringLiteral("/srv/reports/2024/Report é.pdf")));
    EXPECT_EQ(settings->text(Keys::lastPDFExportFolderPath), QStringLiteral("/srv/reports/2024"));
    EXPECT_EQ(store->pdfExportFolderURL(), QUrl::fromLocalFile(QStringLiteral("/srv/reports/2024")));
    store->rememberPDFExportFolder(QUrl(QStringLiteral("https://example.org/r.pdf")));
    EXPECT_EQ(settings->text(Keys::lastPDFExportFolderPath), QStringLiteral("/srv/reports/2024"));
}

} // namespace
} // namespace rythmora
