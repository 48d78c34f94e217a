/*
 * Tests SystemFolderAccess against the real file system: where it finds the Downloads folder and
 * the application's own files folder from the XDG locations in the environment, and which paths
 * isUsableFolder accepts. The tests expect XDG_CONFIG_HOME and XDG_DATA_HOME to point into a test
 * home. The first test writes user-dirs.dirs there and removes it afterwards; the probe test
 * changes the working directory and sets it back to the home path.
 */
#include "platform/folder_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace rythmora {
namespace {

TEST(SystemFolderAccessTest, DownloadsFollowsTheDesktopsUserFolders) {
    SystemFolderAccess folders;
    const QString home = QDir::homePath();
    // The test home has no user-dirs.dirs, as on a fresh account.
    EXPECT_EQ(folders.downloadsFolder(), home + "/Downloads");

    // With this file present, "$HOME/Fetched/" must be expanded against the home path and lose its
    // trailing slash, as the check after the write expects.
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
    {
        QFile file(userDirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched/\"\n");
    }
    EXPECT_EQ(folders.downloadsFolder(), home + "/Fetched");
    QFile::remove(userDirs);
}

TEST(SystemFolderAccessTest, TheApplicationsOwnFolderIsInTheUsersDataFolder) {
    const QString own = SystemFolderAccess().applicationFilesFolder();
    EXPECT_EQ(own, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")) + "/Rythmora/Files");
}

TEST(SystemFolderAccessTest, UsableFolderProbe) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/folder"));
    {
        QFile file(root + "/file");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/folder", root + "/link-to-folder"));
    // A link whose target never exists, so the path is present as a link but leads nowhere.
    ASSERT_TRUE(QFile::link(root + "/missing", root + "/dangling"));

    const SystemFolderAccess folders;
    const struct {
        const char *name;
        QString path;
        bool usable;
    } cases[] = {
        {"folder", root + "/folder", true},
        {"link to a folder", root + "/link-to-folder", true},
        {"trailing separator", root + "/folder/", true},
        {"file", root + "/file", false},
        {"missing", root + "/missing", false},
        {"dangling link", root + "/dangling", false},
        {"empty", QString(), false},
        {"relative", QStringLiteral("folder"), false},
    };
    QDir::setCurrent(root); // so the relative case would exist if it were looked up
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The relative "folder" is refused even though root/folder exists in the current
        // directory, so only absolute paths can pass.
        EXPECT_EQ(folders.isUsableFolder(c.path), c.usable);
    }
    QDir::setCurrent(QDir::homePath());
}

TEST(SystemFolderAccessTest, ReadOnlyFolderIsNotUsable) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Read and search for the owner but no write: the folder exists and can be listed, yet cannot
    // take new files.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(SystemFolderAccess().isUsableFolder(dir.path()));
    // Owner write is given back before the temporary folder is removed at the end of the scope.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace rythmora
