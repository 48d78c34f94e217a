// A preferences store over an in-memory key-value store, with folders in a temporary folder,
// bookmarks whose staleness and failures the test decides, and the notices it sends.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/platform/collected_notices.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace rythmora::testsupport {

// Real existence checks, but writability is the test's to decide (the tests run as root, where
// permissions do not bind).
class FakeFolders final : public FolderAccess {
  public:
    QString downloads;
    QString applicationFiles;
    QSet<QString> readOnly;

    QString downloadsFolder() const override { return downloads; }
    QString applicationFilesFolder() const override { return applicationFiles; }
    bool isUsableFolder(const QString &path) const override {
        return SystemFolderAccess().isUsableFolder(path) && !readOnly.contains(QDir::cleanPath(path));
    }
};

// Opaque bookmarks "bookmark:<generation>:<path>" that resolve while the path exists. Keeps count
// of the access held on each folder and fails the test on a stop without a start.
class FakeBookmarks final : public BookmarkService {
  public:
    bool failCreation = false;
    bool reportStale = false;
    int created = 0;
    int starts = 0;
    QHash<QString, int> held;

    std::optional<QByteArray> createBookmark(const QUrl &url) override {
        if (failCreation || !url.isLocalFile() || !QFileInfo::exists(url.toLocalFile())) return std::nullopt;
        ++created;
        return QByteArray("bookmark:") + QByteArray::number(created) + ":" + url.toLocalFile().toUtf8();
    }
    std::optional<ResolvedBookmark> resolveBookmark(const QByteArray &bookmark) override {
        const QList<QByteArray> parts = bookmark.split(':');
        if (parts.size() != 3 || parts[0] != "bookmark") return std::nullopt;
        const QString path = QString::fromUtf8(parts[2]);
        if (!QFileInfo::exists(path)) return std::nullopt;
        return ResolvedBookmark{QUrl::fromLocalFile(path), reportStale};
    }
    bool startAccess(const QUrl &url) override {
        ++starts;
        ++held[url.toLocalFile()];
        return true;
    }
    void stopAccess(const QUrl &url) override {
        if (--held[url.toLocalFile()] < 0)
            ADD_FAILURE() << "access stopped without a start: " << url.toLocalFile().toStdString();
    }
    int heldCount() const {
        int total = 0;
        for (int n : held)
            total += n;
        return total;
    }
};

class PreferencesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = QDir::cleanPath(dir.path());
        folders->downloads = makeFolder("Downloads");
        folders->applicationFiles = root + "/data/Rythmora/Files";
    }

    QString makeFolder(const QString &name) {
        const QString path = root + "/" + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    std::unique_ptr<PreferencesStore> makeStore() {
        return std::make_unique<PreferencesStore>(
            settings, [this](const QString &notice) { notices << notice; },
            PreferencesPlatform{bookmarks, folders, notifier});
    }

    QTemporaryDir dir;
    QString root;
    std::shared_ptr<MemoryKeyValueStore> settings = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    std::shared_ptr<FakeBookmarks> bookmarks = std::make_shared<FakeBookmarks>();
    QStringList notices;
    // Where the fallback notice would go without the callback.
    CollectedNotices notifier;
};

} // namespace rythmora::testsupport
