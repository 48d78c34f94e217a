// The main window's columns as a person changes them in the application as it is wired: the
// sidebar command from the View menu, its shortcut and the toolbar in a one-column window, and the
// sidebar's width after the window was narrowed to one column and widened again.
#include "app/app_commands.h"
#include "app/recent_files_sidebar.h"
#include "tests/app/application_harness.h"
#include "tests/app/window_fixture.h"
#include "tests/app/window_gestures.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::ApplicationHarness;
using testsupport::recordNamed;
using testsupport::toolbarAction;

const QString kShort = QStringLiteral("nsrdb_pyhrv_5min.txt");
const QString kHour = QStringLiteral("nsrdb_pyhrv_1h.txt");

// Narrower than the sidebar beside the monitoring screen, as a person might make it.
constexpr QSize kNarrow(650, 700);
constexpr QSize kWide(1400, 900);

class MainWindowColumns : public testsupport::WindowFixture {
  protected:
    MainWindowColumns() : WindowFixture({kShort, kHour}) {}

    // Both recordings opened, the short one on screen.
    std::unique_ptr<ApplicationHarness> startWithRecords() {
        auto harness = start();
        harness->viewModel().importFiles(
            {QUrl::fromLocalFile(recording(kHour)), QUrl::fromLocalFile(recording(kShort))});
        harness->settle();
        const auto shown = recordNamed(harness->viewModel(), kShort);
        EXPECT_TRUE(shown);
        if (shown) harness->viewModel().select(shown->id());
        harness->settle();
        return harness;
    }

    static QWidget *sidebar(const RootView &window) {
        return window.findChild<QWidget *>(QString::fromLatin1(RootView::kSidebarSlotName));
    }
    static QWidget *detail(const RootView &window) {
        return window.findChild<QStackedWidget *>(QString::fromLatin1(RootView::kDetailStackName));
    }
    // Which columns a person sees, and what the detail shows.
    static QString onScreen(const RootView &window) {
        QStringList shown;
        if (sidebar(window)->isVisible()) shown << QStringLiteral("list");
        if (detail(window)->isVisible())
            shown << (window.detailContent() == DetailContent::analysis ? QStringLiteral("record")
                                                                        : QStringLiteral("placeholder"));
        return shown.join(QStringLiteral(" + "));
    }

    static void resizeTo(ApplicationHarness &harness, QSize size) {
        harness.window().resize(size);
        harness.settle();
    }
};

QMenu *viewMenu(const RootView &window) {
    return window.menuBar()->findChild<QMenu *>(QStringLiteral("viewMenu"));
}

// Opens View in the menu bar with the pointer and gives the sidebar item as the open menu shows it.
QAction *openViewMenuAtSidebarItem(RootView &window) {
    QMenu *menu = viewMenu(window);
    if (!menu) return nullptr;
    QTest::mouseClick(window.menuBar(), Qt::LeftButton, {},
                      window.menuBar()->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) return nullptr;
    for (QAction *item : menu->actions())
        if (item->objectName() == QLatin1String("toggleSidebarCommand")) return item;
    return nullptr;
}

TEST_F(MainWindowColumns, InOneColumnTheSidebarCommandIsNamedAfterWhatIsOnScreen) {
    auto harness = startWithRecords();
    RootView &window = harness->window();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    resizeTo(*harness, kNarrow);
    ASSERT_EQ(window.horizontalSizeClass(), SizeClass::compact);
    ASSERT_EQ(onScreen(window), QStringLiteral("record"));

    // The menu: read as it opens, then chosen with the pointer.
    QAction *item = openViewMenuAtSidebarItem(window);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Show Sidebar"));
    QMenu *menu = viewMenu(window);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    harness->settle();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(onScreen(window), QStringLiteral("list"));
    EXPECT_EQ(sidebar(window)->width(), window.centralWidget()->width()) << "the list takes the whole width";
    item = openViewMenuAtSidebarItem(window);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Hide Sidebar"));
    QTest::keyClick(menu, Qt::Key_Escape);
    harness->settle();

    // The shortcut and the toolbar button do what the item says and rename it alike.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    harness->settle();
    EXPECT_EQ(onScreen(window), QStringLiteral("record"));
    EXPECT_EQ(item->text(), QStringLiteral("Show Sidebar"));
    QWidget *button = window.findChild<QToolBar *>(QString::fromLatin1(RootView::kToolbarName))
                          ->widgetForAction(toolbarAction(window, RootView::kToggleSidebarName));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    harness->settle();
    EXPECT_EQ(onScreen(window), QStringLiteral("list"));
    EXPECT_EQ(item->text(), QStringLiteral("Hide Sidebar"));

    // Picking a record in the list goes back to it, and the item follows.
    auto *recentFiles = window.findChild<RecentFilesSidebar *>();
    const auto hourRow =
        recentFiles->listedRecordIDs().indexOf(recordNamed(harness->viewModel(), kHour)->id());
    ASSERT_GE(hourRow, 0);
    QListWidget *list = recentFiles->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(hourRow)).center());
    harness->settle();
    EXPECT_EQ(harness->viewModel().selectedRecord()->displayName(), kHour);
    EXPECT_EQ(onScreen(window), QStringLiteral("record"));
    EXPECT_EQ(item->text(), QStringLiteral("Show Sidebar"));

    // Wide again: both columns, and the item hides the list again.
    resizeTo(*harness, kWide);
    EXPECT_EQ(onScreen(window), QStringLiteral("list + record"));
    EXPECT_EQ(item->text(), QStringLiteral("Hide Sidebar"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    harness->settle();
    EXPECT_EQ(window.columnVisibility(), ColumnVisibility::detailOnly);
    EXPECT_EQ(item->text(), QStringLiteral("Show Sidebar"));
}

// The monitoring screen's smallest width squeezes the sidebar while the window narrows; once wide
// again the sidebar has the width the person gave it, whichever column the narrow window showed.
TEST_F(MainWindowColumns, TheSidebarComesBackAtItsWidthWhenTheWindowIsWideAgain) {
    auto harness = startWithRecords();
    RootView &window = harness->window();
    ASSERT_EQ(onScreen(window), QStringLiteral("list + record"));

    // The divider dragged 60 points to the right.
    auto *splitter = window.findChild<QSplitter *>(QString::fromLatin1(RootView::kSplitterName));
    QWidget *handle = splitter->handle(1);
    const int before = sidebar(window)->width();
    const QPoint from = handle->rect().center();
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(handle->mapToGlobal(at)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    harness->settle();
    const int dragged = sidebar(window)->width();
    ASSERT_GT(dragged, before);

    for (const bool listShownWhileNarrow : {false, true}) {
        SCOPED_TRACE(listShownWhileNarrow ? "the list shown while narrow" : "the record shown while narrow");
        resizeTo(*harness, kNarrow);
        ASSERT_EQ(window.horizontalSizeClass(), SizeClass::compact);
        if (listShownWhileNarrow) {
            toolbarAction(window, RootView::kToggleSidebarName)->trigger();
            harness->settle();
            ASSERT_EQ(onScreen(window), QStringLiteral("list"));
        }
        resizeTo(*harness, kWide);
        EXPECT_EQ(onScreen(window), QStringLiteral("list + record"));
        EXPECT_EQ(sidebar(window)->width(), dragged);
    }
}

} // namespace
} // namespace rythmora
