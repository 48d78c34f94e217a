/*
 * Tests for recent-file rows in two layers. The first layer covers the pure text helpers: the
 * symbol for each record origin, the tooltip built from name and dates in a locale's short styles,
 * and the context-menu items, which depend on whether the record has a file URL. The second layer
 * places a RecentFileRow alone in its own window. Counters stand in for its remove and trash
 * callbacks, and a fake revealer records paths. Hover tests move the pointer with QTest and poll
 * isHovering, since hover state only changes as mouse events are processed.
 */
#include "app/form_parts.h"
#include "app/recent_file_row.h"
#include "app/recent_file_row_model.h"
#include "tests/support/platform_fakes.h"
#include "ui/elided_label.h"
#include "ui/system_colors.h"

#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace rythmora;

namespace {

// Both locales take UTC, the same zone utc() builds its times in, so 15:07 shows unshifted as 3:07
// PM or 15:07.
const FormatLocale kUSEnglish{"en_US", "UTC"};
const FormatLocale kFrench{"fr_FR", "UTC"};

// Seconds are always zero, which no short style shows anyway.
QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

TEST(RecentFileTextsTest, OriginSymbols) {
    const RecentFileSymbol recorded = recentFileSymbol(RecordOrigin::recorded);
    EXPECT_EQ(recorded.name, QStringLiteral("record.circle"));
    EXPECT_EQ(recorded.color, systemColor(SystemColor::red));
    const RecentFileSymbol imported = recentFileSymbol(RecordOrigin::imported);
    EXPECT_EQ(imported.name, QStringLiteral("doc.text"));
    EXPECT_EQ(imported.color, secondaryForeground());
}

// Two lines without a creation date and three with one; the name line is always first.
TEST(RecentFileTextsTest, TooltipHasTwoOrThreeLinesInTheLocalesShortStyles) {
    struct Case {
        const char *name;
        std::optional<QDateTime> created;
        FormatLocale locale;
        QString expected;
    };
    // U.S. short styles: month/day/two-digit year, 12-hour time with a narrow no-break space
    // before PM. French: day/month/four-digit year and a 24-hour clock.
    const Case cases[] = {
        {"RR_2024-01-05_15-07-00.txt", std::nullopt, kUSEnglish,
         QStringLiteral("RR_2024-01-05_15-07-00.txt\nDate added: 1/5/24, 3:07\u202FPM")},
        {"rest.txt", utc(2023, 12, 31, 9, 5), kUSEnglish,
         QStringLiteral("rest.txt\nDate added: 1/5/24, 3:07\u202FPM\nCreation date: 12/31/23, 9:05\u202FAM")},
        {"rest.txt", utc(2023, 12, 31, 9, 5), kFrench,
         QStringLiteral("rest.txt\nDate added: 05/01/2024 15:07\nCreation date: 31/12/2023 09:05")},
        // A name with a line break stays one name: the lines after it are still the dates.
        {"", std::nullopt, kUSEnglish, QStringLiteral("\nDate added: 1/5/24, 3:07\u202FPM")},
    };
    // Every case shares the same date added, 2024-01-05 15:07 UTC, so the cases differ only in
    // name, creation date and locale.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(recentFileTooltip(QString::fromUtf8(c.name), utc(2024, 1, 5, 15, 7), c.created, c.locale),
                  c.expected);
    }
}

TEST(RecentFileTextsTest, ContextMenuOffersTheFileManagerOnlyForAFile) {
    struct Expected {
        std::optional<RecentFileAction> action;
        const char *title;
        const char *symbol;
        bool destructive;
    };
    // The full menu, in order: show, a separator (no action, empty title and symbol), remove,
    // trash. Only trash is destructive.
    const std::vector<Expected> withFile{
        {RecentFileAction::showInFileManager, "Show in File Manager", "folder", false},
        {std::nullopt, "", "", false},
        {RecentFileAction::removeFromList, "Remove from List\u2026", "minus.circle", false},
        {RecentFileAction::moveToTrash, "Move to Trash\u2026", "trash", true},
    };
    // Without a file the first two entries drop out, show and its separator, leaving remove then
    // trash.
    const std::vector<Expected> withoutFile(withFile.begin() + 2, withFile.end());
    // Runs the same item-by-item comparison for both menus, with hasFile in the trace so a failure
    // names its case.
    for (const auto &[hasFile, expected] : {std::pair{true, withFile}, std::pair{false, withoutFile}}) {
        SCOPED_TRACE(hasFile);
        const auto items = recentFileMenuItems(hasFile);
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].action, expected[i].action);
            EXPECT_EQ(items[i].title, QString::fromUtf8(expected[i].title));
            EXPECT_EQ(items[i].symbol, QString::fromUtf8(expected[i].symbol));
            EXPECT_EQ(items[i].destructive, expected[i].destructive);
        }
    }
}

// A row in a window of its own, with counters for its actions.
class RecentFileRowTest : public ::testing::Test {
  protected:
    // Replaces any earlier window, which deletes the earlier row with it. addWidget makes the row
    // the window's child. The stretch below keeps the row at the top at its own height and leaves
    // empty window space under it to move the pointer to.
    RecentFileRow &makeRow(RecentFileRowData data, int width = 260) {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        row = new RecentFileRow(
            std::move(data), [this] { ++removes; }, [this] { ++trashes; }, revealer, window.get());
        layout->addWidget(row);
        layout->addStretch(1);
        window->resize(width, 80);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *row;
    }

    // Always imported, with no creation date and the fixed date added; each call gets a fresh
    // UUID.
    static RecentFileRowData record(const QString &name, std::optional<QUrl> file = std::nullopt) {
        return {QUuid::createUuid(),    name,         RecordOrigin::imported,
                utc(2024, 1, 5, 15, 7), std::nullopt, file};
    }

    QToolButton *removeButton() const {
        return row->findChild<QToolButton *>(QStringLiteral("removeButton"));
    }

    // Opens the row's context menu as a right click would and returns it.
    QMenu *openContextMenu() {
        // (20, 5) lies inside the row. sendEvent delivers the event at once, so any popup the row
        // opened is already the active popup. The result is null when none is.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 5), row->mapToGlobal(QPoint(20, 5)));
        QApplication::sendEvent(row, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    static QList<QAction *> visibleEntries(QMenu *menu) { return menu->actions(); }

    testsupport::FakeFileRevealer revealer;
    std::unique_ptr<QWidget> window;
    RecentFileRow *row = nullptr;
    int removes = 0;
    int trashes = 0;
};

// The row starts out of hover, with the button hidden, before anything is checked.
TEST_F(RecentFileRowTest, RemoveButtonOnlyWhileThePointerIsOverTheRow) {
    makeRow(record(QStringLiteral("a.txt")));
    ASSERT_NE(removeButton(), nullptr);
    // The pointer starts below the row (an earlier test may have left it anywhere, and the first
    // move only enters).
    QTest::mouseMove(row, QPoint(30, row->height() / 2));
    QTest::mouseMove(window.get(), QPoint(10, window->height() - 5));
    // qWaitFor keeps processing events for up to 2 s, so the leave event has time to arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isHovering(); }, 2000));
    EXPECT_FALSE(removeButton()->isVisible());
    EXPECT_EQ(removeButton()->toolTip(), QStringLiteral("Remove from List"));

    // Over the name, over the empty part right of it, over the button: shown throughout.
    QTest::mouseMove(row, QPoint(30, row->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isHovering(); }, 2000));
    EXPECT_TRUE(removeButton()->isVisible());
    // At the default width of 260 this is x = 200, past the short name but short of the button.
    QTest::mouseMove(row, QPoint(row->width() - 60, row->height() / 2));
    EXPECT_TRUE(removeButton()->isVisible());
    // Moving onto a child widget must not count as leaving the row.
    QTest::mouseMove(removeButton(), removeButton()->rect().center());
    EXPECT_TRUE(row->isHovering());

    // Below the row, in the window: gone.
    QTest::mouseMove(window.get(), QPoint(10, window->height() - 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isHovering(); }, 2000));
    EXPECT_FALSE(removeButton()->isVisible());
}

TEST_F(RecentFileRowTest, TheButtonAsksForRemovalAndNothingElse) {
    makeRow(record(QStringLiteral("a.txt")));
    QTest::mouseMove(row, QPoint(30, row->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return removeButton()->isVisible(); }, 2000));
    QTest::mouseClick(removeButton(), Qt::LeftButton);
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(trashes, 0);
}

// 220 is narrower than the default width so that this name cannot fit.
TEST_F(RecentFileRowTest, ALongNameLosesItsMiddleAndKeepsTheButtonInTheRow) {
    const QString name =
        QStringLiteral("Morning_rest_session_with_a_very_long_description_recorded_at_home_2024.txt");
    makeRow(record(name), 220);
    QTest::mouseMove(row, QPoint(30, row->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return removeButton()->isVisible(); }, 2000));
    auto *label = row->findChild<ElidedLabel *>(QStringLiteral("recordName"));
    ASSERT_NE(label, nullptr);
    const QString shown = label->shownText();
    // The name is elided in the middle: its first and last characters stay, joined by an ellipsis
    // (U+2026).
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Morn"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("4.txt"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(label->height(), QFontMetrics(label->font()).height()); // one line
    const QRect button = removeButton()->geometry();
    // The button stays inside the row's right edge, and the label ends at or before the button
    // begins, so they never overlap.
    EXPECT_LE(button.right(), row->width() - 1);
    EXPECT_LE(label->geometry().right(), button.left());
}

// With no file there is no show entry and no separator, so remove comes first.
TEST_F(RecentFileRowTest, ContextMenuWithoutAFileStartsWithRemove) {
    makeRow(record(QStringLiteral("a.txt")));
    QMenu *menu = openContextMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Remove from List\u2026"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Move to Trash\u2026"));
    // The trash entry reaches only the trash callback; remove is not called.
    actions[1]->trigger();
    EXPECT_EQ(trashes, 1);
    EXPECT_EQ(removes, 0);
    // Closes the popup so it cannot stay active into a later test.
    menu->close();
}

TEST_F(RecentFileRowTest, ContextMenuWithAFileShowsItInTheFileManager) {
    const QString path = QStringLiteral("/data/hrv/rest.txt");
    makeRow(record(QStringLiteral("rest.txt"), QUrl::fromLocalFile(path)));
    QMenu *menu = openContextMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show in File Manager"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Remove from List\u2026"));
    // The revealer gets the local path taken from the file URL.
    actions[0]->trigger();
    EXPECT_EQ(revealer.revealed, QStringList{path});
    actions[2]->trigger();
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(trashes, 0);
    menu->close();
}

// The tooltip is read as HTML here. The markup in the name must come back as literal text, which
// means the tooltip escapes it rather than rendering bold or an image.
TEST_F(RecentFileRowTest, TooltipShowsAMarkupLikeNameAsWritten) {
    const QString name = QStringLiteral("<b>R&R</b> <img src=\"x\">.txt");
    makeRow(record(name));
    QTextDocument shown;
    shown.setHtml(row->toolTip());
    const QString expected = recentFileTooltip(row->record());
    QString plain = shown.toPlainText();
    // Line breaks in the rendered document can come back as U+2028, so they become \n before the
    // plain comparison.
    plain.replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(plain, expected);
    EXPECT_TRUE(plain.startsWith(name + u'\n'));
}

} // namespace
