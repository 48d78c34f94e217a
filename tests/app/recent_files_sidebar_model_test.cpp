/*
 * Tests the pure helpers behind the recent-files sidebar, with no widgets or event loop. They
 * cover how a key press and whether anything is selected become a command, and how the sort menu's
 * labels, sections and checked items follow the sort settings. They also cover how choosing a key
 * changes those settings, which records a removal targets, and the wording of the removal
 * confirmation. Each test is a table of cases run in a loop under SCOPED_TRACE, so a failing
 * expectation names the case it came from.
 */
#include "app/recent_files_sidebar_model.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// A press is given as key, text, modifiers and a repeat flag, so a plain Delete or Backspace is
// recognised by its key or by its text alone (U+007F, U+0008 with key 0). The table shows Alt
// deciding the trash whatever else is held: Alt+Ctrl+Delete trashes while Ctrl+Delete alone is
// ignored.
TEST(SidebarKeyCommandTest, DeleteKeysModifiersAndRepeats) {
    using C = SidebarKeyCommand;
    const auto alt = Qt::AltModifier, ctrl = Qt::ControlModifier, meta = Qt::MetaModifier,
               shift = Qt::ShiftModifier;
    // One row of the table: a label for the trace, the press, whether the list has a selection,
    // and the command expected.
    struct Case {
        const char *what;
        SidebarKeyPress press;
        bool hasSelection;
        C expected;
    };
    // Selection matters only to the delete keys: both removal commands need a selection, while
    // Ctrl+A selects all even with nothing selected. Any repeat is ignored, select-all included.
    const Case cases[] = {
        {"Delete", {Qt::Key_Delete, "\x7f", {}, false}, true, C::removeFromList},
        {"Backspace", {Qt::Key_Backspace, "\b", {}, false}, true, C::removeFromList},
        {"U+007F alone", {0, "\x7f", {}, false}, true, C::removeFromList},
        {"U+0008 alone", {0, "\b", {}, false}, true, C::removeFromList},
        {"keypad Delete", {Qt::Key_Delete, "", Qt::KeypadModifier, false}, true, C::removeFromList},
        {"Delete, nothing selected", {Qt::Key_Delete, "", {}, false}, false, C::ignored},
        {"Alt+Delete", {Qt::Key_Delete, "", alt, false}, true, C::moveToTrash},
        {"Alt+Backspace", {Qt::Key_Backspace, "", alt, false}, true, C::moveToTrash},
        {"Alt+Ctrl+Delete", {Qt::Key_Delete, "", alt | ctrl, false}, true, C::moveToTrash},
        {"Alt+Shift+Meta+Backspace",
         {Qt::Key_Backspace, "", alt | shift | meta, false},
         true,
         C::moveToTrash},
        {"Alt+Delete, nothing selected", {Qt::Key_Delete, "", alt, false}, false, C::ignored},
        {"Ctrl+Delete", {Qt::Key_Delete, "", ctrl, false}, true, C::ignored},
        {"Meta+Backspace", {Qt::Key_Backspace, "", meta, false}, true, C::ignored},
        {"Shift+Delete", {Qt::Key_Delete, "", shift, false}, true, C::ignored},
        // A held key deletes once, not once per repeat.
        {"repeated Delete", {Qt::Key_Delete, "", {}, true}, true, C::ignored},
        {"repeated Alt+Delete", {Qt::Key_Delete, "", alt, true}, true, C::ignored},
        {"Ctrl+A", {Qt::Key_A, "\x01", ctrl, false}, true, C::selectAll},
        {"Ctrl+A, nothing selected", {Qt::Key_A, "\x01", ctrl, false}, false, C::selectAll},
        {"Ctrl+Shift+A", {Qt::Key_A, "", ctrl | shift, false}, true, C::selectAll},
        {"repeated Ctrl+A", {Qt::Key_A, "", ctrl, true}, true, C::ignored},
        {"A", {Qt::Key_A, "a", {}, false}, true, C::ignored},
        {"Meta+A", {Qt::Key_A, "", meta, false}, true, C::ignored},
        {"Return", {Qt::Key_Return, "\r", {}, false}, true, C::ignored},
        {"Down", {Qt::Key_Down, "", {}, false}, true, C::ignored},
    };
    for (const Case &c : cases) {
        // Tags every expectation in this iteration with the case's label, since the loop alone
        // would not say which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sidebarKeyCommand(c.press, c.hasSelection), c.expected);
    }
}

// Only the name key gets alphabetical labels; both date keys share the same pair, with ascending
// meaning oldest first.
TEST(SortMenuTest, OrderLabelsFollowTheKey) {
    EXPECT_EQ(ascendingOrderLabel(RecordSortOption::name), QStringLiteral("A to Z"));
    EXPECT_EQ(descendingOrderLabel(RecordSortOption::name), QStringLiteral("Z to A"));
    for (RecordSortOption dated : {RecordSortOption::dateAdded, RecordSortOption::fileCreationDate}) {
        EXPECT_EQ(ascendingOrderLabel(dated), QStringLiteral("Oldest First"));
        EXPECT_EQ(descendingOrderLabel(dated), QStringLiteral("Newest First"));
    }
}

// The menu as a user reads it: checked titles only.
QStringList checkedTitles(const SortSettings &settings) {
    QStringList titles;
    // Sections are walked in order, so the checked key's title always comes before the checked
    // order's title in the result.
    for (const SortMenuSection &section : sortMenuSections(settings))
        for (const SortMenuItem &item : section.items)
            if (item.checked) titles << item.title;
    return titles;
}

// The rules the sequences pin down: choosing the current key flips the order, choosing another
// date key starts descending, and choosing name starts ascending. For example, from {name,
// ascending}, choosing dateAdded gives {dateAdded, false}, read as "Date Added" and "Newest
// First".
TEST(SortMenuTest, SequencesOfChoices) {
    using O = RecordSortOption;
    // One choice, with the settings it must produce and the titles that must then be checked.
    struct Step {
        O chosen;
        SortSettings after;
        QStringList checked;
    };
    struct Sequence {
        const char *what;
        SortSettings start;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"from names A to Z to dates and back",
         {O::name, true},
         {{O::dateAdded, {O::dateAdded, false}, {"Date Added", "Newest First"}},
          {O::dateAdded, {O::dateAdded, true}, {"Date Added", "Oldest First"}},
          {O::name, {O::name, true}, {"Name", "A to Z"}}}},
        {"the current key turns the order round each time",
         {O::name, true},
         {{O::name, {O::name, false}, {"Name", "Z to A"}}, {O::name, {O::name, true}, {"Name", "A to Z"}}}},
        {"another date key starts newest first, whatever the order was",
         {O::dateAdded, true},
         {{O::fileCreationDate, {O::fileCreationDate, false}, {"File Creation Date", "Newest First"}},
          {O::name, {O::name, true}, {"Name", "A to Z"}}}},
        {"names start A to Z even from newest first",
         {O::fileCreationDate, false},
         {{O::name, {O::name, true}, {"Name", "A to Z"}}}},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        // Settings carry over from step to step, so each choice is applied to the result of the
        // one before, as a user clicking the menu repeatedly would.
        SortSettings settings = sequence.start;
        for (const Step &step : sequence.steps) {
            settings = sortSettingsAfterChoosing(settings, step.chosen);
            // SortSettings compare with ==; the menu is then checked through its titles, as a user
            // would read it.
            EXPECT_EQ(settings, step.after);
            EXPECT_EQ(checkedTitles(settings), step.checked);
        }
    }
}

// With fileCreationDate ascending there are two sections: "Sort by" with the three keys in a fixed
// order, then "Order" with the labels of the date key.
TEST(SortMenuTest, SectionsInOrder) {
    const auto sections = sortMenuSections({RecordSortOption::fileCreationDate, true});
    // ASSERT stops the test before indexing past a shorter list.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].header, QStringLiteral("Sort by"));
    ASSERT_EQ(sections[0].items.size(), 3u);
    EXPECT_EQ(sections[0].items[0].title, QStringLiteral("Name"));
    EXPECT_EQ(sections[0].items[1].title, QStringLiteral("Date Added"));
    EXPECT_EQ(sections[0].items[2].title, QStringLiteral("File Creation Date"));
    EXPECT_EQ(sections[1].header, QStringLiteral("Order"));
    ASSERT_EQ(sections[1].items.size(), 2u);
    EXPECT_EQ(sections[1].items[0].title, QStringLiteral("Oldest First"));
    EXPECT_EQ(sections[1].items[1].title, QStringLiteral("Newest First"));
}

// removalTargets returns the whole selection when the clicked row is in it (b in {a, b, c}),
// otherwise the row alone (d), including when nothing is selected.
TEST(RemovalTargetsTest, TheSelectionWhenTheRowBelongsToIt) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                d = QUuid::createUuid();
    const QSet<QUuid> three{a, b, c};
    EXPECT_EQ(removalTargets(b, three), three);
    EXPECT_EQ(removalTargets(d, three), QSet<QUuid>{d});
    EXPECT_EQ(removalTargets(d, {}), QSet<QUuid>{d});
}

// The title counts the names: one gives "File", three give "3 Files". The button depends only on
// trash mode. The message quotes a single name in curly quotes and states the count otherwise. Any
// positive count of files without a disk copy, 1 or 2 here, appends the same paragraph in either
// mode.
TEST(RemovalConfirmationTest, TitlesButtonsAndMessages) {
    const QStringList one{QStringLiteral("rest.txt")};
    const QStringList three{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    // The extra paragraph starts with a blank line, so it is appended directly to the main
    // sentence.
    const QString noDisk =
        QStringLiteral("\n\nFiles without a copy on disk will only be removed from the list.");
    struct Case {
        bool trash;
        QStringList names;
        int noDiskFiles;
        QString title;
        QString button;
        QString message;
    };
    const Case cases[] = {
        {false, one, 0, "Remove File from List?", "Remove",
         QStringLiteral("“rest.txt” will be removed from the list. The file itself will not be deleted.")},
        {true, one, 0, "Move File to Trash?", "Move to Trash",
         QStringLiteral("“rest.txt” will be moved to the Trash. You can restore it from the file manager.")},
        {false, three, 0, "Remove 3 Files from List?", "Remove",
         QStringLiteral(
             "The 3 selected files will be removed from the list. The files themselves will not be "
             "deleted.")},
        {true, three, 0, "Move 3 Files to Trash?", "Move to Trash",
         QStringLiteral(
             "The 3 selected files will be moved to the Trash. You can restore them from the file manager.")},
        {true, one, 1, "Move File to Trash?", "Move to Trash",
         QStringLiteral("“rest.txt” will be moved to the Trash. You can restore it from the file manager.") +
             noDisk},
        {false, three, 2, "Remove 3 Files from List?", "Remove",
         QStringLiteral(
             "The 3 selected files will be removed from the list. The files themselves will not be "
             "deleted.") +
             noDisk},
        // A name is data: a percent sign or a placeholder in it is shown as it is.
        {false,
         {QStringLiteral("100%d %@.txt")},
         0,
         "Remove File from List?",
         "Remove",
         QStringLiteral(
             "“100%d %@.txt” will be removed from the list. The file itself will not be deleted.")},
    };
    for (const Case &c : cases) {
        // The expected message serves as the trace label, since these cases carry no name.
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(removalConfirmationTitle(c.trash, c.names.size()), c.title);
        EXPECT_EQ(removalConfirmationButtonTitle(c.trash), c.button);
        EXPECT_EQ(removalConfirmationMessage(c.trash, c.names, c.noDiskFiles), c.message);
    }
}

} // namespace
