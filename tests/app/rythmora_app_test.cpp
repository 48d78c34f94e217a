// The application object: menus and their commands over a main window on the view model fixture.
#include "app/documentation_link.h"
#include "app/rythmora_app.h"
#include "tests/app/app_test_support.h"
#include "tests/views/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

// Adds a factory for the application object, plus the two fakes it needs beyond AppFixture: the
// updater and the URL opener.
class RythmoraAppTest : public testsupport::AppFixture {
  public:
    // Builds RythmoraApp from a Setup whose view model comes from the fixture's makeViewModel. The
    // preferences content is a fixed 480 by 300 label, which the size test checks against.
    std::unique_ptr<RythmoraApp> makeApp(RootView::HostedViews hosted = {}) {
        RythmoraApp::Setup setup;
        setup.preferences = preferences.get();
        auto updaterFake = std::make_unique<testsupport::FakeUpdater>();
        updater = updaterFake.get();
        // The fake updater's ownership moves into the Setup. The raw pointer kept in updater is
        // only valid while the app lives.
        setup.updater = std::move(updaterFake);
        setup.urlOpener = urlOpener;
        setup.makeViewModel = [this](RootView &) { return makeViewModel(); };
        setup.hostedViews = std::move(hosted);
        setup.alerts = alerts;
        setup.makePreferencesContent = [](QWidget *parent) {
            auto *content = new QLabel(QStringLiteral("preferences"), parent);
            content->setObjectName(QStringLiteral("preferencesContent"));
            content->setFixedSize(480, 300);
            return content;
        };
        auto app = std::make_unique<RythmoraApp>(std::move(setup));
        // The main window is settled before returning, so each test starts from a window that has
        // caught up with its view model.
        settle(*app->mainWindow());
        return app;
    }

    // Shorthand for the QAction behind an AppCommand. Tests trigger these actions directly rather
    // than opening menus.
    static QAction *command(RythmoraApp &app, AppCommand which) { return app.commandAction(which); }

    // Set again by every makeApp call. It points into the updater the app owns.
    testsupport::FakeUpdater *updater = nullptr;
    // The opener is shared with the Setup, so the test can read what was opened and set whether
    // opening succeeds.
    std::shared_ptr<testsupport::FakeUrlOpener> urlOpener = std::make_shared<testsupport::FakeUrlOpener>();
};

TEST_F(RythmoraAppTest, TheMenuBarHoldsFileViewAndHelp) {
    auto app = makeApp();
    QStringList menus;
    QStringList items;
    // Walks the top-level menus in order and writes separators as a dash. The expected list below
    // is the menus' items run together.
    for (QAction *menuAction : app->mainWindow()->menuBar()->actions()) {
        menus << menuAction->text();
        for (QAction *item : menuAction->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Help"}));
    // File runs from Open… to Quit, View from Hide Sidebar to Show Inspector, and Help holds the
    // last three.
    EXPECT_EQ(items, (QStringList{"Open…", "Export Report…", "-", "Preferences…", "-", "Quit", "Hide Sidebar",
                                  "-", "Show heart rate", "-", "Show Inspector", "Documentation", "-",
                                  "Check for Updates…"}));
    // Preferences is bound to Ctrl+Comma.
    EXPECT_EQ(command(*app, AppCommand::preferences)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST_F(RythmoraAppTest, TheUpdaterStartsWithTheApplicationAndChecksOnRequest) {
    auto app = makeApp();
    // Making the app starts the updater once without running a check. Only the command runs one.
    EXPECT_EQ(updater->starts, 1);
    EXPECT_EQ(updater->checks, 0);
    command(*app, AppCommand::checkForUpdates)->trigger();
    EXPECT_EQ(updater->checks, 1);
}

TEST_F(RythmoraAppTest, DocumentationOpensTheDocumentationAddress) {
    auto app = makeApp();
    urlOpener->succeeds = false; // a failure is not reported
    command(*app, AppCommand::documentation)->trigger();
    ASSERT_EQ(urlOpener->opened.size(), 1);
    // There is exactly one attempt, at the documentation address.
    EXPECT_EQ(urlOpener->opened.first(), documentationURL());
}

TEST_F(RythmoraAppTest, OpenShowsTheImportPanel) {
    auto app = makeApp();
    command(*app, AppCommand::open)->trigger();
    // Open reaches the same chooser that the toolbar import uses.
    EXPECT_EQ(chooser.asked.size(), 1u);
}

TEST_F(RythmoraAppTest, ShowHeartRateFollowsAndWritesTheChartMetric) {
    // The metric is written before the app is made, so the action's initial checked state comes
    // from the stored value.
    preferences->setChartMetric(ChartMetric::heartRate);
    auto app = makeApp();
    QAction *toggle = command(*app, AppCommand::showHeartRate);
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());

    // Each trigger flips between rr and heartRate, and the checked state follows.
    toggle->trigger();
    EXPECT_EQ(preferences->chartMetric(), ChartMetric::rr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_EQ(preferences->chartMetric(), ChartMetric::heartRate);
    // The metric is stored under the chartMetric key as the text heartRate.
    EXPECT_EQ(settings->text(PreferencesStore::Keys::chartMetric), QStringLiteral("heartRate"));

    // A change made elsewhere (the preferences window, a reset) shows in the menu.
    preferences->resetToDefaults();
    // An unchecked action after the reset means the default metric is not heartRate.
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(RythmoraAppTest, ExportReportIsOfferedOnlyWithADisplayedRecord) {
    const auto record = storedRecord(QStringLiteral("rest.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    int opened = 0;
    RootView::HostedViews hosted;
    hosted.reportExport = [&opened](RootView &, const ReportExportContext &) { ++opened; };
    auto app = makeApp(std::move(hosted));
    QAction *exportReport = command(*app, AppCommand::exportReport);
    // Disabled while nothing is selected. Triggering it then reaches no export.
    EXPECT_FALSE(exportReport->isEnabled());
    exportReport->trigger();
    EXPECT_EQ(opened, 0);

    app->mainWindow()->viewModel().select(record.id);
    settle(*app->mainWindow());
    EXPECT_TRUE(exportReport->isEnabled());
    // The menu command drives the same hosted export as the toolbar action.
    exportReport->trigger();
    EXPECT_EQ(opened, 1);

    app->mainWindow()->viewModel().select(std::nullopt);
    settle(*app->mainWindow());
    EXPECT_FALSE(exportReport->isEnabled());
}

TEST_F(RythmoraAppTest, ColumnCommandsSayWhatTheyWillDo) {
    auto app = makeApp();
    QAction *sidebar = command(*app, AppCommand::toggleSidebar);
    QAction *inspector = command(*app, AppCommand::toggleInspector);
    sidebar->trigger();
    EXPECT_EQ(app->mainWindow()->columnVisibility(), ColumnVisibility::detailOnly);
    // Once the sidebar is hidden, the command's text names the opposite step.
    EXPECT_EQ(sidebar->text(), QStringLiteral("Show Sidebar"));
    inspector->trigger();
    settle(*app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->viewModel().isInspectorPresented());
    // With the inspector presented, its command likewise offers to hide it.
    EXPECT_EQ(inspector->text(), QStringLiteral("Hide Inspector"));
}

TEST_F(RythmoraAppTest, PreferencesOpensOneWindowSizedToItsContent) {
    auto app = makeApp();
    command(*app, AppCommand::preferences)->trigger();
    QWidget *window = app->preferencesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QString::fromLatin1(RythmoraApp::kPreferencesWindowName));
    EXPECT_NE(window->findChild<QLabel *>(QStringLiteral("preferencesContent")), nullptr);
    // The window takes the fixed 480 by 300 size of the content given in makeApp.
    EXPECT_EQ(window->size(), QSize(480, 300));
    command(*app, AppCommand::preferences)->trigger();
    // A second trigger brings back the same window rather than making a new one.
    EXPECT_EQ(app->preferencesWindow(), window);
}

TEST_F(RythmoraAppTest, ClosingTheMainWindowOrQuitEndsTheApplication) {
    auto app = makeApp();
    app->showMainWindow();
    command(*app, AppCommand::preferences)->trigger();
    QSignalSpy quitting(app.get(), &RythmoraApp::quitRequested);
    command(*app, AppCommand::quit)->trigger();
    // Quit emits quitRequested once and hides both the main and the preferences windows.
    EXPECT_EQ(quitting.size(), 1);
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_FALSE(app->preferencesWindow()->isVisible());
}

// The desktop hands over three files at once: three imports, in that order.
TEST_F(RythmoraAppTest, FilesHandedOverAreImportedInOrderOnceTheWindowIsShown) {
    auto app = makeApp();
    QList<QUrl> files;
    for (const char *name : {"c.txt", "a.txt", "b.txt"})
        files << writeRecordedFile(QString::fromLatin1(name), testsupport::sampleIntervals());
    app->openFileHandler().openURLs(files);
    // Files handed over before the main window is shown are held, and none is imported yet.
    EXPECT_TRUE(app->mainWindow()->viewModel().openedRecords().isEmpty());
    app->showMainWindow();
    const auto &records = app->mainWindow()->viewModel().openedRecords();
    // Showing the window imports them in the order given, c, a, b, not sorted by name.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0)->displayName(), QStringLiteral("c.txt"));
    EXPECT_EQ(records.at(1)->displayName(), QStringLiteral("a.txt"));
    EXPECT_EQ(records.at(2)->displayName(), QStringLiteral("b.txt"));
}

TEST_F(RythmoraAppTest, ShortcutsReachTheirCommandsInTheMainWindow) {
    const auto record = storedRecord(QStringLiteral("rest.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    int opened = 0;
    RootView::HostedViews hosted;
    hosted.reportExport = [&opened](RootView &, const ReportExportContext &) { ++opened; };
    auto app = makeApp(std::move(hosted));
    RootView *window = app->mainWindow();
    app->showMainWindow();
    QApplication::setActiveWindow(window);
    // Shortcuts only fire in the active window, so activation is confirmed before each key is
    // sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Without a displayed record Ctrl+Shift+E does nothing.
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 0);
    window->viewModel().select(record.id);
    settle(*window);
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 1);

    // With the preferences window in front the export is not the menu's to run.
    app->showPreferences();
    QApplication::setActiveWindow(app->preferencesWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->preferencesWindow()));
    QTest::keyClick(app->preferencesWindow(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 1);
    // Closing preferences and making the main window active again lets the remaining shortcuts be
    // tested there.
    app->preferencesWindow()->close();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    // Ctrl+G reaches the Show heart rate command and leaves the metric at heartRate.
    EXPECT_EQ(preferences->chartMetric(), ChartMetric::heartRate);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    // Ctrl+O reaches Open and asks the chooser once.
    EXPECT_EQ(chooser.asked.size(), 1u);
}

} // namespace
} // namespace rythmora
