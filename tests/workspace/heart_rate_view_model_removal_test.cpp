// Records taken out of the workspace: the request waiting for confirmation, the repair of the
// selection, and the files moved to a Trash of the test's own ($XDG_DATA_HOME/Trash).
#include "tests/workspace/view_model_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

class RecordRemoval : public testsupport::ViewModelFixture {
  public:
    void SetUp() override {
        ViewModelFixture::SetUp();
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        dataHome = root + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        // Listed by name, a.txt first: display order is then plain to read.
        for (const char *name : {"c.txt", "a.txt", "d.txt", "b.txt"}) {
            PersistedOpenedRecord record = storedRecord(QString::fromLatin1(name));
            record.fileURL = writeRecordedFile(record.displayName, record.intervals);
            records.append(record);
        }
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previousDataHome_); }

    // A view model over the four records, with one of them displayed.
    void open(const QString &displayed = QStringLiteral("a.txt")) {
        prepare({records, id(displayed), RecordSortOption::name, true});
        vm = makeViewModel();
        nextTurn();
    }
    QUuid id(const QString &name) const {
        for (const PersistedOpenedRecord &record : records)
            if (record.displayName == name) return record.id;
        return {};
    }
    QSet<QUuid> ids(const QStringList &names) const {
        QSet<QUuid> set;
        for (const QString &name : names)
            set.insert(id(name));
        return set;
    }
    QStringList listedNames() const {
        QStringList names;
        for (const auto &record : vm->sortedRecords())
            names << record->displayName();
        return names;
    }
    QString displayedName() const {
        const auto record = vm->selectedRecord();
        return record ? record->displayName() : QString();
    }

    QString dataHome;
    QList<PersistedOpenedRecord> records;
    std::unique_ptr<HeartRateViewModel> vm;

  private:
    QByteArray previousDataHome_;
};

TEST_F(RecordRemoval, ARequestNamesTheListedRecordsInDisplayOrder) {
    records[3].fileURL.reset(); // b.txt has no file
    open();

    vm->requestRemoval(true,
                       ids({QStringLiteral("d.txt"), QStringLiteral("b.txt"), QStringLiteral("a.txt")}) |
                           QSet<QUuid>{QUuid::createUuid()});
    ASSERT_TRUE(vm->pendingSidebarRemoval());
    const auto first = *vm->pendingSidebarRemoval();
    EXPECT_EQ(first.mode, HeartRateViewModel::SidebarRemovalMode::moveToTrash);
    EXPECT_EQ(first.recordIDs, (QList<QUuid>{id(QStringLiteral("a.txt")), id(QStringLiteral("b.txt")),
                                             id(QStringLiteral("d.txt"))}));
    EXPECT_EQ(first.names,
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt")}));
    EXPECT_EQ(first.noDiskFileCount, 1);

    // Nothing listed among them: the earlier request stays.
    vm->requestRemoval(false, QSet<QUuid>{QUuid::createUuid()});
    EXPECT_EQ(vm->pendingSidebarRemoval(), first);

    // None given: the selection; with nothing selected, nothing happens.
    vm->setSidebarSelection(ids({QStringLiteral("c.txt"), QStringLiteral("a.txt")}));
    vm->requestRemoval(false);
    ASSERT_TRUE(vm->pendingSidebarRemoval());
    EXPECT_NE(vm->pendingSidebarRemoval()->id, first.id);
    EXPECT_EQ(vm->pendingSidebarRemoval()->mode, HeartRateViewModel::SidebarRemovalMode::removeFromList);
    EXPECT_EQ(vm->pendingSidebarRemoval()->names,
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    const auto second = *vm->pendingSidebarRemoval();
    vm->setSidebarSelection({});
    vm->requestRemoval(true);
    EXPECT_EQ(vm->pendingSidebarRemoval(), second);
    EXPECT_EQ(vm->openedRecords().size(), 4); // nothing removed before the confirmation
}

TEST_F(RecordRemoval, ConfirmingRemovesFromTheListAndLeavesTheFiles) {
    open();
    const int savesBefore = storage->saves;
    vm->confirmPendingRemoval(); // nothing pending
    nextTurn();
    EXPECT_EQ(vm->openedRecords().size(), 4);
    EXPECT_EQ(storage->saves, savesBefore);

    vm->requestRemoval(false, ids({QStringLiteral("c.txt")}));
    vm->confirmPendingRemoval();
    EXPECT_EQ(vm->pendingSidebarRemoval(), std::nullopt);
    EXPECT_EQ(listedNames(),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt")}));
    EXPECT_TRUE(QFileInfo::exists(records[0].fileURL->toLocalFile()));
    nextTurn();
    EXPECT_EQ(stored().records.size(), 3);
}

TEST_F(RecordRemoval, FilesGoToTheTrashWithTheirTrashInfo) {
    open();
    const QString path = records[1].fileURL->toLocalFile(); // a.txt, displayed
    vm->requestRemoval(true, ids({QStringLiteral("a.txt")}));
    vm->confirmPendingRemoval();

    EXPECT_FALSE(QFileInfo::exists(path));
    const QString trashed = dataHome + QStringLiteral("/Trash/files/a.txt");
    EXPECT_TRUE(QFileInfo(trashed).isFile());
    QFile info(dataHome + QStringLiteral("/Trash/info/a.txt.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Trash Info]\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath="))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nDeletionDate="))) << qPrintable(text);

    EXPECT_EQ(listedNames(),
              (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt")}));
    EXPECT_EQ(displayedName(), QStringLiteral("d.txt"));
    nextTurn();
    EXPECT_EQ(vm->sidebarRemovalError(), std::nullopt);
}

// A record without a file and one whose file was deleted meanwhile leave the list; one whose file
// the Trash refuses stays, with its file, and only its name is reported, one turn later.
TEST_F(RecordRemoval, WhatTheTrashRefusesStaysAndIsReportedAfterwards) {
    records[3].fileURL.reset(); // b.txt has no file
    open(QStringLiteral("c.txt"));
    ASSERT_TRUE(QFile::remove(records[2].fileURL->toLocalFile())); // d.txt deleted behind our back
    // A Trash that cannot be made: its place is taken by a plain file.
    ASSERT_TRUE(QDir().mkpath(dataHome));
    QFile blocker(dataHome + QStringLiteral("/Trash"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    vm->setSidebarSelection(ids({QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt")}));
    vm->requestRemoval(true);
    vm->confirmPendingRemoval();

    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    const auto kept = vm->selectedRecord();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->displayName(), QStringLiteral("c.txt"));
    EXPECT_EQ(kept->fileURL(), records[0].fileURL);
    EXPECT_TRUE(QFileInfo::exists(records[0].fileURL->toLocalFile()));
    EXPECT_EQ(vm->selectedRecordIDs(), ids({QStringLiteral("c.txt")}));
    EXPECT_EQ(vm->sidebarRemovalError(), std::nullopt);

    nextTurn();
    EXPECT_EQ(vm->sidebarRemovalError(),
              QStringLiteral("The following files could not be moved to the Trash: c.txt"));
    EXPECT_EQ(stored().records.size(), 2);
}

} // namespace
} // namespace rythmora
