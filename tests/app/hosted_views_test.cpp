// The main window built with the application's hosted views: the sidebar in its column, the
// monitoring screen for the displayed record, the strap views in the inspector and the toolbar, and an export
// that has no sheet to open leaves no request behind (a later export would otherwise look pending).
#include "app/hosted_views.h"
#include "app/recent_files_sidebar.h"
#include "app/recording_controls.h"
#include "app/status_toolbar_button.h"
#include "app/strap_inspector.h"
#include "tests/app/app_test_support.h"
#include "views/monitoring_view.h"

#include <QAction>
#include <QListWidget>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

class HostedViewsTest : public testsupport::AppFixture {
  public:
    std::unique_ptr<RootView> makeHostedWindow() {
        HostedViewServices services;
        services.preferences = preferences.get();
        services.alerts = alerts;
        services.revealer = &revealer;
        services.fileChooser = &chooser;
        return makeWindow(BluetoothState::poweredOn, makeHostedViews(services));
    }
    testsupport::FakeFileRevealer revealer;
};

TEST_F(HostedViewsTest, TheSidebarTakesItsColumnAndFollowsTheWindowsViewModel) {
    const auto first = storedRecord(QStringLiteral("first.txt"));
    const auto second = storedRecord(QStringLiteral("second.txt"));
    prepare({{first, second}, std::nullopt, RecordSortOption::name, true});
    auto window = makeHostedWindow();
    auto *sidebar = window->findChild<RecentFilesSidebar *>();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(
        window->findChild<QWidget *>(QString::fromLatin1(RootView::kSidebarSlotName))->isAncestorOf(sidebar));
    EXPECT_EQ(sidebar->listedRecordIDs(), (QList<QUuid>{first.id, second.id}));

    window->viewModel().select(second.id);
    settle(*window);
    ASSERT_EQ(sidebar->list()->selectedItems().size(), 1);
    EXPECT_EQ(window->monitoringStrap()->name, QStringLiteral("second.txt"));
}

TEST_F(HostedViewsTest,
       TheStrapViewsAndTheMonitoringScreenTakeTheirSlotsAndAnExportWithoutSheetLeavesNothingPending) {
    const auto record = storedRecord(QStringLiteral("rest.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    auto window = makeHostedWindow();
    for (const char *slot :
         {RootView::kInspectorSlotName, RootView::kStatusSlotName, RootView::kRecordingSlotName}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(window->findChild<QWidget *>(QString::fromLatin1(slot) + QStringLiteral("Empty")), nullptr);
    }
    EXPECT_TRUE(window->findChild<QWidget *>(QString::fromLatin1(RootView::kInspectorSlotName))
                    ->isAncestorOf(window->findChild<StrapInspectorView *>()));
    EXPECT_NE(window->findChild<StatusToolbarButton *>(), nullptr);
    EXPECT_NE(window->findChild<RecordingToolbarAction *>(), nullptr);
    window->viewModel().select(record.id);
    settle(*window);
    // The displayed record gets the monitoring screen, titled with the record's name, not the stand-in.
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("monitoringStandIn")), nullptr);
    auto *monitoring = window->findChild<MonitoringView *>();
    ASSERT_NE(monitoring, nullptr);
    EXPECT_TRUE(window->findChild<QWidget *>(QString::fromLatin1(RootView::kMonitoringSlotName))
                    ->isAncestorOf(monitoring));
    EXPECT_EQ(monitoring->windowTitle(), QStringLiteral("rest.txt"));
    ASSERT_TRUE(window->hasExportAction());
    window->presentReportExport();
    EXPECT_FALSE(window->exportContext());
}

} // namespace
} // namespace rythmora
