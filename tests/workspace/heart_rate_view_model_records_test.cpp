// The record list: its display order, the multi-selection with its anchor, removal from the list,
// and the writes that follow the displayed record's session.
#include "tests/workspace/view_model_fixture.h"

#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace rythmora {
namespace {

using testsupport::storedRecord;
using testsupport::utc;

// Fixture for the record-list tests: each test calls prepareFive (or prepare) and then
// makeViewModel, and refers to records by their index in `five`. Because the list is sorted by
// name ascending, that index is also the display position.
class RecordList : public testsupport::ViewModelFixture {
  public:
    // r1 … r5, listed by name, ascending; nothing selected.
    void prepareFive() {
        // prepareFive runs once per case inside the table loops. Without emptying the list first,
        // each case would also store the records of every earlier case.
        five.clear();
        // Names rise from r1 to r5 while the dates fall (r1 latest, r5 earliest), so a list that
        // came out in date order could not pass for name order.
        for (int i = 1; i <= 5; ++i)
            five << storedRecord(QStringLiteral("r%1.txt").arg(i), RecordOrigin::imported,
                                 utc(2024, 5, 10 - i, 9, 0, 0));
        prepare({five, std::nullopt, RecordSortOption::name, true});
    }
    // Indexes count from 0, so id(1) is r2.txt.
    QUuid id(int index) const { return five[index].id; }
    QSet<QUuid> ids(const QList<int> &indexes) const {
        QSet<QUuid> set;
        for (int index : indexes)
            set.insert(id(index));
        return set;
    }
    // Turns -1, the tables' "none", into an empty optional so it can be compared directly with the
    // view model's optional IDs.
    std::optional<QUuid> idOrNone(int index) const {
        return index < 0 ? std::nullopt : std::optional<QUuid>(id(index));
    }
    // The displayed record (-1: none), the anchor and the selection, with the displayed session.
    void expectSelection(const HeartRateViewModel &vm, int displayed, int anchor,
                         const QList<int> &selected) const {
        // The displayed record is a single ID, separate from the multi-selection checked two lines
        // below; a record can be displayed and the anchor can be set while the selection holds
        // other records.
        EXPECT_EQ(vm.selectedRecordID(), idOrNone(displayed));
        EXPECT_EQ(vm.selectionAnchorID(), idOrNone(anchor));
        EXPECT_EQ(vm.selectedRecordIDs(), ids(selected));
        // Compares pointers, not values: the view model's analysis session must be the very
        // session object owned by the displayed record, or null when nothing is displayed.
        const std::shared_ptr<OpenedRecord> shown = vm.selectedRecord();
        EXPECT_EQ(vm.analysisSession(), shown ? &shown->session() : nullptr);
    }

    QList<PersistedOpenedRecord> five;
};

// Collects the IDs in the order the view model lists them, so a whole display order can be
// compared with one expectation.
QList<QUuid> idsOf(const HeartRateViewModel::RecordList &records) {
    QList<QUuid> ids;
    for (const auto &record : records)
        ids << record->id();
    return ids;
}

// ---- order ----

TEST_F(RecordList, DisplayOrderByEveryKeyAndDirection) {
    // Stored order 0 … 4. Equal dates fall back on the names; 2 and 4 are equal both ways, their
    // names differing in case only.
    const QList<PersistedOpenedRecord> records = {
        storedRecord(QStringLiteral("Session 10.txt"), RecordOrigin::imported, utc(2024, 5, 1, 10, 0, 0),
                     utc(2024, 4, 1, 8, 0, 0)),
        storedRecord(QStringLiteral("session 2.txt"), RecordOrigin::imported, utc(2024, 5, 1, 10, 0, 0)),
        storedRecord(QStringLiteral("Alpha.txt"), RecordOrigin::imported, utc(2024, 5, 3, 10, 0, 0),
                     utc(2024, 3, 1, 8, 0, 0)),
        storedRecord(QStringLiteral("beta.txt"), RecordOrigin::recorded, utc(2024, 5, 2, 10, 0, 0),
                     utc(2024, 5, 1, 10, 0, 0)),
        storedRecord(QStringLiteral("ALPHA.txt"), RecordOrigin::imported, utc(2024, 5, 3, 10, 0, 0)),
    };
    // No selection and no stored sort key or direction are given, so each case below sets both
    // before checking.
    prepare({records, std::nullopt, std::nullopt, std::nullopt});
    const auto vm = makeViewModel();

    struct Case {
        RecordSortOption option;
        bool ascending;
        QList<int> order;
    };
    // Traced for dateAdded ascending: 0 and 1 tie on their date added and fall back on the names,
    // so "session 2" (1) comes before "Session 10" (0); 3 follows; 2 and 4 tie on date and name
    // and keep their stored order. Records 2 and 4 stay as 2, 4 in every row, in both directions,
    // while other ties reverse with the direction.
    const Case cases[] = {
        // Case-insensitive, digit runs by value: "session 2" before "Session 10".
        {RecordSortOption::name, true, {2, 4, 3, 1, 0}},
        {RecordSortOption::name, false, {0, 1, 3, 2, 4}},
        {RecordSortOption::dateAdded, true, {1, 0, 3, 2, 4}},
        {RecordSortOption::dateAdded, false, {2, 4, 3, 0, 1}},
        // Without a creation date a record is placed by its date added: 1 ties with 3.
        {RecordSortOption::fileCreationDate, true, {2, 0, 3, 1, 4}},
        {RecordSortOption::fileCreationDate, false, {4, 1, 3, 0, 2}},
    };
    for (const Case &c : cases) {
        // Labels a failure with the option's stored text and the direction, since every case runs
        // in the same test.
        SCOPED_TRACE(storedText(c.option).toStdString() + (c.ascending ? " ascending" : " descending"));
        vm->setSortOption(c.option);
        // The direction is set after the key, and both are set in every case, so a case never
        // inherits the previous case's direction.
        vm->setSortAscending(c.ascending);
        QList<QUuid> expected;
        for (int index : c.order)
            expected << records[index].id;
        EXPECT_EQ(idsOf(vm->sortedRecords()), expected);
        // Checks recordPrecedes on each adjacent pair. It must be true everywhere except for a
        // full tie (names equal ignoring case and equal dates added), which only records 2 and 4
        // form; there it must be false, so neither record precedes the other.
        for (int i = 0; i + 1 < c.order.size(); ++i)
            EXPECT_EQ(vm->recordPrecedes(*vm->sortedRecords()[i], *vm->sortedRecords()[i + 1]),
                      !(records[c.order[i]].displayName.compare(records[c.order[i + 1]].displayName,
                                                                Qt::CaseInsensitive) == 0 &&
                        records[c.order[i]].dateAdded == records[c.order[i + 1]].dateAdded));
    }
    // Sort changes are written on the next turn of the event loop, and the store then holds the
    // last case's setting rather than any earlier one.
    nextTurn();
    EXPECT_EQ(stored().sortOption, RecordSortOption::fileCreationDate);
    EXPECT_EQ(stored().sortAscending, false);
}

TEST_F(RecordList, NamesCompareAsPeopleReadThemInTheCurrentLocale) {
    // Keeps the process-wide default locale so it can be restored at the end; the loop changes it
    // for every later use of QLocale in the process.
    const QLocale previous;
    for (const char *locale : {"en_US", "fr_FR", "de_DE", "C"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // Stored order is 10, 2, 1, the reverse of the expected order, so falling back on stored
        // order cannot pass. The case of the names varies too, so case must not decide the order.
        prepare({{storedRecord(QStringLiteral("Test 10.txt")), storedRecord(QStringLiteral("test 2.txt")),
                  storedRecord(QStringLiteral("TEST 1.txt"))},
                 std::nullopt,
                 RecordSortOption::name,
                 true});
        const auto vm = makeViewModel();
        QStringList names;
        for (const auto &record : vm->sortedRecords())
            names << record->displayName();
        // In each locale, including "C", the digit runs compare by value (1 < 2 < 10) and case is
        // ignored.
        EXPECT_EQ(names, (QStringList{"TEST 1.txt", "test 2.txt", "Test 10.txt"}));
    }
    QLocale::setDefault(previous);
}

// ---- selection ----

struct Step {
    // The kinds map one to one onto select, setSidebarSelection and selectAllRecords in the run
    // lambda below.
    enum Kind { select, sidebar, selectAll } kind;
    // For sidebar these are the indexes of the whole new selection; selectAll ignores them.
    QList<int> records = {}; // select: one index, or none for no record
};

TEST_F(RecordList, SidebarSelectionDisplaysTheRecordTheGestureMeans) {
    struct Case {
        const char *name;
        QList<Step> setup;
        Step action;
        int displayed; // -1: none
        int anchor;    // -1: none
        QList<int> selected;
        // Whether the action leads to exactly one workspace write; when true, the stored displayed
        // record is checked as well.
        bool saves;
    };
    // The rows show that setting the whole sidebar selection keeps the anchor, moving the display
    // to the record the gesture reached. For example, the range {0, 1, 2} from anchor 2 displays
    // 0, and reducing {1, 2, 3} to {2} displays 2 and keeps anchor 1. Only emptying the selection
    // clears the anchor. Select-all sets the anchor to the displayed record. In the last row, only
    // the anchor changes, and the expected count of writes is zero.
    const Case cases[] = {
        {"a click", {{Step::select, {0}}}, {Step::sidebar, {2}}, 2, 2, {2}, true},
        {"a command-click adds one", {{Step::select, {0}}}, {Step::sidebar, {0, 2}}, 2, 2, {0, 2}, true},
        {"a range downwards from the anchor",
         {{Step::select, {2}}},
         {Step::sidebar, {2, 3, 4}},
         4,
         2,
         {2, 3, 4},
         true},
        {"a range upwards from the anchor",
         {{Step::select, {2}}},
         {Step::sidebar, {0, 1, 2}},
         0,
         2,
         {0, 1, 2},
         true},
        {"several added without an anchor", {}, {Step::sidebar, {3, 1}}, 3, -1, {1, 3}, true},
        {"the displayed record leaves the selection",
         {{Step::select, {1}}, {Step::sidebar, {1, 2, 3}}},
         {Step::sidebar, {1, 2}},
         2,
         1,
         {1, 2},
         true},
        {"reduced to a record that was not displayed",
         {{Step::select, {1}}, {Step::sidebar, {1, 2, 3}}},
         {Step::sidebar, {2}},
         2,
         1,
         {2},
         true},
        {"reduced to the displayed record",
         {{Step::select, {1}}, {Step::sidebar, {1, 2, 3}}},
         {Step::sidebar, {3}},
         3,
         1,
         {3},
         true},
        {"emptied", {{Step::select, {1}}}, {Step::sidebar, {}}, -1, -1, {}, true},
        {"the same set", {{Step::select, {1}}}, {Step::sidebar, {1}}, 1, 1, {1}, false},
        {"select-all with one record left out",
         {{Step::select, {0}}, {Step::sidebar, {0, 1, 2, 3}}},
         {Step::selectAll},
         4,
         4,
         {0, 1, 2, 3, 4},
         true},
        {"select-all with nothing displayed and no anchor",
         {},
         {Step::selectAll},
         0,
         0,
         {0, 1, 2, 3, 4},
         true},
        {"select-all keeps the displayed record",
         {{Step::select, {2}}, {Step::sidebar, {2, 3}}},
         {Step::selectAll},
         3,
         3,
         {0, 1, 2, 3, 4},
         true},
        // Everything selected from nothing: the first record shows, and no anchor is set...
        {"select-all with everything selected already",
         {{Step::sidebar, {0, 1, 2, 3, 4}}},
         {Step::selectAll},
         0,
         0, // ...until select-all sets it, and writes nothing.
         {0, 1, 2, 3, 4},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareFive();
        const auto vm = makeViewModel();
        // Runs the setup steps and the action through one dispatch, so both take the same path
        // into the view model.
        const auto run = [&](const Step &step) {
            switch (step.kind) {
            case Step::select:
                vm->select(step.records.isEmpty() ? std::nullopt : std::optional<QUuid>(id(step.records[0])));
                break;
            case Step::sidebar:
                vm->setSidebarSelection(ids(step.records));
                break;
            case Step::selectAll:
                vm->selectAllRecords();
                break;
            }
        };
        for (const Step &step : c.setup)
            run(step);
        // Lets the setup's deferred writes happen first, so savesBefore counts only what the
        // action causes.
        nextTurn();
        const int savesBefore = storage->saves;

        run(c.action);
        nextTurn();

        expectSelection(*vm, c.displayed, c.anchor, c.selected);
        // At most one write per turn, even when the display, the anchor and the selection all
        // change together.
        EXPECT_EQ(storage->saves - savesBefore, c.saves ? 1 : 0);
        if (c.saves) {
            // The store keeps the displayed record's ID, not the selection or the anchor; with
            // nothing displayed it holds none.
            EXPECT_EQ(stored().selectedRecordID, idOrNone(c.displayed));
        }
    }
}

// Re-selecting the displayed record must neither rebuild its session (no analysisSession change
// signal) nor write the workspace.
TEST_F(RecordList, SelectingTheDisplayedRecordAgainChangesNothing) {
    prepareFive();
    const auto vm = makeViewModel();
    vm->select(id(3));
    nextTurn();
    const int savesBefore = storage->saves;
    int applied = 0;
    // Counts only notifications for the analysisSession property; other properties may still be
    // announced.
    QObject::connect(vm.get(), &HeartRateViewModel::changed, vm.get(),
                     [&applied](ViewModelProperty property) {
                         if (property == ViewModelProperty::analysisSession) ++applied;
                     });

    vm->select(id(3));
    nextTurn();

    EXPECT_EQ(applied, 0);
    EXPECT_EQ(storage->saves, savesBefore);
    EXPECT_EQ(vm->selectedRecordID(), id(3));
}

// These checks run without a turn of the event loop, so displaying a record takes effect at once.
TEST_F(RecordList, DisplayingARecordDisarmsMarkerPlacementAndNamesImportedFiles) {
    prepareFive();
    const auto vm = makeViewModel();
    vm->setIsMarkerPlacementArmed(true);
    vm->select(id(1));
    EXPECT_FALSE(vm->isMarkerPlacementArmed());
    // Index 1 is r2.txt, an imported record, so its name is exposed as the imported file name.
    EXPECT_EQ(vm->importedFileName(), QStringLiteral("r2.txt"));
    EXPECT_EQ(vm->sessionRRForAnalysis(), five[1].intervals);
    // Displaying nothing clears the session, the imported file name and the intervals offered for
    // analysis.
    vm->select(std::nullopt);
    EXPECT_EQ(vm->analysisSession(), nullptr);
    EXPECT_EQ(vm->importedFileName(), std::nullopt);
    EXPECT_EQ(vm->sessionRRForAnalysis(), std::nullopt);
}

// ---- removal from the list ----

TEST_F(RecordList, RemovingRecordsRepairsTheSelection) {
    // sidebarSteps are applied in order, starting from no selection and no select call. The
    // expected state is then checked after removeRecords and one turn of the event loop.
    struct Case {
        const char *name;
        QList<QSet<int>> sidebarSteps;
        QList<int> removed;
        int displayed;
        int anchor;
        QList<int> selected;
    };
    // In the second row, r2 is displayed and selected alone; once it is removed, the view model
    // displays and selects r5 (index 4) and has no anchor. The third row removes an unrelated
    // record, and the display, the anchor and the selection stay as they were.
    const Case cases[] = {
        {"the displayed record, two others selected", {{1}, {1, 3}, {0, 1, 3}}, {0}, 3, -1, {1, 3}},
        {"the displayed record alone", {{1}}, {1}, 4, -1, {4}},
        {"a record neither displayed nor selected", {{1}, {1, 2}}, {4}, 2, 2, {1, 2}},
        {"every record", {{0}}, {0, 1, 2, 3, 4}, -1, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareFive();
        const auto vm = makeViewModel();
        for (const QSet<int> &step : c.sidebarSteps)
            vm->setSidebarSelection(ids(QList<int>(step.begin(), step.end())));

        vm->removeRecords(ids(c.removed));
        // Removal changes the list at once; the store is written on the next turn.
        nextTurn();

        expectSelection(*vm, c.displayed, c.anchor, c.selected);
        const PersistedWorkspaceState after = stored();
        // The store loses exactly the removed records, and its displayed ID follows the repaired
        // display.
        EXPECT_EQ(after.records.size(), 5 - c.removed.size());
        EXPECT_EQ(after.selectedRecordID, idOrNone(c.displayed));
    }
}

// ---- writes that follow the displayed session ----

class SessionWrites : public RecordList {
  public:
    // A recorded record on display, with its file, and an imported one beside it.
    void SetUp() override {
        // The base SetUp runs first so the fixture's storage and paths exist before files are
        // written.
        RecordList::SetUp();
        recorded = storedRecord(QStringLiteral("RR_2024-05-17_09-30-12.txt"), RecordOrigin::recorded);
        // Both records get files on disk: the recorded one so rewrites can be checked, the
        // imported one so it can be shown never to be written.
        recorded.fileURL = writeRecordedFile(recorded.displayName, recorded.intervals);
        imported = storedRecord(QStringLiteral("imported.txt"));
        imported.fileURL = writeRecordedFile(imported.displayName, imported.intervals);
        // The recorded record is displayed from the start, so vm->analysisSession() is its
        // session.
        prepare({{recorded, imported}, recorded.id, std::nullopt, std::nullopt});
    }

    static QString readText(const QUrl &url) {
        QFile file(url.toLocalFile());
        // If the open fails, the expectation reports it and readAll yields empty text rather than
        // stopping the test.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
    // Parses the file the same way the application reads recorded files, so what a rewrite stored
    // is checked by its meaning, not by its bytes.
    ParsedRRFile readBack(const QUrl &url) const { return parseRRText(readText(url)); }

    PersistedOpenedRecord recorded;
    PersistedOpenedRecord imported;
};

TEST_F(SessionWrites, ACutoffDragWritesTheWorkspaceAndTheFileOncePerTurnWithItsLastState) {
    const auto vm = makeViewModel();
    nextTurn();
    const int savesBefore = storage->saves;
    const int fileWritesBefore = fileWrites(*recorded.fileURL);
    // A reference into the view model's displayed record; it stays valid only while that record is
    // displayed and vm is alive.
    ClinicalAnalysisSession &session = *vm->analysisSession();
    QSignalSpy announced(&session, &ClinicalAnalysisSession::changed);

    // One turn of the event loop: a drag of the LF/HF cutoff and a change of a confounding factor.
    session.handleSpectralDragStart(0.15);
    // Every update happens in the same turn as the start and the end, so only the final state
    // should reach the disk.
    for (double f : {0.17, 0.21, 0.19, 0.23})
        session.handleSpectralDragUpdate(f);
    session.handleSpectralDragEnd(0.23);
    const ConfoundingFactors factors{true, true, false, false, false};
    session.setConfoundingFactors(factors);
    // Seven calls announce more than five changes, yet nothing may be written before the turn
    // ends.
    ASSERT_GT(announced.count(), 5);
    EXPECT_EQ(storage->saves, savesBefore);
    EXPECT_EQ(fileWrites(*recorded.fileURL), fileWritesBefore);

    // One turn later there is exactly one workspace save and one file write, covering the drag and
    // the factors together.
    nextTurn();
    EXPECT_EQ(storage->saves, savesBefore + 1);
    EXPECT_EQ(fileWrites(*recorded.fileURL), fileWritesBefore + 1);
    const PersistedOpenedRecord saved = stored().records[0];
    EXPECT_EQ(saved.bandCutoffs, session.bandCutoffs());
    EXPECT_EQ(saved.confoundingFactors, factors);
    // Without this, the saved cutoffs could equal the session's cutoffs only because nothing
    // moved.
    EXPECT_NE(session.bandCutoffs().lfHfCutoff, 0.15); // the drag did move the cutoff
    // The confounding factors reach the recorded file too, not only the workspace store.
    EXPECT_EQ(readBack(*recorded.fileURL).confoundingFactors, factors);

    // A turn without a change writes nothing.
    nextTurn();
    EXPECT_EQ(storage->saves, savesBefore + 1);
    EXPECT_EQ(fileWrites(*recorded.fileURL), fileWritesBefore + 1);
}

// A glance writes nothing: the pointer moving over the spectrum, one event per turn of the event
// loop, then leaving it, changes only what is shown.
TEST_F(SessionWrites, PointerMovesOverTheSpectrumWriteNothing) {
    const auto vm = makeViewModel();
    nextTurn();
    const QString path = recorded.fileURL->toLocalFile();
    // Backdating the file's modification time means any rewrite, even one with identical bytes,
    // shows up in lastModified.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray bytes = readText(*recorded.fileURL).toUtf8();
    const QFileInfo workspaceFile(workspaceURL().toLocalFile());
    const QDateTime workspaceModified = workspaceFile.lastModified();
    const int savesBefore = storage->saves;
    const int fileWritesBefore = fileWrites(*recorded.fileURL);
    ClinicalAnalysisSession &session = *vm->analysisSession();
    QSignalSpy shown(&session, &ClinicalAnalysisSession::changed);

    for (int i = 0; i < 20; ++i) {
        // Twenty frequencies from 0.02 up to 0.21, each followed by a turn, so each turn would
        // write if hovering counted as a change.
        session.handleSpectralHover(0.02 + 0.01 * i);
        nextTurn();
    }
    session.handleSpectralHover(std::nullopt);
    nextTurn();

    // Without this, writing nothing could mean the hover events were simply ignored.
    ASSERT_GE(shown.count(), 20); // the pointer did change what is shown
    EXPECT_EQ(storage->saves, savesBefore);
    EXPECT_EQ(fileWrites(*recorded.fileURL), fileWritesBefore);
    EXPECT_EQ(readText(*recorded.fileURL).toUtf8(), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
    EXPECT_EQ(QFileInfo(workspaceURL().toLocalFile()).lastModified(), workspaceModified);
}

// A gesture delivered one pointer step per turn writes when it commits, with its last state: the
// band cutoffs and the marker are kept, the analysis window is not (a record opens whole again).
TEST_F(SessionWrites, AGestureWritesWhenItEndsWithItsLastState) {
    struct Case {
        const char *name;
        // The callback sees steps 0 to 99, then step 100 as the release, with a turn after each
        // step.
        std::function<void(ClinicalAnalysisSession &, int step)> step; // steps 0…99, then 100: the release
        // Expected workspace writes for the whole gesture; the cutoff row expects a workspace
        // write but no file write, and the window row expects no write at all.
        int workspaceWrites;
        int fileWrites;
    };
    QUuid markerID;
    const Case cases[] = {
        {"a cutoff drag",
         [](ClinicalAnalysisSession &session, int step) {
             if (step == 0) session.handleSpectralDragStart(0.15);
             if (step < 100) session.handleSpectralDragUpdate(0.15 + 0.001 * step);
             if (step == 100) session.handleSpectralDragEnd(0.23);
         },
         1, 0},
        {"a window drag",
         [](ClinicalAnalysisSession &session, int step) {
             session.setAnalysisTimeWindow(step * 0.3, step * 0.3 + 40);
         },
         0, 0},
        {"a marker dragged, moved on release",
         [&markerID](ClinicalAnalysisSession &session, int step) {
             if (step == 100) session.moveMarker(markerID, 33);
         },
         1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the recorded file at the same path for each case, undoing the previous case's
        // marker move.
        writeRecordedFile(recorded.displayName, recorded.intervals);
        prepare({{recorded, imported}, recorded.id, std::nullopt, std::nullopt});
        const auto vm = makeViewModel();
        nextTurn();
        ClinicalAnalysisSession &session = *vm->analysisSession();
        markerID = session.addMarker(10, QStringLiteral("Moved")).id;
        // The marker addition's own writes land on this turn, before the counts are taken.
        nextTurn();
        const int savesBefore = storage->saves;
        const int fileWritesBefore = fileWrites(*recorded.fileURL);

        for (int step = 0; step <= 100; ++step) {
            c.step(session, step);
            nextTurn();
        }

        EXPECT_EQ(storage->saves - savesBefore, c.workspaceWrites);
        EXPECT_EQ(fileWrites(*recorded.fileURL) - fileWritesBefore, c.fileWrites);
        const PersistedOpenedRecord saved = stored().records[0];
        EXPECT_EQ(saved.bandCutoffs, session.bandCutoffs());
        EXPECT_EQ(saved.markers, session.markers());
        // The file holds exactly the one marker, at its last time: 33 after the move, 10
        // otherwise.
        ASSERT_EQ(readBack(*recorded.fileURL).markers.size(), 1);
        EXPECT_EQ(readBack(*recorded.fileURL).markers[0].timeSeconds, session.markers()[0].timeSeconds);
    }
}

TEST_F(SessionWrites, AChangeMadeJustBeforeQuittingIsWritten) {
    const ConfoundingFactors factors{false, false, true, true, false};
    {
        // The view model is destroyed at the end of this block with the change still pending and
        // no further turn; the checks below need the destruction to have written it.
        const auto vm = makeViewModel();
        nextTurn();
        vm->analysisSession()->setConfoundingFactors(factors);
    }
    EXPECT_EQ(stored().records[0].confoundingFactors, factors);
    EXPECT_EQ(readBack(*recorded.fileURL).confoundingFactors, factors);
}

TEST_F(SessionWrites, AChangeGoesToTheFileOfTheRecordItWasMadeOnEvenWhenAnotherIsDisplayedBeforeTheWrite) {
    PersistedOpenedRecord other =
        storedRecord(QStringLiteral("RR_2024-05-18_10-00-00.txt"), RecordOrigin::recorded);
    other.fileURL = writeRecordedFile(other.displayName, other.intervals);
    prepare({{recorded, other}, recorded.id, std::nullopt, std::nullopt});
    const auto vm = makeViewModel();
    nextTurn();
    const ConfoundingFactors factors{false, true, false, true, false};

    // The change and the switch to the other record happen in the same turn, so the write happens
    // only after another record is displayed.
    vm->analysisSession()->setConfoundingFactors(factors);
    vm->select(other.id);
    nextTurn();

    EXPECT_EQ(readBack(*recorded.fileURL).confoundingFactors, factors);
    EXPECT_EQ(fileWrites(*other.fileURL), 1); // the read of its first display, no write
    // Record 0 in the store is the recorded one, where the change was made, not the record now
    // displayed.
    EXPECT_EQ(stored().records[0].confoundingFactors, factors);
}

// A rewrite keeps the date and device lines the recorded file holds, whoever wrote them, with
// another strap connected and for a record stored by an earlier version (which did not keep
// them); a file without them keeps having none.
TEST_F(SessionWrites, ARewriteKeepsTheDateAndDeviceLinesTheFileHolds) {
    struct Case {
        const char *name;
        QString header;
        QStringList kept;
    };
    const Case cases[] = {
        {"written here",
         "# Rythmora R-R Recording\n# Date: 2024-05-17T07:30:12Z\n# Device: Polar H10 7A1B2C3D\n"
         "# --------------------------------------------------\n",
         {"# Date: 2024-05-17T07:30:12Z", "# Device: Polar H10 7A1B2C3D"}},
        {"a date in another tool's form and no device",
         "# Date: 2024-05-17 09:30:12 +0200\n",
         {"# Date: 2024-05-17 09:30:12 +0200"}},
        {"the bare form a failed completion left", "", {}},
    };
    // Another strap is connected before the rewrite, so device information from the current
    // connection must not replace the lines the file already holds.
    const DiscoveredStrap other{QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-00000000000b}")),
                                QStringLiteral("Polar Verity C9"), -50};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(recorded.fileURL->toLocalFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The body is the stored intervals as whole numbers, one per line, after the case's
            // header.
            QStringList body;
            for (double interval : recorded.intervals)
                body << QString::number(interval, 'f', 0);
            file.write((c.header + body.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        prepare({{recorded, imported}, recorded.id, std::nullopt, std::nullopt});
        auto vm = makeViewModel();
        nextTurn();
        radio->simulateConnectionSuccess(other);
        nextTurn();

        // A change in the factors triggers the rewrite whose header is then inspected.
        vm->analysisSession()->setConfoundingFactors({false, false, true, false, false});
        nextTurn();

        QStringList lines;
        for (const QString &line : readText(*recorded.fileURL).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("# Date:")) || line.startsWith(QStringLiteral("# Device:")))
                lines << line;
        EXPECT_EQ(lines, c.kept);
        EXPECT_EQ(readBack(*recorded.fileURL).confoundingFactors,
                  (ConfoundingFactors{false, false, true, false, false}));
        // Kept with the record from now on.
        ASSERT_TRUE(stored().records[0].recordingProvenance);
        // Provenance is kept with the record in every case, but it has a date only when the file
        // had a date line; the bare file leaves it without one.
        EXPECT_EQ(stored().records[0].recordingProvenance->date.has_value(), !c.kept.isEmpty());
        vm.reset();
    }
}

TEST_F(SessionWrites, AnImportedFileIsNeverWritten) {
    const auto vm = makeViewModel();
    vm->select(imported.id);
    // The read on first display happens during this turn, before the counts are taken.
    nextTurn();
    const int savesBefore = storage->saves;
    const int accessesBefore = fileWrites(*imported.fileURL); // its read on first display
    const ConfoundingFactors factors{false, false, false, false, true};

    vm->analysisSession()->setConfoundingFactors(factors);
    nextTurn();

    EXPECT_EQ(fileWrites(*imported.fileURL), accessesBefore);
    // The change is still saved in the workspace, under the imported record (index 1).
    EXPECT_EQ(storage->saves, savesBefore + 1);
    EXPECT_EQ(stored().records[1].confoundingFactors, factors);
    // Parsing the untouched imported file finds no confounding factors at all.
    EXPECT_EQ(readBack(*imported.fileURL).confoundingFactors, std::nullopt);
}

} // namespace
} // namespace rythmora
