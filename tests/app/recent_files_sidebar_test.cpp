/*
 * Widget tests for RecentFilesSidebar shown in a real window over a HeartRateViewModel from the
 * shared view-model fixture, with fake alert and file-revealer services. Each test prepares stored
 * records, opens the window, then clicks rows, presses keys, hovers and opens menus. It checks the
 * view model's selection and pending removal, the listed rows, the alerts presented and what
 * storage saved. settle() alternates the view model's turn with Qt event processing, so changes
 * have crossed both ways before anything is checked. A KeyCounter on the window counts presses the
 * list lets through, which tells presses the list handles from those it leaves to the window.
 */
#include "app/recent_file_row.h"
#include "app/recent_files_sidebar.h"
#include "tests/support/platform_fakes.h"
#include "tests/workspace/view_model_fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace rythmora {
namespace {

using testsupport::storedRecord;
using testsupport::utc;
using Mode = HeartRateViewModel::SidebarRemovalMode;

// Counts the key presses that reach the window behind the list.
class KeyCounter : public QObject {
  public:
    // Key presses seen by the window, excluding modifier keys; tests read it before and after a
    // press.
    int presses = 0;

  protected:
    // Only observes: returning false lets every event continue to the window as normal.
    bool eventFilter(QObject *, QEvent *event) override {
        // The modifier keys QTest presses before the key itself do not count.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // QTest presses the modifiers separately before the key, so without this Alt+Delete
            // would count two presses instead of one.
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++presses;
        }
        return false;
    }
};

// Adds to the view-model fixture a sidebar in a live window, the fakes it is given, and helpers
// that act as a user would.
class SidebarTest : public testsupport::ViewModelFixture {
  public:
    // Records named by the entries, added on consecutive days; the first ones have files on disk
    // (withFiles of them), the rest none. Listed by name, ascending.
    void prepareRecords(const QStringList &names, int withFiles = 0) {
        // Cleared so that id(index) and the records tests inspect always match the last
        // preparation.
        records.clear();
        for (int i = 0; i < names.size(); ++i) {
            // Each record is added one day after the previous one at the same time, so date-added
            // order matches the order of the names given.
            PersistedOpenedRecord record =
                storedRecord(names[i], RecordOrigin::imported, utc(2024, 5, 1 + i, 9, 0, 0));
            // Only the first withFiles records get a written file and a bookmark for it; the rest
            // keep no fileURL, which is what the confirmation's no-disk paragraph counts.
            if (i < withFiles) {
                const QUrl file = writeRecordedFile(names[i], record.intervals);
                record.fileURL = file;
                record.bookmarkData = bookmarks->createBookmark(file);
            }
            records << record;
        }
        // The store starts sorted by name, ascending.
        prepare({records, std::nullopt, RecordSortOption::name, true});
    }

    void open() {
        // Each test calls it after prepare or prepareRecords, so the view model is made from the
        // records just prepared.
        viewModel = makeViewModel();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        sidebar = new RecentFilesSidebar(*viewModel, alerts, revealer, window.get());
        layout->addWidget(sidebar);
        // Key events the list does not accept travel up to the window, where this filter counts
        // them.
        window->installEventFilter(&keysBehind);
        window->resize(260, 320);
        window->show();
        // Clicks, hover and key presses need a window that is actually on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    // The view model's turn, then the list's.
    void settle() {
        // Three rounds leave time for a change to go from the view model to the list and on back
        // to the view model.
        for (int i = 0; i < 3; ++i) {
            nextTurn();
            QCoreApplication::processEvents();
        }
    }

    QUuid id(int index) const { return records[index].id; }
    // Turns record indexes into the set of their ids, the form in which selections are compared.
    QSet<QUuid> ids(const QList<int> &indexes) const {
        QSet<QUuid> set;
        for (int index : indexes)
            set.insert(id(index));
        return set;
    }
    QList<QUuid> sortedIDs() const {
        QList<QUuid> list;
        // The view model's own order, for comparing against the rows the list shows.
        for (const auto &record : viewModel->sortedRecords())
            list << record->id();
        return list;
    }
    QSet<QUuid> listSelection() const {
        QSet<QUuid> set;
        for (int i = 0; i < sidebar->list()->count(); ++i)
            if (sidebar->list()->item(i)->isSelected()) set.insert(sidebar->listedRecordIDs().value(i));
        return set;
    }

    // Clicks a row as the user would, with modifiers.
    void clickRow(int index, Qt::KeyboardModifiers modifiers = {}) {
        QListWidget *list = sidebar->list();
        // The row is looked up through the listed order, because sorting can put record index n in
        // any row; the click lands 40 pixels in, at mid-height.
        const QRect rect = list->visualItemRect(list->item(sidebar->listedRecordIDs().indexOf(id(index))));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 40, rect.center().y()));
        settle();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Focus first, so the key press reaches the list and not some other widget.
        sidebar->list()->setFocus();
        QTest::keyClick(sidebar->list(), key, modifiers);
        settle();
    }

    QList<PersistedOpenedRecord> records;
    testsupport::FakeAlertPresenter alerts;
    testsupport::FakeFileRevealer revealer;
    KeyCounter keysBehind;
    std::unique_ptr<HeartRateViewModel> viewModel;
    std::unique_ptr<QWidget> window;
    RecentFilesSidebar *sidebar = nullptr;
};

// With no records, the list shows a placeholder and keeps one row with no flags, so that row
// cannot be selected. Delete goes on to the window, while Ctrl+A is still taken by the list.
TEST_F(SidebarTest, AnEmptyWorkspaceSaysSoAndKeepsItsSortMenu) {
    prepare({});
    open();
    auto *empty = sidebar->findChild<QLabel *>(QStringLiteral("emptyListText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No files opened yet"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(sidebar->listedRecordIDs().isEmpty());
    // Row 0 is the placeholder row: NoItemFlags makes it neither selectable nor enabled.
    EXPECT_EQ(sidebar->list()->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(sidebar->findChild<QLabel *>(QStringLiteral("sidebarHeader"))->text(),
              QStringLiteral("Recent files"));
    ASSERT_TRUE(sidebar->sortButton()->isVisible());
    EXPECT_EQ(sidebar->sortButton()->toolTip(), QStringLiteral("Sort files"));

    press(Qt::Key_Delete);
    EXPECT_FALSE(viewModel->pendingSidebarRemoval());
    EXPECT_EQ(keysBehind.presses, 1); // it went on to the window
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(viewModel->selectedRecordIDs().isEmpty());
    EXPECT_EQ(keysBehind.presses, 1); // taken by the list, even with nothing to select
    EXPECT_TRUE(alerts.presented.empty());
}

TEST_F(SidebarTest, RowsFollowTheViewModelsOrder) {
    prepareRecords({"b.txt", "C.txt", "a.txt"});
    open();
    // Names b.txt, C.txt, a.txt sorted ascending give a, b, C, that is indexes 2, 0, 1, so the
    // name order ignores case.
    EXPECT_EQ(sidebar->listedRecordIDs(), (QList<QUuid>{id(2), id(0), id(1)}));
    EXPECT_EQ(sidebar->rowFor(id(1))->record().displayName, QStringLiteral("C.txt"));
    EXPECT_EQ(sidebar->findChild<QLabel *>(QStringLiteral("emptyListText")), nullptr);

    // Newest first by date added: c, b, a were added on days 3, 1, 2.
    viewModel->setSortOption(RecordSortOption::dateAdded);
    // Indexes 0, 1, 2 were added on days 1, 2, 3, so newest first gives 2, 1, 0.
    viewModel->setSortAscending(false);
    settle();
    EXPECT_EQ(sidebar->listedRecordIDs(), sortedIDs());
    EXPECT_EQ(sidebar->listedRecordIDs(), (QList<QUuid>{id(2), id(1), id(0)}));
}

// A plain click selects one row, Shift+click extends the range 1 to 3, and Ctrl+click toggles row
// 2 off, leaving {1, 3}.
TEST_F(SidebarTest, SelectionIsKeptInStepBothWaysWithoutEchoes) {
    prepareRecords({"a.txt", "b.txt", "c.txt", "d.txt"});
    open();
    // Counts the view model's announcements of selection changes, to show the list does not echo
    // them back.
    int announcements = 0;
    QObject::connect(viewModel.get(), &HeartRateViewModel::changed, viewModel.get(),
                     [&announcements](ViewModelProperty property) {
                         if (property == ViewModelProperty::selectedRecordIDs) ++announcements;
                     });

    clickRow(1);
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({1}));
    EXPECT_EQ(viewModel->selectedRecordID(), id(1));
    clickRow(3, Qt::ShiftModifier);
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({1, 2, 3}));
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({1, 3}));
    EXPECT_EQ(listSelection(), ids({1, 3}));
    // One announcement per user change: the list never hands the view model's own change back.
    EXPECT_EQ(announcements, 3);

    announcements = 0;
    // A selection set from the view model's side reaches the list and is announced once.
    viewModel->setSidebarSelection(ids({0, 2}));
    settle();
    EXPECT_EQ(listSelection(), ids({0, 2}));
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({0, 2}));
    EXPECT_EQ(announcements, 1);

    // Ctrl+A goes through the view model's select-all.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({0, 1, 2, 3}));
    EXPECT_EQ(listSelection(), ids({0, 1, 2, 3}));
    EXPECT_EQ(announcements, 2);

    // Arrow keys move from the displayed record.
    clickRow(1);
    // From row 1, Down selects row 2 alone.
    press(Qt::Key_Down);
    EXPECT_EQ(viewModel->selectedRecordIDs(), ids({2}));
}

// Each case that opens a confirmation is cancelled before the next, so every case starts with b
// selected and all three records present.
TEST_F(SidebarTest, DeleteKeysAskTheViewModelOrGoOnToTheWindow) {
    prepareRecords({"a.txt", "b.txt", "c.txt"}, 3);
    open();
    clickRow(1);
    // asked is the removal mode the press must request, or empty when the list must leave the
    // press alone.
    struct Case {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<Mode> asked;
    };
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, {}, Mode::removeFromList},
        {"Backspace", Qt::Key_Backspace, {}, Mode::removeFromList},
        {"Alt+Delete", Qt::Key_Delete, Qt::AltModifier, Mode::moveToTrash},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, Mode::moveToTrash},
        {"Alt+Ctrl+Delete", Qt::Key_Delete, Qt::AltModifier | Qt::ControlModifier, Mode::moveToTrash},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, std::nullopt},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, std::nullopt},
        {"Meta+Backspace", Qt::Key_Backspace, Qt::MetaModifier, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counts taken before the press, so each case checks only what its own press did.
        const int behind = keysBehind.presses;
        const size_t shown = alerts.presented.size();
        press(c.key, c.modifiers);
        // A press the list ignores leaves no request and no alert, and it reaches the window.
        if (!c.asked) {
            EXPECT_FALSE(viewModel->pendingSidebarRemoval());
            EXPECT_EQ(alerts.presented.size(), shown);
            EXPECT_EQ(keysBehind.presses, behind + 1);
            continue;
        }
        ASSERT_TRUE(viewModel->pendingSidebarRemoval());
        EXPECT_EQ(viewModel->pendingSidebarRemoval()->mode, *c.asked);
        // The request names the selected row, b.
        EXPECT_EQ(viewModel->pendingSidebarRemoval()->recordIDs, QList<QUuid>{id(1)});
        EXPECT_EQ(keysBehind.presses, behind);
        ASSERT_EQ(alerts.presented.size(), shown + 1);
        const Alert &alert = alerts.presented.back();
        const bool trash = *c.asked == Mode::moveToTrash;
        EXPECT_EQ(alert.title,
                  trash ? QStringLiteral("Move File to Trash?") : QStringLiteral("Remove File from List?"));
        EXPECT_EQ(alert.message,
                  trash ? QStringLiteral("“b.txt” will be moved to the Trash. You can restore it "
                                         "from the file manager.")
                        : QStringLiteral("“b.txt” will be removed from the list. The file itself "
                                         "will not be deleted."));
        // Two buttons: the destructive action first, Cancel second.
        ASSERT_EQ(alert.buttons.size(), 2u);
        EXPECT_EQ(alert.buttons[0].title, trash ? QStringLiteral("Move to Trash") : QStringLiteral("Remove"));
        EXPECT_EQ(alert.buttons[0].role, AlertButtonRole::destructive);
        EXPECT_EQ(alert.buttons[1].title, QStringLiteral("Cancel"));
        EXPECT_EQ(alert.buttons[1].role, AlertButtonRole::cancel);
        // Cancelled: everything stays as it was.
        ASSERT_TRUE(alerts.choose(1));
        settle();
        EXPECT_FALSE(viewModel->pendingSidebarRemoval());
        EXPECT_EQ(viewModel->openedRecords().size(), 3);
        EXPECT_EQ(viewModel->selectedRecordIDs(), ids({1}));
        EXPECT_EQ(listSelection(), ids({1}));
        EXPECT_EQ(sidebar->listedRecordIDs().size(), 3);
    }
}

// Window shortcuts on the delete keys fire for the presses the list leaves alone, never for the
// ones it acts on.
TEST_F(SidebarTest, WindowShortcutsGetOnlyThePressesTheListIgnores) {
    prepareRecords({"a.txt", "b.txt"}, 2);
    open();
    int shiftDeletes = 0;
    int deletes = 0;
    // The shortcuts are added to the window, so they can only fire for presses the list has not
    // taken.
    QAction shiftDelete(window.get());
    shiftDelete.setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    QObject::connect(&shiftDelete, &QAction::triggered, [&] { ++shiftDeletes; });
    window->addAction(&shiftDelete);
    QAction plainDelete(window.get());
    plainDelete.setShortcut(QKeySequence(Qt::Key_Delete));
    QObject::connect(&plainDelete, &QAction::triggered, [&] { ++deletes; });
    window->addAction(&plainDelete);
    window->activateWindow();
    // Window shortcuts only trigger in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    press(Qt::Key_Delete); // nothing selected: the window's
    EXPECT_EQ(deletes, 1);
    clickRow(0);
    // Shift+Delete is ignored by the list even with a row selected, so the window's Shift+Delete
    // shortcut fires and nothing is requested.
    press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shiftDeletes, 1);
    EXPECT_FALSE(viewModel->pendingSidebarRemoval());
    // With a selection, plain Delete is taken by the list: a request starts and the window's
    // Delete shortcut count stays at 1.
    press(Qt::Key_Delete); // the list's
    EXPECT_EQ(deletes, 1);
    ASSERT_TRUE(viewModel->pendingSidebarRemoval());
}

TEST_F(SidebarTest, ThreeSelectedToTheTrashAndFilesWithoutACopyOnDisk) {
    prepareRecords({"a.txt", "b.txt", "c.txt", "d.txt"}, 2);
    open();
    clickRow(1);
    clickRow(3, Qt::ShiftModifier);
    // The keypad modifier does not change the command; Alt makes it a move to the trash. Rows b, c
    // and d are selected, and only b has a file.
    press(Qt::Key_Delete, Qt::AltModifier | Qt::KeypadModifier);
    ASSERT_EQ(alerts.presented.size(), 1u);
    EXPECT_EQ(alerts.presented[0].title, QStringLiteral("Move 3 Files to Trash?"));
    // c and d have no file on disk.
    EXPECT_EQ(
        alerts.presented[0].message,
        QStringLiteral(
            "The 3 selected files will be moved to the Trash. You can restore them from the file manager."
            "\n\nFiles without a copy on disk will only be removed from the list."));
    // Cancelled, so the next request starts from the same records.
    ASSERT_TRUE(alerts.choose(1));
    settle();

    // a alone, with a file on disk: remove mode and no extra paragraph.
    clickRow(0);
    press(Qt::Key_Delete);
    ASSERT_EQ(alerts.presented.size(), 2u);
    EXPECT_EQ(alerts.presented[1].message,
              QStringLiteral("“a.txt” will be removed from the list. The file itself will not be deleted."));
}

// The hover button on a row inside the selection targets the whole selection, and the context menu
// on a row outside it targets that row alone.
TEST_F(SidebarTest, ARowAsksForItsSelectionOrForItselfAlone) {
    prepareRecords({"a.txt", "b.txt", "c.txt", "d.txt"}, 4);
    open();
    clickRow(0);
    clickRow(2, Qt::ShiftModifier);
    ASSERT_EQ(viewModel->selectedRecordIDs(), ids({0, 1, 2}));

    // The hover button of a selected row: the three.
    RecentFileRow *row = sidebar->rowFor(id(1));
    QTest::mouseMove(row, QPoint(30, row->height() / 2));
    // The hover state follows the mouse move asynchronously, so it is polled for up to 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isHovering(); }, 2000));
    auto *remove = row->findChild<QToolButton *>(QStringLiteral("removeButton"));
    ASSERT_TRUE(remove->isVisible());
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    ASSERT_TRUE(viewModel->pendingSidebarRemoval());
    EXPECT_EQ(viewModel->pendingSidebarRemoval()->mode, Mode::removeFromList);
    EXPECT_EQ(viewModel->pendingSidebarRemoval()->recordIDs, (QList<QUuid>{id(0), id(1), id(2)}));
    EXPECT_EQ(alerts.presented.back().title, QStringLiteral("Remove 3 Files from List?"));
    // Cancelled, so the three rows stay for the context-menu half.
    ASSERT_TRUE(alerts.choose(1));
    settle();

    // "Move to Trash…" on the row outside the selection: that row alone.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 5),
                                sidebar->rowFor(id(3))->mapToGlobal(QPoint(20, 5)));
    // sendEvent delivers the event at once; the menu the row opens is then the active popup, with
    // the trash entry last.
    QApplication::sendEvent(sidebar->rowFor(id(3)), &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *trash = menu->actions().last();
    EXPECT_EQ(trash->text(), QStringLiteral("Move to Trash\u2026"));
    trash->trigger();
    // Closed by hand, since triggering an action programmatically leaves the popup open.
    menu->close();
    settle();
    ASSERT_TRUE(viewModel->pendingSidebarRemoval());
    EXPECT_EQ(viewModel->pendingSidebarRemoval()->mode, Mode::moveToTrash);
    EXPECT_EQ(viewModel->pendingSidebarRemoval()->recordIDs, QList<QUuid>{id(3)});
    EXPECT_EQ(alerts.presented.back().title, QStringLiteral("Move File to Trash?"));
    // Nothing is removed before the answer.
    EXPECT_EQ(sidebar->listedRecordIDs().size(), 4);
}

TEST_F(SidebarTest, ConfirmingRemovesFromTheListAndKeepsTheFiles) {
    prepareRecords({"a.txt", "b.txt", "c.txt"}, 3);
    open();
    clickRow(0);
    // Ctrl+click adds b to a, so the Backspace request covers both.
    clickRow(1, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    // Index 0 is the destructive Remove button.
    ASSERT_TRUE(alerts.choose(0));
    settle();
    EXPECT_FALSE(viewModel->pendingSidebarRemoval());
    EXPECT_EQ(sidebar->listedRecordIDs(), QList<QUuid>{id(2)});
    // The record leaves the list and the store, but its file stays on disk.
    EXPECT_TRUE(QFile::exists(records[0].fileURL->toLocalFile()));
    EXPECT_EQ(stored().records.size(), 1);
}

// A second request replaces the first while both alerts are still open. An answer to the replaced
// alert changes nothing, and c stays pending until its own alert is answered.
TEST_F(SidebarTest, AnAnswerToAReplacedRequestActsOnNothing) {
    prepareRecords({"a.txt", "b.txt", "c.txt"}, 3);
    open();
    clickRow(0);
    press(Qt::Key_Delete);                               // a, from the list
    // Requested straight from the view model, as another part of the app might, while the first
    // alert is still open.
    viewModel->requestRemoval(true, QSet<QUuid>{id(2)}); // then c, to the Trash
    settle();
    ASSERT_EQ(alerts.open.size(), 2u);
    // "Remove" on the first, late: neither a nor c goes.
    ASSERT_TRUE(alerts.choose(0));
    settle();
    EXPECT_EQ(sidebar->listedRecordIDs().size(), 3);
    ASSERT_TRUE(viewModel->pendingSidebarRemoval());
    // The pending request is still c's.
    EXPECT_EQ(viewModel->pendingSidebarRemoval()->recordIDs, QList<QUuid>{id(2)});
    ASSERT_TRUE(alerts.choose(1));
    settle();
    EXPECT_FALSE(viewModel->pendingSidebarRemoval());
    // Cancelling c's request leaves its file in place.
    EXPECT_TRUE(QFile::exists(records[2].fileURL->toLocalFile()));
}

// An error set on the view model shows one alert with a single OK button. Later view-model changes
// do not show it again, and OK clears the error.
TEST_F(SidebarTest, TheTrashErrorIsShownOnceAndClearedByOK) {
    prepareRecords({"a.txt"}, 1);
    open();
    const QString message = QStringLiteral("The following files could not be moved to the Trash: a.txt");
    viewModel->setSidebarRemovalError(message);
    settle();
    ASSERT_EQ(alerts.presented.size(), 1u);
    EXPECT_EQ(alerts.presented[0].title, QStringLiteral("Could Not Move Files to the Trash"));
    EXPECT_EQ(alerts.presented[0].message, message);
    ASSERT_EQ(alerts.presented[0].buttons.size(), 1u);
    EXPECT_EQ(alerts.presented[0].buttons[0].title, QStringLiteral("OK"));
    // Other changes while it is up do not show it again.
    viewModel->setSortAscending(false);
    settle();
    EXPECT_EQ(alerts.presented.size(), 1u);
    ASSERT_TRUE(alerts.choose(0));
    settle();
    EXPECT_FALSE(viewModel->sidebarRemovalError());
    // Clearing the error does not open a new confirmation.
    EXPECT_EQ(alerts.presented.size(), 1u); // no confirmation comes back either
}

TEST_F(SidebarTest, ConfirmingTheTrashTakesTheRecordsAndSendsTheirFilesThere) {
    // a's file goes to the Trash, b's file was deleted meanwhile, c has no file.
    prepareRecords({"a.txt", "b.txt", "c.txt"}, 2);
    open();
    // b's file is deleted behind the view model's back after opening, while its record still holds
    // the file URL.
    ASSERT_TRUE(QFile::remove(records[1].fileURL->toLocalFile()));
    clickRow(0);
    clickRow(2, Qt::ShiftModifier);
    // All three rows are selected and Alt+Backspace asks to move them to the trash.
    press(Qt::Key_Backspace, Qt::AltModifier);
    ASSERT_EQ(alerts.presented.size(), 1u);
    EXPECT_EQ(alerts.presented[0].title, QStringLiteral("Move 3 Files to Trash?"));
    // Confirmed: all records go, whatever their files were.
    ASSERT_TRUE(alerts.choose(0));
    settle();
    EXPECT_TRUE(sidebar->listedRecordIDs().isEmpty());
    EXPECT_FALSE(QFile::exists(records[0].fileURL->toLocalFile()));
    // Where a moved file is expected: the files directory of the freedesktop.org trash under the
    // generic data location.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files/a.txt");
    EXPECT_TRUE(QFile::exists(trash));
    EXPECT_FALSE(viewModel->sidebarRemovalError());
    // A file already missing does not produce an error.
    EXPECT_EQ(alerts.presented.size(), 1u); // no error alert
    // The last removal brings the placeholder back.
    ASSERT_NE(sidebar->findChild<QLabel *>(QStringLiteral("emptyListText")), nullptr);
}

// The menu as it opens from the button, and its checked entries.
QMenu *openSortMenu(RecentFilesSidebar *sidebar) {
    // The button opens the menu as a popup; the cast yields null when no popup is open.
    QTest::mouseClick(sidebar->sortButton(), Qt::LeftButton);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QStringList checkedEntries(QMenu *menu) {
    QStringList checked;
    // A checkmark is read from the "showsCheckmark" property, not from the action's checked state.
    for (QAction *action : menu->actions())
        if (action->property("showsCheckmark").toBool()) checked << action->text();
    return checked;
}

// Each menu choice saves the settings and reorders the rows, and the menu reopened afterwards
// checks the new key and order.
TEST_F(SidebarTest, SortMenuChoicesReorderTheRowsAndSave) {
    // Added on days 1, 2, 3: by name c, a, b would differ from by date.
    prepareRecords({"b.txt", "c.txt", "a.txt"});
    open();
    QMenu *menu = openSortMenu(sidebar);
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, (QStringList{"Sort by", "Name", "Date Added", "File Creation Date", "—", "Order",
                                   "A to Z", "Z to A"}));
    EXPECT_EQ(checkedEntries(menu), (QStringList{"Name", "A to Z"}));
    // Only the current key's entry carries an icon.
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("sortBy_name"))->icon().isNull());
    EXPECT_TRUE(menu->findChild<QAction *>(QStringLiteral("sortBy_dateAdded"))->icon().isNull());

    // A menu choice by its object name, the rows it must leave top to bottom, and the entries then
    // checked.
    struct Step {
        const char *choice;
        QList<int> rows; // record indexes, top to bottom
        QStringList checked;
    };
    // b, c, a were added on days 1, 2, 3. Choosing dateAdded from name starts newest first (a, c,
    // b, indexes 2, 1, 0); choosing it again flips to 0, 1, 2.
    const Step steps[] = {
        {"sortBy_dateAdded", {2, 1, 0}, {"Date Added", "Newest First"}},
        {"sortBy_dateAdded", {0, 1, 2}, {"Date Added", "Oldest First"}},
        {"sortBy_name", {2, 0, 1}, {"Name", "A to Z"}},
        // The order already checked: saved again, nothing else changes.
        {"sortAscending", {2, 0, 1}, {"Name", "A to Z"}},
        {"sortDescending", {1, 0, 2}, {"Name", "Z to A"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.choice);
        // The save count only has to grow, so one choice may save more than once.
        const int saves = storage->saves;
        // Entries are found by object name.
        menu->findChild<QAction *>(QString::fromLatin1(step.choice))->trigger();
        menu->close();
        settle();
        EXPECT_GT(storage->saves, saves);
        QList<QUuid> expected;
        for (int index : step.rows)
            expected << id(index);
        EXPECT_EQ(sidebar->listedRecordIDs(), expected);
        // Reopened to read the checkmarks, because the menu was closed after the choice.
        menu = openSortMenu(sidebar);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(checkedEntries(menu), step.checked);
    }
    menu->close();
    // Kept for the next launch.
    EXPECT_EQ(stored().sortOption, RecordSortOption::name);
    EXPECT_EQ(stored().sortAscending, false);
}

} // namespace
} // namespace rythmora

namespace rythmora {
namespace {

// The list draws an item's background through a delegate: the image of one item as drawn.
QImage itemAsDrawn(QListWidget &list, QAbstractItemDelegate &delegate, QStyle::State state) {
    // Draws item 0 into a 200 by 40 white image, enabled and active plus the given state, so two
    // drawings can be compared pixel for pixel.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, 200, 40);
    option.state = QStyle::State_Enabled | QStyle::State_Active | state;
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter draws straight into the image; the result is returned once painting is done.
    delegate.paint(&painter, option, list.model()->index(0, 0));
    return image;
}

// A plain QStyledItemDelegate frames the focused row, while the list's own delegate draws it like
// any other row. A selected row comes out the same from both delegates.
TEST_F(SidebarTest, OnlyASelectedRowIsHighlighted) {
    prepareRecords({"a.txt", "b.txt"});
    open();
    QListWidget &list = *sidebar->list();
    // The toolkit's stock delegate, the reference the list's drawing is compared against.
    QStyledItemDelegate plain;
    // The toolkit frames the keyboard's current row even when nothing is selected (after "New
    // Acquisition", after a restart) ...
    ASSERT_NE(itemAsDrawn(list, plain, QStyle::State_HasFocus), itemAsDrawn(list, plain, {}));
    // ... the list does not: that row looks like any other.
    EXPECT_EQ(itemAsDrawn(list, *list.itemDelegate(), QStyle::State_HasFocus),
              itemAsDrawn(list, *list.itemDelegate(), {}));
    // A selected row is drawn as the toolkit draws it.
    const QStyle::State selected = QStyle::State_Selected | QStyle::State_HasFocus;
    // Selected and focused together, the list's delegate must match the stock one exactly.
    EXPECT_EQ(itemAsDrawn(list, *list.itemDelegate(), selected), itemAsDrawn(list, plain, selected));
}

} // namespace
} // namespace rythmora
