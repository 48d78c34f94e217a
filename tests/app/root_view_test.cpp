// The main window over a real view model (simulated radio, memory preferences, the test's own
// workspace folder): what the detail column shows, the toolbar, the alert, drops and the open
// requests.
#include "app/open_file_handler.h"
#include "app/root_view.h"
#include "tests/app/app_test_support.h"
#include "tests/views/qt_printers.h"
#include "ui/empty_state_view.h"
#include "ui/message_box_alert_presenter.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

// Adds nothing to AppFixture. Every test here takes its window from makeWindow. It also uses the
// fixture's radio, clock, chooser, alerts, notifications, root folder and record writers.
class RootViewTest : public testsupport::AppFixture {};

TEST_F(RootViewTest, ScanningWithNothingFoundAsksToWearTheStrap) {
    auto window = makeWindow();
    // No settle is needed first. A freshly made window is already scanning and already shows the
    // searching placeholder.
    ASSERT_TRUE(window->viewModel().isScanning());
    EXPECT_EQ(window->detailContent(), DetailContent::searchingPlaceholder);
    EXPECT_EQ(placeholderTitle(*window), QStringLiteral("Searching for straps…"));
    EXPECT_EQ(placeholder(*window)->symbol(), QStringLiteral("waveform.path.ecg"));
    // The plain button's object name is used here. The not-scanning test below looks up
    // kOpenInspectorProminentName instead, so the name passed in picks which variant is expected.
    QPushButton *button = openInspectorButton(*window, RootView::kOpenInspectorName);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("Open Inspector"));
    // With nothing selected, the title is the bare application name. A selected record puts its
    // display name and an em dash before it, as the analysis test below checks.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rythmora"));
}

// A strap heard while scanning opens the inspector once; the placeholder then asks to pick one
// and offers no button, the inspector being open already.
TEST_F(RootViewTest, ScanningWithAStrapListedShowsNoStrapConnected) {
    auto window = makeWindow();
    // Only the arrival of an advertisement matters here. Its name and third argument are not
    // checked by this test.
    radio->simulateAdvertisement(QUuid::createUuid(), QStringLiteral("Polar H10 1A2B3C"), -60);
    // The assertions read the window only after settle has run, so the advertisement has been
    // handled before anything is checked.
    settle(*window);
    ASSERT_TRUE(window->viewModel().isScanning());
    EXPECT_EQ(window->detailContent(), DetailContent::noStrapPlaceholder);
    EXPECT_EQ(placeholderTitle(*window), QStringLiteral("No Strap Connected"));
    // This is an ASSERT because the hidden action button checked next only means something once
    // the inspector has opened on its own.
    ASSERT_TRUE(window->viewModel().isInspectorPresented());
    EXPECT_TRUE(placeholder(*window)->actionButton()->isHidden());
    EXPECT_FALSE(inspectorSlot(*window)->isHidden());
}

TEST_F(RootViewTest, NotScanningWithNothingListedShowsNoStrapConnectedWithItsProminentButton) {
    auto window = makeWindow();
    clock.advance(std::chrono::seconds(16)); // the first scan times out
    settle(*window);
    ASSERT_FALSE(window->viewModel().isScanning());
    EXPECT_EQ(window->detailContent(), DetailContent::noStrapPlaceholder);
    QPushButton *button = openInspectorButton(*window, RootView::kOpenInspectorProminentName);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());

    // Pressing it opens the inspector, and the button goes.
    QTest::mouseClick(button, Qt::LeftButton);
    // The flag changes at once on the click. The placeholder's button and the inspector slot are
    // checked only after settle.
    EXPECT_TRUE(window->viewModel().isInspectorPresented());
    settle(*window);
    EXPECT_TRUE(placeholder(*window)->actionButton()->isHidden());
    EXPECT_FALSE(inspectorSlot(*window)->isHidden());
}

TEST_F(RootViewTest, BluetoothOffShowsItsPlaceholderWithoutAction) {
    // Bluetooth is off from the start, so neither the searching placeholder nor the no-strap
    // placeholder is expected.
    auto window = makeWindow(BluetoothState::poweredOff);
    EXPECT_EQ(window->detailContent(), DetailContent::bluetoothPlaceholder);
    EXPECT_EQ(placeholderTitle(*window), QStringLiteral("Bluetooth disabled"));
    EXPECT_EQ(placeholder(*window)->description(),
              QStringLiteral("Enable Bluetooth to search for and connect to a heart rate strap."));
    // This placeholder hides its action button without the inspector having been opened, unlike
    // the no-strap case above.
    EXPECT_TRUE(placeholder(*window)->actionButton()->isHidden());
}

TEST_F(RootViewTest, ASelectedRecordIsAnalysedEvenWithBluetoothOff) {
    const auto record = storedRecord(QStringLiteral("RR_2024-05-01_08-30-00.txt"));
    // One stored record is prepared before the window is made. The prepared state's other three
    // members are left empty.
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    auto window = makeWindow(BluetoothState::poweredOff);
    // Selecting a stored record needs no radio, so the analysis appears although Bluetooth is off.
    window->viewModel().select(record.id);
    settle(*window);
    EXPECT_EQ(window->detailContent(), DetailContent::analysis);
    // The analysis is hosted in the monitoring slot of the detail stack. This is the slot whose
    // builder also serves the live strap, as the rebuild test below counts.
    EXPECT_EQ(detailStack(*window)->currentWidget()->objectName(),
              QString::fromLatin1(RootView::kMonitoringSlotName));
    // For a record, monitoringStrap carries the record's id and display name rather than those of
    // a radio device.
    ASSERT_TRUE(window->monitoringStrap());
    EXPECT_EQ(window->monitoringStrap()->id, record.id);
    EXPECT_EQ(window->monitoringStrap()->name, record.displayName);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("RR_2024-05-01_08-30-00.txt — Rythmora"));
}

TEST_F(RootViewTest, AConnectedStrapMissingFromTheListIsShownLiveUnderTheStatusLine) {
    auto window = makeWindow();
    const DiscoveredStrap strap{QUuid::createUuid(), QStringLiteral("Polar H10 9F"), -50};
    // The connection succeeds with no advertisement before it. That leaves discoveredStraps empty,
    // which is the case under test.
    radio->simulateConnectionSuccess(strap);
    settle(*window);
    ASSERT_TRUE(window->viewModel().connectedStrapID());
    ASSERT_TRUE(window->viewModel().discoveredStraps().isEmpty());
    // A connection alone is enough for the live screen, even though the strap never appears in the
    // list.
    EXPECT_EQ(window->detailContent(), DetailContent::live);
    ASSERT_TRUE(window->monitoringStrap());
    EXPECT_EQ(window->monitoringStrap()->id, strap.id);
    // The name expected for this live strap is the view model's status text.
    EXPECT_EQ(window->monitoringStrap()->name, window->viewModel().statusText());
}

TEST_F(RootViewTest, TheMonitoringScreenIsBuiltAnewBetweenTheRecordAndTheLiveStrap) {
    const auto record = storedRecord(QStringLiteral("a.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    // Counts calls of the monitoring builder. RootView calls it with itself and the parent for the
    // new screen. It returns a bare QWidget, so the count is all that is observed.
    int built = 0;
    RootView::HostedViews hosted;
    hosted.monitoring = [&built](RootView &, QWidget *parent) {
        ++built;
        return new QWidget(parent);
    };
    // Hosted views are given at construction, so this builder is used for every monitoring screen
    // in the test.
    auto window = makeWindow(BluetoothState::poweredOn, std::move(hosted));
    radio->simulateConnectionSuccess({QUuid::createUuid(), QStringLiteral("Polar"), -50});
    settle(*window);
    EXPECT_EQ(window->detailContent(), DetailContent::live);
    // Only one screen is built for the live strap after the connection and settle.
    EXPECT_EQ(built, 1);
    window->viewModel().select(record.id);
    settle(*window);
    EXPECT_EQ(window->detailContent(), DetailContent::analysis);
    // Going from the live strap to the stored record builds the screen again rather than reusing
    // it, so the count goes from 1 to 2.
    EXPECT_EQ(built, 2);
    window->refresh(); // the same screen stays while nothing changes
    EXPECT_EQ(built, 2);
}

// ---- Toolbar ---------------------------------------------------------------------------------

TEST_F(RootViewTest, ToolbarItemsInOrderWithTheirHelpTexts) {
    auto window = makeWindow();
    auto *toolbar = window->findChild<QToolBar *>(QString::fromLatin1(RootView::kToolbarName));
    ASSERT_NE(toolbar, nullptr);
    QStringList names;
    // Actions with an empty object name are skipped. Only named items count toward the order
    // compared below.
    for (QAction *action : toolbar->actions()) {
        if (!action->objectName().isEmpty()) names << action->objectName();
    }
    // The status and recording slots sit between import and export. Sidebar toggle comes first and
    // inspector toggle last.
    EXPECT_EQ(names, (QStringList{"toggleSidebarButton", "importButton", "statusToolbarSlot",
                                  "recordingToolbarSlot", "exportButton", "toggleInspectorButton"}));
    // Where a shortcut exists, the tool tip names it in parentheses. Import and export have no
    // shortcut in their tips.
    EXPECT_EQ(toolbarAction(*window, RootView::kToggleSidebarName)->toolTip(),
              QStringLiteral("Toggle Sidebar (Ctrl+Alt+S)"));
    EXPECT_EQ(toolbarAction(*window, RootView::kImportName)->toolTip(), QStringLiteral("Import RR file…"));
    EXPECT_EQ(toolbarAction(*window, RootView::kExportName)->toolTip(), QStringLiteral("Export Report…"));
    EXPECT_EQ(toolbarAction(*window, RootView::kToggleInspectorName)->toolTip(),
              QStringLiteral("Toggle Straps Inspector (Ctrl+Alt+I)"));
    // The inspector action's text is the tool tip without the shortcut part.
    EXPECT_EQ(toolbarAction(*window, RootView::kToggleInspectorName)->text(),
              QStringLiteral("Toggle Straps Inspector"));
}

TEST_F(RootViewTest, ToggleSidebarHidesAndShowsTheSidebar) {
    auto window = makeWindow();
    window->show();
    // The window is shown and exposed first, so the sidebar has a laid-out width to compare with
    // once it comes back.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *sidebar = window->findChild<QWidget *>(QString::fromLatin1(RootView::kSidebarSlotName));
    ASSERT_FALSE(sidebar->isHidden());
    const int shownWidth = sidebar->width();

    toolbarAction(*window, RootView::kToggleSidebarName)->trigger();
    // columnVisibility changes as soon as the action triggers. The widget's hiding is polled for
    // up to two seconds.
    EXPECT_EQ(window->columnVisibility(), ColumnVisibility::detailOnly);
    QTRY_VERIFY_WITH_TIMEOUT(sidebar->isHidden(), 2000);

    toolbarAction(*window, RootView::kToggleSidebarName)->trigger();
    EXPECT_EQ(window->columnVisibility(), ColumnVisibility::all);
    EXPECT_FALSE(sidebar->isHidden());
    // Showing the sidebar again must restore the exact width it had before hiding, polled the same
    // way.
    QTRY_COMPARE_WITH_TIMEOUT(sidebar->width(), shownWidth, 2000);
}

// The toolbar button and the status button flip the same flag: one after the other leaves the
// inspector as it was.
TEST_F(RootViewTest, ToggleInspectorFlipsTheViewModelsFlag) {
    auto window = makeWindow();
    const bool before = window->viewModel().isInspectorPresented();
    toolbarAction(*window, RootView::kToggleInspectorName)->trigger();
    EXPECT_EQ(window->viewModel().isInspectorPresented(), !before);
    settle(*window);
    // The slot is hidden exactly when the flag is false. So after one toggle, the hidden state
    // equals the flag as it was before.
    EXPECT_EQ(inspectorSlot(*window)->isHidden(), before);
    // The second flip goes straight through the view model's setter rather than the toolbar. The
    // window must follow it in the same way after settle.
    window->viewModel().setIsInspectorPresented(!window->viewModel().isInspectorPresented());
    settle(*window);
    EXPECT_EQ(window->viewModel().isInspectorPresented(), before);
    EXPECT_EQ(inspectorSlot(*window)->isHidden(), !before);
}

TEST_F(RootViewTest, ImportButtonOpensTheImportPanel) {
    auto window = makeWindow();
    toolbarAction(*window, RootView::kImportName)->trigger();
    // The fake chooser keeps every request. Exactly one request, and it must be an open request,
    // not a save.
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<OpenFileRequest>(chooser.asked.front()));
}

TEST_F(RootViewTest, ExportFollowsTheDisplayedAnalysis) {
    // The origin is given explicitly so that the export context's origin can be compared with it
    // below.
    const auto record = storedRecord(QStringLiteral("rest.txt"), RecordOrigin::recorded);
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    QList<ReportExportContext> opened;
    RootView::HostedViews hosted;
    hosted.reportExport = [&opened](RootView &, const ReportExportContext &context) { opened << context; };
    auto window = makeWindow(BluetoothState::poweredOn, std::move(hosted));
    // The first argument of each exportActionChanged emission is read below as whether export is
    // offered.
    QSignalSpy offered(window.get(), &RootView::exportActionChanged);
    QAction *exportButton = toolbarAction(*window, RootView::kExportName);
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(window->hasExportAction());
    // With no record displayed, neither the disabled action nor a direct presentReportExport call
    // reaches the hosted export builder.
    exportButton->trigger();
    window->presentReportExport();
    EXPECT_TRUE(opened.isEmpty());

    window->viewModel().select(record.id);
    settle(*window);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(window->hasExportAction());
    // Selecting the record must emit the signal at least once, and its last emission must carry
    // true.
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(offered.last().at(0).toBool());

    ClinicalAnalysisSession &session = *window->viewModel().analysisSession();
    // The marker is added before the triggers, and the context must carry it among the session's
    // report markers.
    session.addMarker(2.0, QStringLiteral("start"));
    exportButton->trigger();
    // A second trigger without dismissing in between still reaches the builder, so two contexts
    // arrive.
    exportButton->trigger();
    ASSERT_EQ(opened.size(), 2);
    const ReportExportContext &context = opened.first();
    EXPECT_EQ(context.report, session.report());
    EXPECT_EQ(context.confoundingFactors, session.confoundingFactors());
    EXPECT_EQ(context.markers, session.reportMarkers());
    EXPECT_EQ(context.origin, RecordOrigin::recorded);
    // Every run is a new request.
    EXPECT_NE(opened.at(0).id, opened.at(1).id);
    // exportContext holds the latest request until reportExportDismissed clears it.
    ASSERT_TRUE(window->exportContext());
    window->reportExportDismissed();
    EXPECT_FALSE(window->exportContext());

    // Deselecting disables the action again, and the last emission of the signal then carries
    // false.
    window->viewModel().select(std::nullopt);
    settle(*window);
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(offered.last().at(0).toBool());
}

// ---- Alert, drops and open requests ------------------------------------------------------------

TEST_F(RootViewTest, TheRecordingAlertShowsTheModelsWordsAndItsOKClearsIt) {
    auto record = storedRecord(QStringLiteral("gone.txt"));
    // The record points at a file under the test's root folder that this test never writes.
    // Selecting it raises the recording alert.
    record.fileURL = QUrl::fromLocalFile(root + QStringLiteral("/gone.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    auto window = makeWindow();
    window->viewModel().select(record.id);
    settle(*window);
    ASSERT_TRUE(window->viewModel().recordingAlert());
    // The fake presenter keeps each alert it is asked to show, so one entry means the alert was
    // presented once.
    ASSERT_EQ(alerts->presented.size(), 1u);
    EXPECT_EQ(alerts->presented.front().title, window->viewModel().recordingAlert()->title);
    EXPECT_EQ(alerts->presented.front().message, window->viewModel().recordingAlert()->message);
    ASSERT_EQ(alerts->presented.front().buttons.size(), 1u);
    EXPECT_EQ(alerts->presented.front().buttons.front().title, QStringLiteral("OK"));
    // OK is the only button and carries the cancel role.
    EXPECT_EQ(alerts->presented.front().buttons.front().role, AlertButtonRole::cancel);
    settle(*window);
    EXPECT_EQ(alerts->presented.size(), 1u); // shown once, not at every refresh

    // Choosing the first button through the fake must succeed and clear the view model's alert.
    ASSERT_TRUE(alerts->choose(0));
    EXPECT_FALSE(window->viewModel().recordingAlert());
}

TEST_F(RootViewTest, EscapeDismissesTheRecordingAlertAndClearsIt) {
    auto record = storedRecord(QStringLiteral("gone.txt"));
    record.fileURL = QUrl::fromLocalFile(root + QStringLiteral("/gone.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    alerts.reset(); // message boxes over the window
    auto window = makeWindow();
    // The window is shown so the real message box has a window to sit over. The box is found among
    // the window's children by the presenter's object name.
    window->show();
    window->viewModel().select(record.id);
    settle(*window);
    ASSERT_TRUE(window->viewModel().recordingAlert());
    auto *box =
        window->findChild<QMessageBox *>(QString::fromLatin1(MessageBoxAlertPresenter::kBoxObjectName));
    ASSERT_NE(box, nullptr);
    // The box's main text is the alert's title.
    EXPECT_EQ(box->text(), window->viewModel().recordingAlert()->title);
    QTest::keyClick(box, Qt::Key_Escape);
    // QTRY_VERIFY polls, so the dismissal may reach the view model after further events have been
    // processed.
    QTRY_VERIFY(!window->viewModel().recordingAlert());
}

// Returns drag data that carries only the given file URLs. The caller owns it, and the tests below
// wrap it in a unique_ptr because the synthetic drag events only point to it.
QMimeData *fileDrag(const QList<QUrl> &urls) {
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

TEST_F(RootViewTest, DroppedFilesAreImportedInOrderAndTheFrameGoes) {
    auto window = makeWindow();
    window->show();
    const QUrl first = writeRecordedFile(QStringLiteral("first.txt"), testsupport::sampleIntervals());
    const QUrl second =
        writeRecordedFile(QStringLiteral("second.txt"), testsupport::sampleIntervals(150, 900));
    std::unique_ptr<QMimeData> data(fileDrag({first, second}));
    const QPoint at = window->rect().center();

    // The events are sent straight to the window. Whether the enter event ends up accepted is how
    // the window says it takes the drag.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(window->isDropTargeted());
    QWidget *overlay = window->findChild<QWidget *>(QString::fromLatin1(RootView::kDropOverlayName));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // The overlay is inset by 8 on each side. For a window rect of (0,0) 800 by 600, that gives a
    // geometry of (8,8) 784 by 584.
    EXPECT_EQ(overlay->geometry(), window->rect().adjusted(8, 8, -8, -8));
    // The overlay lets mouse events through to the widgets beneath it.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The drop reuses the same data. The order of its URLs is the order expected in openedRecords.
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(window->isDropTargeted());
    EXPECT_FALSE(overlay->isVisible());
    const auto &records = window->viewModel().openedRecords();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0)->displayName(), QStringLiteral("first.txt"));
    EXPECT_EQ(records.at(1)->displayName(), QStringLiteral("second.txt"));
}

TEST_F(RootViewTest, ADragWithoutFilesIsRefusedAndImportsNothing) {
    auto window = makeWindow();
    QMimeData text;
    // The data is text only, with no URLs, so the window must refuse the drag.
    text.setText(QStringLiteral("800\n810\n"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that isAccepted afterwards shows only what the window did with the event.
    enter.setAccepted(false);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(window->isDropTargeted());

    QMimeData empty;
    // The URL list is present but empty. Such a drop imports nothing and stays unaccepted.
    empty.setUrls({});
    QDropEvent drop(QPoint(10, 10), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(window->viewModel().openedRecords().isEmpty());
}

TEST_F(RootViewTest, DragLeavingTakesTheFrameAway) {
    auto window = makeWindow();
    std::unique_ptr<QMimeData> data(fileDrag({QUrl::fromLocalFile(QStringLiteral("/tmp/x.txt"))}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(window->isDropTargeted());
    // A leave event carries no data, and it alone must clear the targeted state that the enter
    // set.
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_FALSE(window->isDropTargeted());
}

TEST_F(RootViewTest, OpenRequestsReachTheViewModel) {
    auto window = makeWindow();
    // openRRFile asks the chooser, just as the import action does.
    emit notifications.openRRFile();
    ASSERT_EQ(chooser.asked.size(), 1u);

    const QUrl file = writeRecordedFile(QStringLiteral("handed.txt"), testsupport::sampleIntervals());
    // openRRFileURLs imports the given files directly, with no panel.
    emit notifications.openRRFileURLs({file});
    ASSERT_EQ(window->viewModel().openedRecords().size(), 1);
    EXPECT_EQ(window->viewModel().openedRecords().first()->displayName(), QStringLiteral("handed.txt"));
}

TEST_F(RootViewTest, ClosingTheWindowSaysSo) {
    auto window = makeWindow();
    window->show();
    // The spy is made before close. Exactly one closed emission is expected.
    QSignalSpy closed(window.get(), &RootView::closed);
    window->close();
    EXPECT_EQ(closed.size(), 1);
}

} // namespace
} // namespace rythmora

namespace rythmora {
namespace {

// A fixture of its own for width tests. Its window is shown and resized, so size classes come from
// real widths.
class RootViewWidthTest : public testsupport::AppFixture {};

TEST_F(RootViewWidthTest, ANarrowWindowShowsOneColumnAndGoesToThePickedRecord) {
    const auto record = storedRecord(QStringLiteral("RR_2024-05-01_08-30-00.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget *sidebar = window->findChild<QWidget *>(QString::fromLatin1(RootView::kSidebarSlotName));
    QWidget *detail = window->findChild<QWidget *>(QString::fromLatin1(RootView::kDetailStackName));
    // A freshly shown window starts with the regular size class and the sidebar visible.
    EXPECT_EQ(window->horizontalSizeClass(), SizeClass::regular);
    EXPECT_TRUE(sidebar->isVisible());

    // Narrower than the sidebar beside the smallest screen: one column, the detail first.
    window->resize(static_cast<int>(kWindowSizeClassThresholds.compactBelow) - 20, 700);
    settle(*window);
    ASSERT_EQ(window->horizontalSizeClass(), SizeClass::compact);
    EXPECT_FALSE(sidebar->isVisible());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->width(), window->centralWidget()->width()) << "the detail takes the whole width";

    // The toggle goes to the list, and picking a record goes back to it.
    toolbarAction(*window, RootView::kToggleSidebarName)->trigger();
    // In compact, the toggle does not hide a column. It changes which single column is preferred,
    // here the sidebar.
    EXPECT_EQ(window->preferredCompactColumn(), SplitColumn::sidebar);
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_FALSE(detail->isVisible());
    window->viewModel().select(record.id);
    settle(*window);
    // Selecting a record brings the detail back as the preferred column without changing
    // columnVisibility.
    EXPECT_EQ(window->preferredCompactColumn(), SplitColumn::detail);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(sidebar->isVisible());
    EXPECT_EQ(window->columnVisibility(), ColumnVisibility::all) << "the regular visibility is kept";

    // Inside the band it stays compact; from its top it is regular, with the sidebar back.
    window->resize(static_cast<int>(kWindowSizeClassThresholds.regularFrom) - 1, 700);
    settle(*window);
    EXPECT_EQ(window->horizontalSizeClass(), SizeClass::compact);
    // Adding 200 puts the width well past regularFrom.
    window->resize(static_cast<int>(kWindowSizeClassThresholds.regularFrom) + 200, 700);
    settle(*window);
    EXPECT_EQ(window->horizontalSizeClass(), SizeClass::regular);
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_TRUE(detail->isVisible());
    // A width above zero shows the sidebar came back with room, not only as a visible widget of no
    // width.
    EXPECT_GT(sidebar->width(), 0);
}

} // namespace
} // namespace rythmora
