// What a person does on the screens, followed through the application as it is wired, from the
// widget event to what the window shows or what is written: markers on the live chart, the
// artifact badge after an analysis changes, the edges of the analysis window, files that cannot
// be opened, the export's way out without a mail tool, the preferences window opened again, an
// alert raised while the window starts, the chronogram's kept drawing, the pointer over the
// spectrum and a correction level picked on a recording with a bigeminy.
#include "app/app_commands.h"
#include "app/preferences_view.h"
#include "app/single_instance.h"
#include "charts/full_session_rr_chart.h"
#include "charts/live_rolling_rr_chart.h"
#include "charts/time_domain_metrics_row.h"
#include "report/report_export_sheet.h"
#include "session/in_memory_analysis_preferences.h"
#include "tests/app/application_harness.h"
#include "tests/app/window_fixture.h"
#include "tests/app/window_gestures.h"
#include "ui/dialog_file_chooser.h"
#include "ui/message_box_alert_presenter.h"
#include "views/clinical_tabs_view.h"
#include "views/monitoring_view.h"
#include "views/segmented_picker.h"
#include "views/spectrum_tab_view.h"
#include "views/status_badge_view.h"
#include "views/workspace_filter_bar.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace rythmora {
namespace {

using testsupport::ApplicationHarness;
using testsupport::chronogramPoint;
using testsupport::dragOnChronogram;
using testsupport::openWindow;
using testsupport::pdfText;
using testsupport::recordNamed;
using testsupport::sendToOverlay;
using testsupport::toolbarAction;
using testsupport::visibleChild;

const QString kShort = QStringLiteral("nsrdb_pyhrv_5min.txt");
const QString kBigeminy = QStringLiteral("polar_h10_detectPVC_10min.txt");
const QString kHour = QStringLiteral("nsrdb_pyhrv_1h.txt");

class ScreenGestures : public testsupport::WindowFixture {
  protected:
    ScreenGestures() : WindowFixture({kShort, kHour, kBigeminy}) {}

    static MonitoringView *monitoring(const ApplicationHarness &harness) {
        return harness.window().findChild<MonitoringView *>();
    }
};

// ---- Markers on the live chart -------------------------------------------------------------------

TEST_F(ScreenGestures, MarkersOnTheLiveChartAreAddedRenamedAndDeletedInTheViewModel) {
    auto harness = start();
    HeartRateViewModel &vm = harness->viewModel();
    ASSERT_NE(harness->radio, nullptr);
    const DiscoveredStrap strap{QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-00000000000b}")),
                                QStringLiteral("Polar H10 B1B2"), -60};
    harness->radio->simulateAdvertisement(strap);
    harness->radio->simulateConnectionSuccess(strap);
    for (int i = 0; i < 30; ++i)
        harness->radio->simulateRR({1000}, 60); // one beat a second: beat i ends at i + 1 s
    harness->settle();
    MonitoringView *screen = monitoring(*harness);
    ASSERT_NE(screen, nullptr);
    LiveRollingRRChart *chart = screen->upperChart()->liveChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->chartLayout().plot);
    const plot::PlotGeometry &plot = *chart->chartLayout().plot;
    const auto at = [&](double seconds) {
        return QPointF(plot.pixelX(seconds), plot.plotRect().center().y()).toPoint();
    };
    const double secondsPerPoint = *plot.xUnitsPerPoint();

    // A click on the plot: a marker at the time under the pointer.
    QTest::mouseClick(chart, Qt::LeftButton, {}, at(20));
    harness->settle();
    ASSERT_EQ(vm.liveMarkers().size(), 1);
    const ChronogramMarker added = vm.liveMarkers()[0];
    EXPECT_NEAR(added.timeSeconds, 20, secondsPerPoint);
    EXPECT_TRUE(added.label.isEmpty());

    // A double click on its flag opens the editor; what is typed becomes its label.
    QTest::qWait(400); // past the guard against a repeated click
    QTest::mouseClick(chart, Qt::LeftButton, {}, at(added.timeSeconds));
    QTest::mouseDClick(chart, Qt::LeftButton, {}, at(added.timeSeconds));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(added.timeSeconds));
    harness->settle(3);
    ASSERT_TRUE(chart->editorPopover());
    auto *field = chart->editorPopover()->findChild<QLineEdit *>(QStringLiteral("markerLabelField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Deep breaths"));
    QTest::keyClick(field, Qt::Key_Return);
    harness->settle();
    ASSERT_EQ(vm.liveMarkers().size(), 1);
    EXPECT_EQ(vm.liveMarkers()[0].id, added.id);
    EXPECT_EQ(vm.liveMarkers()[0].label, QStringLiteral("Deep breaths"));

    // "Delete Marker" from the context menu, confirmed.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(added.timeSeconds)),
                     chart->mapToGlobal(QPointF(at(added.timeSeconds))), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at(added.timeSeconds),
                                chart->mapToGlobal(at(added.timeSeconds)));
    QCoreApplication::sendEvent(chart, &menuEvent);
    ASSERT_TRUE(chart->contextMenu());
    auto *deleteAction = chart->contextMenu()->findChild<QAction *>(QStringLiteral("deleteMarkerAction"));
    ASSERT_NE(deleteAction, nullptr);
    deleteAction->trigger();
    chart->contextMenu()->close();
    ASSERT_TRUE(chart->deleteConfirmation());
    chart->deleteConfirmation()->findChild<QPushButton *>(QStringLiteral("deleteMarkerConfirm"))->click();
    harness->settle();
    EXPECT_TRUE(vm.liveMarkers().isEmpty());
}

// ---- The artifact badge --------------------------------------------------------------------------

// What a session of its own, analysed once with these settings, makes the bar show.
StatusBadge expectedBadge(const QList<double> &intervals, ArtifactCorrectionLevel level,
                          const std::optional<IntervalRange> &range, bool shortForm) {
    InMemoryAnalysisPreferences preferences;
    ClinicalAnalysisSession fresh(intervals, preferences);
    fresh.setFilterLevel(level);
    fresh.setAnalysisRange(range);
    return statusBadge(artifactSummary(fresh), false, shortForm);
}

TEST_F(ScreenGestures, TheArtifactBadgeShowsTheAnalysisOnScreenAfterEachChange) {
    auto harness = start();
    importThroughPanel(*harness, recording(kHour));
    const auto record = recordNamed(harness->viewModel(), kHour);
    ASSERT_TRUE(record);
    ClinicalAnalysisSession &session = record->session();
    MonitoringView *screen = monitoring(*harness);
    ASSERT_NE(screen, nullptr);
    WorkspaceFilterBar *bar = screen->filterBar();
    const auto painted = [&] {
        auto *badge =
            bar->row(bar->layoutTier())->findChild<StatusBadgeView *>(QStringLiteral("statusBadge"));
        return badge ? badge->badge() : StatusBadge{};
    };
    const auto expected = [&] {
        return expectedBadge(record->intervals(), session.filterLevel(), session.analysisRange(),
                             usesShortBadgeText(bar->layoutTier()));
    };

    // "None", from the bar's own picker.
    auto *levels = visibleChild<SegmentedPicker>(*screen, QStringLiteral("levelPicker"));
    ASSERT_NE(levels, nullptr);
    QTest::mouseClick(levels->button(0), Qt::LeftButton);
    harness->settle();
    ASSERT_EQ(session.filterLevel(), ArtifactCorrectionLevel::none);
    const StatusBadge whole = painted();
    EXPECT_EQ(whole, expected());

    // A window drawn on the chronogram: the badge of that window, not of the whole record.
    auto *chronogram = visibleChild<FullSessionRRChart>(*screen);
    ASSERT_NE(chronogram, nullptr);
    ASSERT_TRUE(chronogram->chartLayout().plot);
    dragOnChronogram(*chronogram, chronogramPoint(*chronogram, 600), chronogramPoint(*chronogram, 1500));
    harness->settle();
    ASSERT_TRUE(session.analysisRange());
    const StatusBadge windowed = painted();
    EXPECT_EQ(windowed, expected());
    EXPECT_NE(windowed.text, whole.text) << "this window holds another share of artifacts";

    // "Reset" above the chronogram: the whole record again.
    ASSERT_NE(chronogram->resetButton(), nullptr);
    QTest::mouseClick(chronogram->resetButton(), Qt::LeftButton);
    harness->settle();
    ASSERT_FALSE(session.analysisRange());
    EXPECT_EQ(painted(), whole);
    EXPECT_EQ(painted(), expected());

    // Another level: its own count and colour.
    QTest::mouseClick(levels->button(3), Qt::LeftButton);
    harness->settle();
    ASSERT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);
    EXPECT_EQ(painted(), expected());
    EXPECT_NE(painted().color, whole.color);
}

// ---- The edges of the analysis window ------------------------------------------------------------

// A strap recording with a bigeminy, corrected at "Low" from the bar's picker: the metrics row shows
// the RMSSD of corrected beats held near the normal beats around them. An independent
// implementation of the correction gives 70.43 ms; the spline's swings between the normal beats
// left at this level gave 123.6 ms.
TEST_F(ScreenGestures, LowOnABigeminyShowsTheVariabilityOfBeatsHeldNearTheirNeighbours) {
    auto harness = start();
    importThroughPanel(*harness, recording(kBigeminy));
    MonitoringView *screen = monitoring(*harness);
    ASSERT_NE(screen, nullptr);
    auto *levels = visibleChild<SegmentedPicker>(*screen, QStringLiteral("levelPicker"));
    ASSERT_NE(levels, nullptr);
    QTest::mouseClick(levels->button(1), Qt::LeftButton); // "None", "Low", …
    harness->settle();
    const auto record = recordNamed(harness->viewModel(), kBigeminy);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->session().filterLevel(), ArtifactCorrectionLevel::low);
    ASSERT_NE(screen->metricsRow(), nullptr);
    const QList<MetricTile> tiles = screen->metricsRow()->tiles();
    const auto rmssd = std::find_if(tiles.cbegin(), tiles.cend(), [](const MetricTile &tile) {
        return tile.title == QStringLiteral("RMSSD");
    });
    ASSERT_NE(rmssd, tiles.cend());
    EXPECT_EQ(rmssd->value, QStringLiteral("70.4 ms"));
}

TEST_F(ScreenGestures, ResizingOneEdgeOfTheWindowNeverMovesTheOther) {
    auto harness = start();
    const struct {
        QString file;
        double from, to;   // the window first drawn, s
        double stepPoints; // how far each drag moves the grabbed edge
    } recordings[] = {{kShort, 60, 180, 12}, {kHour, 600, 1800, 5}};
    for (const auto &r : recordings) {
        importThroughPanel(*harness, recording(r.file));
        const auto record = recordNamed(harness->viewModel(), r.file);
        ASSERT_TRUE(record);
        ClinicalAnalysisSession &session = record->session();
        auto *chronogram = visibleChild<FullSessionRRChart>(*monitoring(*harness));
        ASSERT_NE(chronogram, nullptr);
        ASSERT_TRUE(chronogram->chartLayout().plot);
        dragOnChronogram(*chronogram, chronogramPoint(*chronogram, r.from),
                         chronogramPoint(*chronogram, r.to));
        harness->settle();
        ASSERT_TRUE(session.analysisRange());

        for (const bool upper : {true, false}) {
            for (int release = 1; release <= 5; ++release) {
                SCOPED_TRACE(QStringLiteral("%1, %2 edge, release %3")
                                 .arg(r.file, upper ? QStringLiteral("upper") : QStringLiteral("lower"))
                                 .arg(release)
                                 .toStdString());
                const IntervalRange before = *session.analysisRange();
                const auto window = *session.analysisWindowSeconds();
                const double grabbed = upper ? window.second : window.first;
                // Grabbed a few points inside the edge, moved outwards.
                const double inwards = upper ? -3 : 3;
                const QPointF press = chronogramPoint(*chronogram, grabbed, inwards);
                const QPointF to = press + QPointF(upper ? r.stepPoints : -r.stepPoints, 0);
                dragOnChronogram(*chronogram, press, to);
                harness->settle(2);
                ASSERT_TRUE(session.analysisRange());
                const IntervalRange after = *session.analysisRange();
                const auto moved = *session.analysisWindowSeconds();
                if (upper) {
                    EXPECT_EQ(after.lower, before.lower);
                    EXPECT_EQ(moved.first, window.first);
                    EXPECT_GT(after.upper, before.upper);
                } else {
                    EXPECT_EQ(after.upper, before.upper);
                    EXPECT_EQ(moved.second, window.second);
                    EXPECT_LT(after.lower, before.lower);
                }
            }
        }
    }
}

// ---- Files that cannot be opened -----------------------------------------------------------------

struct BadFile {
    QString name;
    QString reason; // the words the alert gives
};

// An empty file, a binary one and a folder, each named like a recording.
QList<BadFile> makeBadFiles(const QString &folder) {
    QFile empty(folder + QStringLiteral("/RR_empty.txt"));
    empty.open(QIODevice::WriteOnly);
    empty.close();
    QFile binary(folder + QStringLiteral("/RR_binary.txt"));
    binary.open(QIODevice::WriteOnly);
    binary.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452ff00fe8081c3"));
    binary.close();
    QDir(folder).mkdir(QStringLiteral("RR_folder.txt"));
    return {{QStringLiteral("RR_empty.txt"), QStringLiteral("it is empty.")},
            {QStringLiteral("RR_binary.txt"),
             QStringLiteral("it is not a list of R-R intervals (it is not plain text).")},
            {QStringLiteral("RR_folder.txt"), QStringLiteral("it is not a regular file.")}};
}

TEST_F(ScreenGestures, AFileThatCannotBeOpenedSaysSoInTheWindow) {
    const QString folder = data_.filePath(QStringLiteral("bad"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<BadFile> bad = makeBadFiles(folder);
    auto harness = start();
    // As main() shows it: files handed over from now on are imported at once.
    harness->app->showMainWindow();
    harness->settle();

    // One at a time through the open panel: an alert each, naming the file and why.
    for (const BadFile &file : bad) {
        SCOPED_TRACE(file.name.toStdString());
        const size_t before = harness->alerts->presented.size();
        importThroughPanel(*harness, folder + QLatin1Char('/') + file.name);
        ASSERT_EQ(harness->alerts->presented.size(), before + 1);
        const Alert &alert = harness->alerts->presented.back();
        EXPECT_EQ(alert.title, QStringLiteral("File Could Not Be Opened"));
        EXPECT_EQ(alert.message,
                  QStringLiteral("The file %1 could not be opened: %2").arg(file.name, file.reason));
        harness->alerts->choose(0);
        harness->settle();
    }
    EXPECT_TRUE(harness->viewModel().openedRecords().isEmpty());

    // All three from a second launch, handed over to this one as main() does: one alert.
    SingleInstance running(data_.filePath(QStringLiteral("open.socket")));
    ASSERT_EQ(running.claimOrForward({}), SingleInstance::Outcome::listening);
    QObject::connect(&running, &SingleInstance::filesForwarded, harness->app.get(),
                     [&harness](const QStringList &forwarded) {
                         harness->app->activateMainWindow();
                         QList<QUrl> urls;
                         for (const QString &path : forwarded)
                             urls << QUrl::fromLocalFile(path);
                         harness->app->openFileHandler().openURLs(urls);
                     });
    QStringList paths;
    for (const BadFile &file : bad)
        paths << folder + QLatin1Char('/') + file.name;
    const size_t before = harness->alerts->presented.size();
    auto secondLaunch = std::async(std::launch::async, [&running, paths] {
        return SingleInstance::forward(running.serverPath(), paths);
    });
    while (secondLaunch.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(secondLaunch.get());
    harness->settle();
    ASSERT_EQ(harness->alerts->presented.size(), before + 1)
        << "several failures of one hand-over, one alert";
    const Alert &alert = harness->alerts->presented.back();
    EXPECT_EQ(alert.title, QStringLiteral("Files Could Not Be Opened"));
    QStringList lines{QStringLiteral("These files could not be opened:")};
    for (const BadFile &file : bad)
        lines << file.name + QStringLiteral(": ") + file.reason;
    EXPECT_EQ(alert.message, lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(harness->viewModel().openedRecords().isEmpty());
}

// ---- The export without a mail tool ----------------------------------------------------------------

TEST_F(ScreenGestures, WithoutAMailToolDoneOnTheAlertSavesThePDFWithTheApplicationsDialogs) {
    const QString folder = data_.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto harness = start(ApplicationHarness::Dialogs::desktop);
    // The import panel is the desktop's here too.
    harness->viewModel().importFiles({QUrl::fromLocalFile(recording(kShort))});
    harness->settle();
    const auto record = recordNamed(harness->viewModel(), kShort);
    ASSERT_TRUE(record);
    // Bands that are not the standard ones: the page must not claim the standard.
    record->session().applyPreset(FrequencyBandPreset::resonanceBreathing);
    harness->settle();

    QTest::keyClick(&harness->window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ReportExportSheet *sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sheet = harness->window().findChild<ReportExportSheet *>(
                QString::fromLatin1(ReportExportSheet::kObjectName));
            return sheet && sheet->isVisible();
        },
        3000));
    QPointer<ReportExportSheet> guard(sheet);
    auto *save = sheet->findChild<QPushButton *>(QString::fromLatin1(ReportExportSheet::kSaveName));
    auto *email = sheet->findChild<QPushButton *>(QString::fromLatin1(ReportExportSheet::kEmailName));
    auto *progress = sheet->findChild<QProgressBar *>(QString::fromLatin1(ReportExportSheet::kProgressName));
    ASSERT_TRUE(save && email && progress);
    EXPECT_FALSE(progress->isVisible());

    // The page is composed off the window's thread: the indicator shows and both ways out wait.
    QTest::mouseClick(email, Qt::LeftButton);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(email->isEnabled());

    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (box = openWindow<QMessageBox>(MessageBoxAlertPresenter::kBoxObjectName)) != nullptr; },
        15000));
    EXPECT_EQ(box->text(), QStringLiteral("Email Unavailable"));
    EXPECT_FALSE(box->informativeText().contains(QStringLiteral("Mac")))
        << box->informativeText().toStdString();
    QTest::mouseClick(box->findChild<QPushButton *>(MessageBoxAlertPresenter::buttonObjectName(0)),
                      Qt::LeftButton);

    // The save panel belongs to the sheet, so it outlives the alert that asked for it.
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = openWindow<QFileDialog>(DialogFileChooser::kDialogObjectName)) != nullptr; },
        5000));
    EXPECT_EQ(dialog->parentWidget(), sheet);
    QTest::qWait(50); // the alert is gone by now
    ASSERT_NE(openWindow<QFileDialog>(DialogFileChooser::kDialogObjectName), nullptr);
    dialog->selectFile(folder + QStringLiteral("/report.pdf"));
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    const QString saved = dialog->selectedFiles().first();
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(folder).absoluteFilePath());
    static_cast<QDialog *>(dialog)->accept(); // what the confirm button does

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saved); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000)) << "the saved PDF closes the sheet";
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(saved);
        EXPECT_TRUE(text.contains(QStringLiteral("Custom frequency bands"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Standard Compliant"))) << text.toStdString();
    }
}

TEST_F(ScreenGestures, ClosingTheSheetWhileThePageIsComposedLeavesNothingBehind) {
    auto harness = start();
    importThroughPanel(*harness, recording(kHour));
    QTest::keyClick(&harness->window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ReportExportSheet *sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sheet = harness->window().findChild<ReportExportSheet *>(
                QString::fromLatin1(ReportExportSheet::kObjectName));
            return sheet && sheet->isVisible();
        },
        3000));
    QPointer<ReportExportSheet> guard(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QString::fromLatin1(ReportExportSheet::kSaveName)),
                      Qt::LeftButton);
    ASSERT_TRUE(sheet->model().isSaving());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 3000));
    // Whatever the composition still does, no panel opens for a sheet that is gone.
    QTest::qWait(1500);
    harness->settle();
    for (const auto &asked : harness->fileChooser.asked)
        EXPECT_FALSE(std::holds_alternative<SaveFileRequest>(asked)) << "a save panel for a closed sheet";
    EXPECT_FALSE(harness->window().exportContext());
}

// ---- The preferences window ------------------------------------------------------------------------

TEST_F(ScreenGestures, PreferencesOpenedAgainStartOnGeneral) {
    auto harness = start();
    const auto openPreferences = [&] {
        // Preferences… (Ctrl+,) of the application's menu.
        harness->app->commandAction(AppCommand::preferences)->trigger();
        harness->settle(3);
        QWidget *window = harness->app->preferencesWindow();
        return window && window->isVisible() ? window->findChild<PreferencesView *>() : nullptr;
    };
    PreferencesView *view = openPreferences();
    ASSERT_NE(view, nullptr);
    auto *tabs = view->findChild<QTabBar *>(QStringLiteral("preferencesTabBar"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    harness->settle(3);
    ASSERT_EQ(view->selectedTab(), PreferencesTab::advanced);
    harness->app->preferencesWindow()->close();
    harness->settle();

    view = openPreferences();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedTab(), PreferencesTab::general);
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("generalTab"))->isVisible());
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("advancedTab"))->isVisible());

    // Brought forward while still open, it stays where it is.
    tabs = view->findChild<QTabBar *>(QStringLiteral("preferencesTabBar"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    harness->settle(3);
    EXPECT_EQ(openPreferences(), view);
    EXPECT_EQ(view->selectedTab(), PreferencesTab::filters);
}

// ---- An alert raised at start-up -------------------------------------------------------------------

TEST_F(ScreenGestures, AnAlertRaisedWhileTheWindowStartsStaysUntilDismissed) {
    const QString copy = data_.filePath(QStringLiteral("RR_soon_gone.txt"));
    ASSERT_TRUE(QFile::copy(recording(kShort), copy));
    {
        auto harness = start();
        importThroughPanel(*harness, copy);
        ASSERT_TRUE(recordNamed(harness->viewModel(), QStringLiteral("RR_soon_gone.txt")));
    } // quit, with the record on display
    ASSERT_TRUE(QFile::remove(copy));

    auto harness = start();
    HeartRateViewModel &vm = harness->viewModel();
    QTest::qWait(100);
    harness->settle();
    ASSERT_TRUE(vm.recordingAlert());
    EXPECT_EQ(vm.recordingAlert()->title, QStringLiteral("File Not Found"));
    ASSERT_FALSE(harness->alerts->open.empty());
    EXPECT_EQ(harness->alerts->open.back().alert.title, QStringLiteral("File Not Found"));
    EXPECT_FALSE(recordNamed(vm, QStringLiteral("RR_soon_gone.txt")));

    // Its "OK" withdraws it.
    ASSERT_TRUE(harness->alerts->choose(0));
    harness->settle();
    EXPECT_FALSE(vm.recordingAlert());
}

// ---- The chronogram's kept drawing ---------------------------------------------------------------

// The chronogram keeps its series and the record's raw trace drawn between changes. After a window
// is drawn on it and after a level is picked, the window must show what the chart draws afresh when
// the record is displayed again.
TEST_F(ScreenGestures, AWindowDrawnAndALevelPickedShowTheChronogramAFreshDrawingShows) {
    auto harness = start();
    importThroughPanel(*harness, recording(kShort));
    importThroughPanel(*harness, recording(kHour));
    HeartRateViewModel &vm = harness->viewModel();
    const auto hour = recordNamed(vm, kHour), shortRecord = recordNamed(vm, kShort);
    ASSERT_TRUE(hour && shortRecord);
    MonitoringView *screen = monitoring(*harness);
    ASSERT_NE(screen, nullptr);
    QWidget &window = harness->window();
    const auto chronogram = [&] { return visibleChild<FullSessionRRChart>(*screen); };
    // The plot as the window holds it, the pointer gone from the chart so that nothing follows it.
    const auto shownPlot = [&] {
        FullSessionRRChart *chart = chronogram();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart->interactionOverlay(), &leave);
        harness->settle();
        const QRect plot = chart->chartLayout().plot->plotRect().toAlignedRect();
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .copy(QRect(chart->mapTo(&window, plot.topLeft()), plot.size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto shownAfresh = [&] {
        vm.select(shortRecord->id());
        harness->settle();
        vm.select(hour->id());
        harness->settle();
        return shownPlot();
    };
    ASSERT_NE(chronogram(), nullptr);
    ASSERT_TRUE(chronogram()->chartLayout().plot);
    const QImage whole = shownPlot();

    dragOnChronogram(*chronogram(), chronogramPoint(*chronogram(), 600),
                     chronogramPoint(*chronogram(), 1500));
    harness->settle();
    ASSERT_TRUE(hour->session().analysisRange());
    const QImage windowed = shownPlot();
    EXPECT_NE(windowed, whole) << "the raw trace shows around the window";
    EXPECT_EQ(windowed, shownAfresh());

    auto *levels = visibleChild<SegmentedPicker>(*screen, QStringLiteral("levelPicker"));
    ASSERT_NE(levels, nullptr);
    QTest::mouseClick(levels->button(4), Qt::LeftButton);
    harness->settle();
    ASSERT_EQ(hour->session().filterLevel(), ArtifactCorrectionLevel::veryStrong);
    const QImage picked = shownPlot();
    EXPECT_NE(picked, windowed) << "the traces of the artifacts very strong finds";
    EXPECT_EQ(picked, shownAfresh());
}

// ---- The pointer over the spectrum -----------------------------------------------------------------

// A pointer move repaints only the read-out's old and new places: what the window then holds must be
// what a whole paint of the chart draws.
TEST_F(ScreenGestures, ThePointerOverTheSpectrumLeavesOnScreenWhatAWholePaintDraws) {
    auto harness = start();
    importThroughPanel(*harness, recording(kHour));
    const auto record = recordNamed(harness->viewModel(), kHour);
    ASSERT_TRUE(record);
    MonitoringView *screen = monitoring(*harness);
    ASSERT_NE(screen, nullptr);
    screen->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
    harness->settle();
    auto *spectrum = visibleChild<PowerSpectrumChartView>(*screen, QStringLiteral("powerSpectrumChart"));
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(spectrum->plotRect());
    const QRectF plot = *spectrum->plotRect();
    QWidget &window = harness->window();
    const QRect onWindow(spectrum->mapTo(&window, QPoint(0, 0)), spectrum->size());
    // The offscreen platform's grab reads the window's backing store: what was painted into it.
    const auto shown = [&] {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .copy(onWindow)
            .convertToFormat(QImage::Format_RGB32);
    };

    QImage previous = shown();
    for (double share : {0.5, 0.1, 0.9, 0.3, 0.31, 0.7}) {
        SCOPED_TRACE(share);
        const QPointF at(plot.left() + plot.width() * share, plot.center().y());
        QMouseEvent move(QEvent::MouseMove, at, spectrum->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(spectrum, &move);
        harness->settle();
        const auto inspection = record->session().spectralInteraction().cursorInspection;
        ASSERT_TRUE(inspection);
        EXPECT_NEAR(inspection->freq, 0.5 * share, 0.01);
        const QImage afterMove = shown();
        EXPECT_NE(afterMove, previous) << "the read-out follows the pointer on screen";

        spectrum->repaint();
        harness->settle();
        const QImage whole = shown();
        EXPECT_EQ(afterMove, whole);
        previous = whole;
    }
}

} // namespace
} // namespace rythmora
