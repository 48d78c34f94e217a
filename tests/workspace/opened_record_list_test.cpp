// The opened records on their own, with the window's part played by the hooks: the saves asked
// for and the one alert shown.
#include "tests/workspace/view_model_fixture.h"
#include "workspace/opened_record_list.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::sampleIntervals;
using testsupport::storedRecord;

// Writes each interval rounded to no decimals, one per line with no final newline, as an R-R file
// body: {812.4, 900} gives "812\n900".
QString textOf(const QList<double> &intervals) {
    QStringList lines;
    for (double interval : intervals)
        lines << QString::number(interval, 'f', 0);
    return lines.join(QLatin1Char('\n'));
}

// Stands in for the window: the save hook counts saves, the current-alert hook reports the id of
// the alert last shown, and the show hook keeps that alert so tests can read it.
class OpenedRecordListTest : public testsupport::ViewModelFixture {
  public:
    void SetUp() override {
        ViewModelFixture::SetUp();
        remake();
    }

    // A list of a new launch: nothing listed, nothing read yet.
    void remake() {
        // A fresh list over the fixture's shared services, so earlier cases leave no records,
        // selection or sort behind.
        list = std::make_unique<OpenedRecordList>(
            OpenedRecordList::Services{*preferences, *bookmarks, notices, *recents, clock},
            OpenedRecordList::Hooks{[this] { ++saves; },
                                    [this]() -> std::optional<QUuid> {
                                        // The list learns from this id whether its own alert is
                                        // still up; the import-failure test swaps in another alert
                                        // to see the next failure told on its own.
                                        return shownAlert ? std::optional<QUuid>(shownAlert->id)
                                                          : std::nullopt;
                                    },
                                    [this](const RecordingAlertInfo &alert) { shownAlert = alert; }});
        // Cleared after the list is built, so each case counts only the saves and alerts its own
        // steps cause.
        saves = 0;
        shownAlert.reset();
    }

    // An import of these intervals under that name, displayed; its identifier.
    QUuid add(const QString &name, const QList<double> &intervals = sampleIntervals(),
              const std::optional<QUrl> &url = std::nullopt) {
        // A parse failure shows up here as a failed expectation rather than a null id.
        EXPECT_TRUE(list->importParsedFile(textOf(intervals), name, url, std::nullopt, std::nullopt));
        // The import displays what it imported, so the selection is the record's id; a null QUuid
        // stands for nothing displayed.
        return list->selectedRecordID().value_or(QUuid());
    }

    // A stored record of a file, listed as a launch restores it: not read from its file yet.
    std::shared_ptr<OpenedRecord> restore(const QString &name, const QList<double> &fileIntervals) {
        // The file on disk holds the same intervals as the stored record, so a later reload that
        // finds it unchanged keeps them.
        PersistedOpenedRecord stored = storedRecord(name);
        stored.intervals = fileIntervals;
        stored.fileURL = writeRecordedFile(name, fileIntervals);
        // Built through fromPersisted and set on the list directly rather than imported, so the
        // record is listed but its file has not been read this launch.
        auto record =
            std::shared_ptr<OpenedRecord>(OpenedRecord::fromPersisted(stored, *preferences, *bookmarks));
        OpenedRecordList::Records records = list->openedRecords();
        records.append(record);
        list->setOpenedRecords(records);
        return record;
    }

    // Files live in the fixture's recording folder, so a name alone finds, rewrites or removes
    // them.
    QString pathOf(const QString &name) const { return recordingFolder + QLatin1Char('/') + name; }

    // Names in the list's sorted order, used to check that the sort option and direction took
    // effect.
    QStringList namesInDisplayOrder() const {
        QStringList names;
        for (const std::shared_ptr<OpenedRecord> &record : list->sortedRecords())
            names << record->displayName();
        return names;
    }

    std::unique_ptr<OpenedRecordList> list;
    int saves = 0;
    std::optional<RecordingAlertInfo> shownAlert;
};

// Each case opens a.txt at a known location, then displays other.txt, and imports once more to see
// whether the list reuses the first record or adds a third.
TEST_F(OpenedRecordListTest, AnImportFindsTheRecordAlreadyOpenForItsFile) {
    const QList<double> intervals = sampleIntervals(120, 800);
    const QList<double> others = sampleIntervals(120, 900);
    const QUrl here = QUrl::fromLocalFile(pathOf(QStringLiteral("a.txt")));
    const QUrl elsewhere = QUrl::fromLocalFile(root + QStringLiteral("/elsewhere/a.txt"));
    struct Case {
        const char *name;
        QString displayName;
        QList<double> intervals;
        std::optional<QUrl> url;
        bool sameRecord;
    };
    const Case cases[] = {
        {"the same location, whatever it now holds", QStringLiteral("renamed.txt"), others, here, true},
        {"the same name and intervals elsewhere", QStringLiteral("a.txt"), intervals, elsewhere, true},
        {"the same name and intervals without a location", QStringLiteral("a.txt"), intervals, std::nullopt,
         true},
        {"the same name with other intervals", QStringLiteral("a.txt"), others, elsewhere, false},
        {"the same intervals under another name", QStringLiteral("b.txt"), intervals, elsewhere, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        // Kept to prove the reused record is the very same object, not a copy made by the import.
        const QUuid first = add(QStringLiteral("a.txt"), intervals, here);
        const std::shared_ptr<OpenedRecord> firstRecord = list->openedRecords().first();
        const QUuid second = add(QStringLiteral("other.txt"), sampleIntervals(120, 700));
        // With the second record displayed, a reuse has to switch the display back to the first,
        // which the selection check shows.
        ASSERT_EQ(list->selectedRecordID(), second);

        const QUuid displayed = add(c.displayName, c.intervals, c.url);

        // Two records when the import matched the first, three when it added one.
        EXPECT_EQ(list->openedRecords().size(), c.sameRecord ? 2 : 3);
        EXPECT_EQ(displayed == first, c.sameRecord);
        EXPECT_EQ(list->selectedRecordIDs(), QSet<QUuid>{displayed});
        // Displayed as it stands, never refreshed by the import.
        EXPECT_EQ(list->openedRecords().first(), firstRecord);
        // The first record keeps the intervals it was opened with, even where the matching
        // location now holds others.
        EXPECT_EQ(firstRecord->intervals(), intervals);
    }
}

// Two restored records not yet read; gone.txt is deleted before it is selected, so its first read
// fails.
TEST_F(OpenedRecordListTest, ChangesAreAnnouncedStoredAndTheDisplayOnceItsReReadsAreDone) {
    const std::shared_ptr<OpenedRecord> gone = restore(QStringLiteral("gone.txt"), sampleIntervals());
    const std::shared_ptr<OpenedRecord> kept = restore(QStringLiteral("kept.txt"), sampleIntervals(120, 900));
    // The file is removed only after restore wrote it, so the record is listed but its read this
    // launch finds nothing.
    ASSERT_TRUE(QFile::remove(pathOf(QStringLiteral("gone.txt"))));

    QObject context;
    QList<std::optional<QUuid>> selectionAnnounced;
    QList<qsizetype> countsAnnounced;
    QList<std::optional<QUuid>> displays;
    // Records what the list reports at the moment each announcement fires, so the order and timing
    // of its changes can be checked.
    QObject::connect(list.get(), &OpenedRecordList::changed, &context, [&](ViewModelProperty property) {
        if (property == ViewModelProperty::selectedRecordID) selectionAnnounced << list->selectedRecordID();
        if (property == ViewModelProperty::openedRecords) countsAnnounced << list->openedRecords().size();
    });
    QObject::connect(list.get(), &OpenedRecordList::displayedRecordChanged, &context,
                     [&] { displays << list->selectedRecordID(); });
    // Saves from the restores are dropped, leaving only those caused by the selection.
    saves = 0;

    // Selecting gone.txt reads its file, finds it missing, removes the record, alerts, and falls
    // back to kept.txt.
    list->select(gone->id());

    // The record whose file is gone leaves; the last one listed is displayed, read in turn, and
    // only then announced as displayed, once.
    EXPECT_EQ(selectionAnnounced, (QList<std::optional<QUuid>>{gone->id(), kept->id()}));
    // The removal announces the list once, with one record left.
    EXPECT_EQ(countsAnnounced, (QList<qsizetype>{1}));
    EXPECT_EQ(displays, (QList<std::optional<QUuid>>{kept->id()}));
    ASSERT_TRUE(shownAlert);
    EXPECT_EQ(shownAlert->title, QStringLiteral("File Not Found"));
    EXPECT_EQ(list->selectedRecordIDs(), QSet<QUuid>{kept->id()});
    // At least one save, since the list changed; the exact count is left open.
    EXPECT_GE(saves, 1);

    // The same record again: nothing to display anew.
    list->select(kept->id());
    // Still one display announcement: kept.txt was already displayed and already read.
    EXPECT_EQ(displays.size(), 1);
}

// Each case restores r.txt, sets choices on its session, replaces or deletes the file, reloads,
// and checks what stays; unreadable text keeps the listed intervals, a missing file removes the
// record.
TEST_F(OpenedRecordListTest, AReloadFollowsTheFileOnceALaunch) {
    const QList<double> listed = sampleIntervals(120, 800);
    const QList<double> changed = sampleIntervals(150, 850);
    struct Case {
        const char *name;
        std::optional<QString> fileText; // none: the file is gone
        bool stays;
        QList<double> intervals;
        QString alert;
    };
    const Case cases[] = {
        {"unchanged", textOf(listed), true, listed, QString()},
        {"other intervals", textOf(changed), true, changed, QString()},
        {"no interval left", QStringLiteral("no numbers here\n"), true, listed,
         QStringLiteral("File Could Not Be Read")},
        {"gone", std::nullopt, false, {}, QStringLiteral("File Not Found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        const std::shared_ptr<OpenedRecord> record = restore(QStringLiteral("r.txt"), listed);
        // Set before the reload, so the checks below show that user choices outlive any rebuild of
        // the record.
        record->session().setFilterLevel(ArtifactCorrectionLevel::strong);
        const FrequencyBandCutoffs cutoffs{0.05, 0.16, 0.42};
        record->session().setBandCutoffs(cutoffs);
        // Removed first so that the gone case leaves no file, and the other cases write fresh
        // text.
        QFile::remove(pathOf(QStringLiteral("r.txt")));
        if (c.fileText) {
            QFile file(pathOf(QStringLiteral("r.txt")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileText->toUtf8());
        }

        // A record restored but not yet read is read here for the first time this launch.
        list->reloadRecord(record);

        const std::shared_ptr<OpenedRecord> now = list->recordWithID(record->id());
        // Looked up again by id, as the reload may hand back a rebuilt record in its place.
        ASSERT_EQ(bool(now), c.stays);
        EXPECT_EQ(shownAlert ? shownAlert->title : QString(), c.alert);
        if (!now) continue;
        EXPECT_EQ(now->intervals(), c.intervals);
        // Rebuilt or not, the user's choices stay.
        EXPECT_EQ(now->session().filterLevel(), ArtifactCorrectionLevel::strong);
        EXPECT_EQ(now->session().bandCutoffs(), cutoffs);

        // Read once a launch: a later change of the file waits for the next one.
        writeRecordedFile(QStringLiteral("r.txt"), sampleIntervals(90, 700));
        // A second reload in the same launch does not read the file again, so the intervals stay
        // those of the first read.
        list->reloadRecord(now);
        EXPECT_EQ(list->recordWithID(record->id())->intervals(), c.intervals);
    }
}

// Four records sorted by name; a selection is made as a click then a range, a set is removed, and
// the displayed record and the rest of the selection are checked.
TEST_F(OpenedRecordListTest, RemovingTheDisplayedRecordDisplaysTheLastInTheCurrentOrder) {
    struct Case {
        const char *name;
        bool ascending;
        QStringList selectedInOrder; // the first clicked, then the range to the rest
        QStringList removed;
        QString displayed;
        QSet<QString> selected;
    };
    // Listed a b c d ascending, d c b a descending. A range from a to c displays c, its far end.
    const Case cases[] = {
        {"alone, ascending", true, {"b"}, {"b"}, "d", {"d"}},
        {"alone, descending", false, {"b"}, {"b"}, "a", {"a"}},
        {"in a range, ascending", true, {"a", "b", "c"}, {"c"}, "b", {"a", "b"}},
        {"in a range, descending", false, {"a", "b", "c"}, {"c"}, "a", {"a", "b"}},
        {"another one", true, {"a", "b"}, {"d"}, "b", {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        QHash<QString, QUuid> ids;
        // Added out of order, so the checked order comes from the sort option, not from insertion.
        for (const char *name : {"c", "a", "d", "b"})
            ids.insert(QString::fromLatin1(name), add(QString::fromLatin1(name)));
        list->setSortOption(RecordSortOption::name);
        list->setSortAscending(c.ascending);
        ASSERT_EQ(namesInDisplayOrder(),
                  c.ascending ? (QStringList{"a", "b", "c", "d"}) : (QStringList{"d", "c", "b", "a"}));
        // Turns case names into record ids through the map filled above.
        const auto idsOf = [&ids](const auto &names) {
            QSet<QUuid> set;
            for (const QString &name : names)
                set.insert(ids.value(name));
            return set;
        };
        // The first call sets the clicked record, the second widens to the range, so the displayed
        // record is the range's far end, as the case comment describes.
        list->setSidebarSelection(idsOf(QStringList{c.selectedInOrder.first()}));
        list->setSidebarSelection(idsOf(c.selectedInOrder));

        // Examples: "alone, ascending" removes b from a b c d and nothing selected is left, so the
        // last listed, d, is displayed; "in a range, ascending" removes c from a b c, leaving a b,
        // so b, the last of them in order, is displayed; descending lists b before a, so a is.
        list->removeRecords(idsOf(c.removed));

        EXPECT_EQ(list->selectedRecordID(), ids.value(c.displayed));
        EXPECT_EQ(list->selectedRecordIDs(), idsOf(c.selected));
        // Only the removed names leave; the other records stay listed.
        EXPECT_EQ(list->openedRecords().size(), 4 - c.removed.size());
    }
}

// The list widens its own alert while that alert is still shown, and starts a new one once
// something else has replaced it.
TEST_F(OpenedRecordListTest, ImportFailuresGrowOneAlertOnlyWhileItIsShown) {
    const QUrl missing = QUrl::fromLocalFile(pathOf(QStringLiteral("missing.txt")));
    // A file with no intervals, so it opens but yields nothing to import.
    const QUrl empty = writeRecordedFile(QStringLiteral("empty.txt"), {});

    list->importFile(missing);
    ASSERT_TRUE(shownAlert);
    EXPECT_EQ(shownAlert->title, QStringLiteral("File Could Not Be Opened"));
    // The first alert is still shown, so the second failure joins it under a plural title naming
    // both files.
    list->importFile(empty);
    ASSERT_TRUE(shownAlert);
    EXPECT_EQ(shownAlert->title, QStringLiteral("Files Could Not Be Opened"));
    EXPECT_TRUE(shownAlert->message.contains(QStringLiteral("missing.txt")));
    EXPECT_TRUE(shownAlert->message.contains(QStringLiteral("empty.txt")));

    // Another alert took its place: the next failure is told on its own.
    shownAlert = RecordingAlertInfo(QStringLiteral("Something else"), QString());
    list->importFile(empty);
    ASSERT_TRUE(shownAlert);
    EXPECT_EQ(shownAlert->title, QStringLiteral("File Could Not Be Opened"));
    // The new alert names only the latest failure, not the earlier missing file.
    EXPECT_FALSE(shownAlert->message.contains(QStringLiteral("missing.txt")));
    // No failed import leaves a record behind.
    EXPECT_TRUE(list->openedRecords().isEmpty());
}

} // namespace
} // namespace rythmora
