/*
 * Checks moveItemToTrash when the generic data folder is missing. The test deletes that folder,
 * switches to an empty temporary working folder and trashes a file. The file must end up in the
 * data folder's Trash/files and nothing may appear in the working folder. A path that does not
 * exist must give false.
 */
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// Without ~/.local/share Qt reports success yet moves the file into the working folder.
TEST(Trash, AnItemLandsInTheTrashEvenWithoutTheDataFolderNeverInTheWorkingFolder) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_FALSE(dataHome.isEmpty());
    QTemporaryDir files(QDir::homePath() + QStringLiteral("/trash-XXXXXX"));
    QTemporaryDir working(QDir::homePath() + QStringLiteral("/working-XXXXXX"));
    const QString path = files.filePath(QStringLiteral("RR_gone.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("812\n");
    file.close();
    // Deletes the whole writable data folder to set up the case under test.
    ASSERT_TRUE(QDir(dataHome).removeRecursively());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));

    const bool moved = moveItemToTrash(path);
    const QStringList leftInWorking = QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The working folder is restored right after the call and before any check, so later tests
    // keep their original working folder.
    QDir::setCurrent(before);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(leftInWorking.isEmpty()) << leftInWorking.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/RR_gone.txt")));
    EXPECT_FALSE(moveItemToTrash(files.filePath(QStringLiteral("never-there.txt"))));
}

} // namespace
} // namespace rythmora
