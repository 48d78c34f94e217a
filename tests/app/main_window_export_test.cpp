// The export sheet as the application opens it over the main window: it shows the analysis of
// that moment, and closing it, however it closes, leaves the window with no request pending, so
// that the next export opens a sheet again.
#include "app/hosted_views.h"
#include "report/report_export_sheet.h"
#include "tests/app/app_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

using testsupport::storedRecord;

class MainWindowExportTest : public testsupport::AppFixture {
  public:
    testsupport::FakeFileRevealer revealer;
    testsupport::FakeMailComposer mail;
};

ReportExportSheet *openSheet(RootView &window) {
    ReportExportSheet *sheet = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            sheet =
                window.findChild<ReportExportSheet *>(QString::fromLatin1(ReportExportSheet::kObjectName));
            return sheet && sheet->isVisible();
        },
        2000);
    return sheet;
}

TEST_F(MainWindowExportTest, TheSheetOpensOverTheWindowAndClosingItLeavesNothingPending) {
    const auto record = storedRecord(QStringLiteral("rest.txt"));
    prepare({{record}, std::nullopt, std::nullopt, std::nullopt});
    HostedViewServices services;
    services.preferences = preferences.get();
    services.alerts = alerts;
    services.revealer = &revealer;
    services.fileChooser = &chooser;
    services.mailComposer = &mail;
    auto window = makeWindow(BluetoothState::poweredOn, makeHostedViews(services));
    window->show();
    window->viewModel().select(record.id);
    settle(*window);
    ASSERT_TRUE(window->hasExportAction());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->presentReportExport();
        ReportExportSheet *sheet = openSheet(*window);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(window->exportContext());
        EXPECT_EQ(sheet->model().context().id, window->exportContext()->id);
        if (round == 0)
            sheet->reject();
        else
            QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->exportContext(); }, 2000));
        EXPECT_TRUE(mail.asked.empty());
    }
}

} // namespace
} // namespace rythmora
