// The sidebar as the application hosts it in the main window, with its confirmations in message
// boxes over the window.
#include "app/hosted_views.h"
#include "app/recent_files_sidebar.h"
#include "tests/app/app_test_support.h"
#include "ui/message_box_alert_presenter.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

class MainWindowSidebarTest : public testsupport::AppFixture {
  public:
    std::unique_ptr<RootView> makeHostedWindow(std::shared_ptr<AlertPresenter> sidebarAlerts = nullptr) {
        HostedViewServices services;
        services.preferences = preferences.get();
        services.alerts = sidebarAlerts ? sidebarAlerts : alerts;
        services.revealer = &revealer;
        services.fileChooser = &chooser;
        return makeWindow(BluetoothState::poweredOn, makeHostedViews(services));
    }
    testsupport::FakeFileRevealer revealer;
};

// The confirmation as a real message box over the window: Escape drops the request and keeps the
// record.
TEST_F(MainWindowSidebarTest, DeleteAsksInAMessageBoxOverTheWindowThatEscapeDismisses) {
    const auto record = storedRecord(QStringLiteral("rest.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    RootView *shown = nullptr;
    auto window = makeHostedWindow(std::make_shared<MessageBoxAlertPresenter>([&shown] { return shown; }));
    shown = window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->viewModel().select(record.id);
    settle(*window);
    auto *sidebar = window->findChild<RecentFilesSidebar *>();
    ASSERT_NE(sidebar, nullptr);
    sidebar->list()->setFocus();
    QTest::keyClick(sidebar->list(), Qt::Key_Delete);
    settle(*window);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (box = window->findChild<QMessageBox *>(MessageBoxAlertPresenter::kBoxObjectName)); },
        2000));
    EXPECT_EQ(box->text(), QStringLiteral("Remove File from List?"));
    ASSERT_TRUE(window->viewModel().pendingSidebarRemoval());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->viewModel().pendingSidebarRemoval(); }, 2000));
    settle(*window);
    EXPECT_EQ(sidebar->listedRecordIDs(), QList<QUuid>{record.id});
    EXPECT_EQ(window->viewModel().selectedRecordID(), record.id);
}

} // namespace
} // namespace rythmora
