// Attachments carry a patient's name and health data: private folders, private files, no two
// exports replacing each other, and nothing left older than a day.
#include "platform/mail_attachment_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rythmora {
namespace {

// The path's own permission bits, setuid, setgid and sticky included, without following a link; 0
// when lstat fails, which no expected mode equals.
mode_t modeOf(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Empty when the file cannot be opened, so a missing file fails the content check instead of
// stopping the test.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets a file's modification time to `secondsAgo` before `now`.
void age(const QString &path, const QDateTime &now, qint64 secondsAgo) {
    // Access and modification time both become now minus secondsAgo in whole seconds;
    // AT_SYMLINK_NOFOLLOW ages a link itself rather than its target, as the stale-link case needs.
    // A failed ASSERT here leaves only this function, not the test.
    const timespec when{static_cast<time_t>(now.toSecsSinceEpoch() - secondsAgo), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class MailAttachments : public ::testing::Test {
  protected:
    QTemporaryDir root_;
    // Three levels below the temporary root and not created beforehand, so a successful write
    // shows the store made the missing folders itself.
    QString base() const { return root_.filePath(QStringLiteral("cache/app/mail-attachments")); }
};

TEST_F(MailAttachments, DefaultFolderIsUnderTheUsersCache) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    ASSERT_FALSE(cache.isEmpty());
    EXPECT_EQ(MailAttachmentStore::defaultBaseFolder(), cache + QStringLiteral("/Rythmora/mail-attachments"));
}

TEST_F(MailAttachments, PrivateFolderPrivateFileMeaningfulName) {
    // A permissive umask must not open the folders or the file to others.
    const mode_t previous = ::umask(0);
    // With umask 0 nothing narrows the modes the store asks for, so the 0700 and 0600 checks below
    // come from the store alone.
    const MailAttachmentStore store(base());
    const auto written = store.write(QStringLiteral("Rapport-HRV-Jean-Dupont-2026-12-15.pdf"), "%PDF-1");
    ::umask(previous);
    ASSERT_TRUE(written.path) << written.error.toStdString();
    const QFileInfo file(*written.path);
    EXPECT_EQ(file.fileName(), QStringLiteral("Rapport-HRV-Jean-Dupont-2026-12-15.pdf"));
    EXPECT_EQ(contentsOf(*written.path), QByteArray("%PDF-1"));
    EXPECT_EQ(modeOf(*written.path), 0600u);
    // The attachment sits in a folder of its own one level below base, and both folders must be
    // owner-only.
    EXPECT_EQ(modeOf(file.path()), 0700u);
    EXPECT_EQ(modeOf(base()), 0700u);
    // The per-export folder's parent is base itself, so each export gets its own subfolder
    // directly under base.
    EXPECT_EQ(QFileInfo(file.path()).path(), QDir::cleanPath(base()));
    // Nothing but the attachment is left in its folder.
    EXPECT_EQ(QDir(file.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{file.fileName()});
}

TEST_F(MailAttachments, TwoExportsOfTheSameNameKeepTheirOwnFiles) {
    const MailAttachmentStore store(base());
    const QString name = QStringLiteral("Rapport-HRV-2026-12-15.pdf");
    const auto first = store.write(name, "first");
    // The same name twice: each export lands in its own folder, so the second keeps the exact file
    // name without replacing the first.
    const auto second = store.write(name, "second");
    ASSERT_TRUE(first.path && second.path);
    EXPECT_NE(*first.path, *second.path);
    EXPECT_EQ(QFileInfo(*second.path).fileName(), name);
    EXPECT_EQ(contentsOf(*first.path), QByteArray("first"));
    EXPECT_EQ(contentsOf(*second.path), QByteArray("second"));
}

TEST_F(MailAttachments, AnOpenBaseFolderIsClosedFirst) {
    ASSERT_TRUE(QDir().mkpath(base()));
    // A base left open to everyone beforehand is narrowed to 0700 and used, not refused.
    ASSERT_EQ(::chmod(QFile::encodeName(base()).constData(), 0777), 0);
    const auto written = MailAttachmentStore(base()).write(QStringLiteral("a.pdf"), "x");
    ASSERT_TRUE(written.path) << written.error.toStdString();
    EXPECT_EQ(modeOf(base()), 0700u);
}

TEST_F(MailAttachments, RefusesWhatIsNotAPrivateFolderOrAPlainName) {
    // A link where the base folder should be: another user could have made it point anywhere.
    const QString elsewhere = root_.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(base()).path()));
    // base() is now a link to elsewhere; the write must fail and put nothing in the target.
    ASSERT_TRUE(QFile::link(elsewhere, base()));
    const auto linked = MailAttachmentStore(base()).write(QStringLiteral("a.pdf"), "x");
    EXPECT_FALSE(linked.path);
    EXPECT_FALSE(linked.error.isEmpty());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    const MailAttachmentStore store(root_.filePath(QStringLiteral("other")));
    // An empty name, the dot names, any name with a separator and a 300-character name are each
    // refused with a message.
    for (const QString &bad :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../a.pdf"),
          QStringLiteral("a/b.pdf"), QString(300, QLatin1Char('a'))}) {
        const auto written = store.write(bad, "x");
        EXPECT_FALSE(written.path) << bad.toStdString();
        EXPECT_FALSE(written.error.isEmpty());
    }
}

TEST_F(MailAttachments, RefusesAnotherUsersBaseFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_TRUE(QDir().mkpath(base()));
    // Gives the base folder to another user and group; the store must refuse it and write nothing
    // there.
    ASSERT_EQ(::chown(QFile::encodeName(base()).constData(), 65534, 65534), 0);
    const auto written = MailAttachmentStore(base()).write(QStringLiteral("a.pdf"), "x");
    EXPECT_FALSE(written.path);
    EXPECT_TRUE(QDir(base()).isEmpty());
}

TEST_F(MailAttachments, StaleAttachmentsGoAtTheNextStart) {
    const MailAttachmentStore store(base());
    // The same now is passed to age and removeStale, so the ages below are exact relative to the
    // check.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto old = store.write(QStringLiteral("old.pdf"), "old");
    const auto recent = store.write(QStringLiteral("recent.pdf"), "recent");
    ASSERT_TRUE(old.path && recent.path);
    const QString oldFolder = QFileInfo(*old.path).path();
    const QString recentFolder = QFileInfo(*recent.path).path();
    // Just over a day, 24 h plus 60 s, makes the folder stale; 23 h keeps the other. The folders
    // are aged, not the files, so staleness goes by the per-export folder's time.
    age(oldFolder, now, qint64{24} * 3600 + 60);
    age(recentFolder, now, qint64{23} * 3600);
    // A stray link older than a day goes, and what it points to stays.
    const QString target = root_.filePath(QStringLiteral("keep.txt"));
    {
        QFile keep(target);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
    }
    const QString link = base() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(target, link));
    // Two days old and lying directly in base.
    age(link, now, qint64{2} * 24 * 3600);

    // Two removals: the old folder and the link; the recent folder and the file the link points to
    // both stay.
    EXPECT_EQ(store.removeStale(now), 2);
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    // isSymLink rather than exists, since exists would follow the link to its target, which still
    // exists.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(*recent.path), QByteArray("recent"));
    EXPECT_EQ(contentsOf(target), QByteArray("keep"));
    // Nothing to do without the folder.
    EXPECT_EQ(MailAttachmentStore(root_.filePath(QStringLiteral("none"))).removeStale(now), 0);
}

TEST_F(MailAttachments, DiscardRemovesOnlyItsOwnFolders) {
    const MailAttachmentStore store(base());
    const auto written = store.write(QStringLiteral("a.pdf"), "x");
    ASSERT_TRUE(written.path);
    const QString outside = root_.filePath(QStringLiteral("outside/a.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A path outside base is left alone, even with the same file name.
    store.discard(outside);
    EXPECT_TRUE(QFileInfo::exists(outside));
    store.discard(*written.path);
    // The whole per-export folder goes, not only the file, while base stays.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*written.path).path()));
    EXPECT_TRUE(QFileInfo::exists(base()));
}

} // namespace
} // namespace rythmora
