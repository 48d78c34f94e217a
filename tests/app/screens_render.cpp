// Renders the application's main screens with real recordings into PNG files at three window
// sizes (and the exported report into a PDF beside them), to look at them and to show them:
//   screens_render <output folder> <recordings folder>
// It runs the application as main() assembles it, in a temporary home, with a simulated strap.
#include "acquisition/strap_radio.h"
#include "app/strap_inspector.h"
#include "report/report_export_sheet.h"
#include "session/clinical_analysis_session.h"
#include "tests/app/application_harness.h"
#include "tests/support/test_environment.h"
#include "ui/text_styles.h"
#include "views/clinical_tabs_view.h"
#include "views/monitoring_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace rythmora;

namespace {

bool save(QWidget &widget, const QString &path) {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    const bool written = widget.grab().save(path);
    std::printf("%s (%dx%d)%s\n", qPrintable(path), widget.width(), widget.height(),
                written ? "" : " FAILED");
    return written;
}

std::optional<QUuid> recordNamed(const HeartRateViewModel &viewModel, const QString &name) {
    for (const auto &record : viewModel.openedRecords())
        if (record->displayName() == name) return record->id();
    return std::nullopt;
}

// A resting rhythm around 62 bpm with a slow breathing swing, as the strap would send it.
QList<double> restingIntervals(int count, int offset) {
    QList<double> intervals;
    for (int i = 0; i < count; ++i)
        intervals << 960.0 + 45.0 * std::sin((offset + i) * 2 * M_PI / 5.5);
    return intervals;
}

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rythmora"));
    registerApplicationFonts();
    if (argc < 3) {
        std::fprintf(stderr, "usage: screens_render <output folder> <recordings folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QDir recordings(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out);
    const QString dayLong = QStringLiteral("nsr2db_nsr001_24h.txt");
    const QString short5 = QStringLiteral("nsrdb_pyhrv_5min.txt");
    const QString strap10 = QStringLiteral("polar_h10_detectPVC_10min.txt");

    testsupport::ApplicationHarness harness;
    RootView &window = harness.window();
    window.resize(1280, 800);
    window.show();
    harness.settle();

    QList<QUrl> files;
    for (const QString &name : {short5, strap10, dayLong})
        if (recordings.exists(name)) files << QUrl::fromLocalFile(recordings.filePath(name));
    harness.viewModel().importFiles(files);
    harness.settle();
    int failures = 0;

    // A simulated strap connected and sending; then four minutes recorded from it, breathing at 15
    // per minute: the chest's motion in the accelerometer and the same rhythm in the intervals
    // give the breathing analysis.
    std::optional<QUuid> recordedID;
    if (harness.radio) {
        const DiscoveredStrap strap{
            QUuid::fromString(QStringLiteral("{5e1a7c2d-0000-4000-8000-0000000000a1}")),
            QStringLiteral("Polar H10 A1B2C3D4"), -58};
        harness.radio->simulateAdvertisement(strap);
        harness.radio->simulateAdvertisement(
            QUuid::fromString(QStringLiteral("{5e1a7c2d-0000-4000-8000-0000000000b2}")),
            QStringLiteral("Polar H10 99F0E1D2"), -81);
        harness.settle();
        harness.radio->simulateConnectionSuccess(strap);
        harness.radio->simulateBattery(80, strap.id);
        harness.settle();
        harness.viewModel().startOpenEndedRecording();
        harness.settle();
        const double breathingHz = 0.25;
        double t = 0;
        while (t < 240) {
            const double rr = 900 + 60 * std::sin(2 * M_PI * breathingHz * t);
            t += rr / 1000;
            harness.radio->simulateRR({rr}, 67);
        }
        // At the strap's 25 Hz: the engine reads the accelerometer at that rate whatever the
        // timestamps say, so a faster stream would move the breathing peak.
        QList<AccSample> acc;
        for (int i = 0; i < 240 * 25; ++i) {
            const double seconds = i / 25.0;
            acc << AccSample{
                static_cast<uint64_t>((1.0 + seconds) * 1e9), 12, -30,
                static_cast<int16_t>(std::lround(1000 + 40 * std::sin(2 * M_PI * breathingHz * seconds)))};
        }
        harness.radio->simulateAcc(acc);
        harness.settle();
        harness.viewModel().recordingCoordinator().stopEarly();
        (void)QTest::qWaitFor(
            [&] {
                harness.settle(1);
                return !harness.viewModel().isRecording() && harness.viewModel().analysisSession();
            },
            10000);
        recordedID = harness.viewModel().selectedRecordID();
        if (ClinicalAnalysisSession *recorded = harness.viewModel().analysisSession())
            std::printf("breathing measured: %s (%.2f per minute), coherence: %s\n",
                        recorded->respirationMetrics() ? "yes" : "no",
                        recorded->respirationMetrics() ? recorded->respirationMetrics()->respirationRateCpm
                                                       : 0.0,
                        recorded->respirationCoherence() ? "yes" : "no");
        // The live view goes on with a resting rhythm after the recording.
        harness.viewModel().select(std::nullopt);
        for (int i = 0; i < 40; ++i)
            harness.radio->simulateRR(restingIntervals(1, i), 62);
        harness.settle();
    }

    if (harness.viewModel().isInspectorPresented()) window.toggleInspector();
    harness.settle();
    const auto tabs = [&]() -> ClinicalTabsView * {
        auto *monitoring = window.findChild<MonitoringView *>();
        return monitoring ? monitoring->clinicalTabs() : nullptr;
    };
    // In the compact layout the screen scrolls: the tabs are brought into view for their pictures.
    const auto showTabs = [&] {
        harness.settle();
        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("monitoringScroll"));
        if (scroll && scroll->isVisible() && tabs())
            scroll->verticalScrollBar()->setValue(tabs()->mapTo(scroll->widget(), QPoint(0, 0)).y());
    };
    for (const QSize size : {QSize(1024, 700), QSize(1280, 800), QSize(1600, 1000)}) {
        window.resize(size);
        harness.settle();
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        const auto shot = [&](const char *name) {
            failures += !save(window, out + QLatin1Char('/') + QLatin1String(name) + suffix);
        };

        // The day-long record with an afternoon hour as the analysis window.
        if (const auto id = recordNamed(harness.viewModel(), dayLong)) {
            harness.viewModel().select(*id);
            harness.settle();
            if (ClinicalAnalysisSession *session = harness.viewModel().analysisSession())
                session->setAnalysisTimeWindow(14 * 3600.0, 15 * 3600.0);
            harness.settle();
            shot("monitoring-24h");
        }

        // The short record: norms under the time domain, then the spectrum with its bands and a
        // read-out under the pointer.
        if (const auto id = recordNamed(harness.viewModel(), short5)) {
            harness.viewModel().select(*id);
            harness.settle();
            ClinicalAnalysisSession *session = harness.viewModel().analysisSession();
            if (tabs() && session) {
                tabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
                showTabs();
                shot("norms");
                tabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
                session->handleSpectralHover(0.27);
                showTabs();
                shot("spectrum");
                session->handleSpectralHover(std::nullopt);
                tabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
            }
        }

        // Breathing and coherence of the strap's recording.
        if (recordedID) {
            harness.viewModel().select(*recordedID);
            harness.settle();
            if (tabs()) {
                harness.services->preferences->setShowRespirationAnalysis(true);
                tabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
                showTabs();
                shot("breathing-coherence");
                harness.services->preferences->setShowRespirationAnalysis(false);
                tabs()->selectClinicalTab(ClinicalWorkspaceTab::timeDomain);
            }
        }

        // The live strap with the inspector open.
        if (harness.radio) {
            harness.viewModel().select(std::nullopt);
            if (!harness.viewModel().isInspectorPresented()) window.toggleInspector();
            harness.settle();
            shot("strap-inspector");
            window.toggleInspector();
            harness.settle();
        }
    }
    window.resize(1280, 800);
    harness.settle();

    harness.app->showPreferences();
    harness.settle();
    if (QWidget *preferences = harness.app->preferencesWindow()) {
        failures += !save(*preferences, out + QStringLiteral("/preferences.png"));
        preferences->close();
    }

    // The export sheet for the day-long record, and the PDF it saves.
    if (const auto id = recordNamed(harness.viewModel(), dayLong)) {
        harness.viewModel().select(*id);
        harness.settle();
        window.presentReportExport();
        harness.settle();
        auto *sheet =
            window.findChild<ReportExportSheet *>(QString::fromLatin1(ReportExportSheet::kObjectName));
        if (sheet) {
            sheet->model().setPatientName(QStringLiteral("Jane Doe"));
            sheet->model().setComment(QStringLiteral("Resting recording, seated, after breakfast."));
            failures += !save(*sheet, out + QStringLiteral("/export-sheet.png"));
            QTest::mouseClick(
                sheet->findChild<QPushButton *>(QString::fromLatin1(ReportExportSheet::kSaveName)),
                Qt::LeftButton);
            harness.settle();
            const QString pdf = out + QStringLiteral("/report.pdf");
            QFile::remove(pdf);
            // The page is composed on a worker thread; the save panel follows.
            if (!QTest::qWaitFor([&] { return !harness.fileChooser.pending.empty(); }, 30000) ||
                !harness.fileChooser.answer(pdf))
                ++failures;
            harness.settle();
            if (!QFileInfo::exists(pdf)) {
                std::fprintf(stderr, "no report was saved\n");
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(pdf));
            }
        } else {
            std::fprintf(stderr, "the export sheet did not open\n");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
