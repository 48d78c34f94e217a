// The application as a person uses it, through its own window and the stores in a temporary home:
// recordings opened, analysed and worked on (correction level, analysis window, band cutoff,
// marker), a report saved as a PDF, then a quit and a new start that finds the records, the
// selection, the markers and the analysis settings again;
// and a recording from a (simulated) strap from start to its saved file and record.
#include "app/form_parts.h"
#include "app/recording_controls.h"
#include "app/status_toolbar_button.h"
#include "charts/full_session_rr_chart.h"
#include "report/report_export_sheet.h"
#include "tests/app/application_harness.h"
#include "tests/app/window_fixture.h"
#include "tests/app/window_gestures.h"
#include "ui/elided_label.h"
#include "views/clinical_tabs_view.h"
#include "views/monitoring_view.h"
#include "views/segmented_picker.h"
#include "views/spectrum_tab_view.h"
#include "workspace/rr_text_file.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <cmath>
#include <numeric>

namespace rythmora {
namespace {

using testsupport::ApplicationHarness;
using testsupport::chronogramPoint;
using testsupport::pdfText;
using testsupport::recordNamed;
using testsupport::sendToOverlay;
using testsupport::toolbarAction;
using testsupport::visibleChild;

const QString kShort = QStringLiteral("nsrdb_pyhrv_5min.txt");
const QString kDay = QStringLiteral("nsr2db_nsr001_24h.txt");

// The intervals of a recording file read here on their own, not through the application.
QList<double> fileIntervals(const QString &name) { return testsupport::readRecording(name); }

class ApplicationEndToEnd : public testsupport::WindowFixture {
  protected:
    ApplicationEndToEnd() : WindowFixture({kShort, kDay}) {}
};

// The test runs in two scopes. The inner block works on the records and ends by destroying its
// harness, which is the quit; the start() after it must find the state again. dayID, window, lfHf
// and markerID are declared outside the block so that the values set before the quit can be
// compared with those read after the restart.
TEST_F(ApplicationEndToEnd, WorkOnTwoRecordingsExportAndFindItAllAgainAfterARestart) {
    const QList<double> shortRR = fileIntervals(kShort);
    const QList<double> dayRR = fileIntervals(kDay);
    // These minimums confirm the files were read in full before they are compared with what the
    // application reports; the day file must hold more than 100000 intervals.
    ASSERT_GT(shortRR.size(), 300);
    ASSERT_GT(dayRR.size(), 100000);
    // The old report is deleted first, so the later wait for the file to exist can only be met by
    // this run's export.
    const QString pdfPath = QDir::tempPath() + QStringLiteral("/end-to-end-report.pdf");
    QFile::remove(pdfPath);

    QUuid dayID;
    IntervalRange window;
    double lfHf = 0;
    QUuid markerID;
    {
        auto harness = start();
        importThroughPanel(*harness, recording(kShort));
        importThroughPanel(*harness, recording(kDay));
        HeartRateViewModel &vm = harness->viewModel();
        ASSERT_EQ(vm.openedRecords().size(), 2);
        const auto day = recordNamed(vm, kDay);
        ASSERT_TRUE(day);
        dayID = day->id();
        EXPECT_EQ(vm.selectedRecordID(), dayID) << "the last import is on display";

        // Analysed: every interval of each file, and their sum as the duration.
        for (const auto &[name, rr] : {std::pair{kShort, shortRR}, std::pair{kDay, dayRR}}) {
            // Tags every failure inside the loop with the name of the file being checked.
            SCOPED_TRACE(name.toStdString());
            const auto record = recordNamed(vm, name);
            ASSERT_TRUE(record);
            const ClinicalAnalysisReport &report = record->session().report();
            EXPECT_EQ(report.rawRRIntervals().size(), rr.size());
            // The file's intervals are in milliseconds, so their sum divided by 1000 is the
            // duration in seconds, which must match the report's total to within one second.
            EXPECT_NEAR(report.totalDurationSeconds(), std::accumulate(rr.begin(), rr.end(), 0.0) / 1000,
                        1.0);
        }

        auto *monitoring = harness->window().findChild<MonitoringView *>();
        ASSERT_NE(monitoring, nullptr) << "the monitoring screen shows the displayed record";
        // The day record is the displayed one, so the level, window, cutoff and marker set below
        // all land in its session, and that session is what the checks read.
        ClinicalAnalysisSession &session = day->session();

        // The correction level, from the filter bar's picker: "Strong" is the fourth selectable one.
        auto *levels = visibleChild<SegmentedPicker>(*monitoring, QStringLiteral("levelPicker"));
        ASSERT_NE(levels, nullptr);
        QTest::mouseClick(levels->button(3), Qt::LeftButton);
        // Each settle lets the click's effects reach the session before it is read; the steps
        // below depend on this order.
        harness->settle();
        EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);

        // The analysis window drawn on the chronogram, 10:00 to 12:00 into the record.
        auto *chronogram = visibleChild<FullSessionRRChart>(*monitoring);
        ASSERT_NE(chronogram, nullptr);
        // A plot layout has to exist before chronogramPoint can turn seconds into points and
        // before xUnitsPerPoint is read below.
        ASSERT_TRUE(chronogram->chartLayout().plot);
        const QPointF from = chronogramPoint(*chronogram, 10 * 3600.0);
        const QPointF to = chronogramPoint(*chronogram, 12 * 3600.0);
        sendToOverlay(*chronogram, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The drag crosses the chronogram in 20 equal moves with the left button held; move 5, for
        // example, lies a quarter of the way across, at 10:30.
        for (int step = 1; step <= 20; ++step)
            sendToOverlay(*chronogram, QEvent::MouseMove, from + (to - from) * step / 20.0, Qt::NoButton,
                          Qt::LeftButton);
        sendToOverlay(*chronogram, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        harness->settle();
        ASSERT_TRUE(session.analysisRange());
        // The window is copied out so that, after the restart, the test can still show that one
        // had been drawn.
        window = *session.analysisRange();
        // The beats ending inside the window, from the file's own running sum, within two pixels.
        const double secondsPerPixel = *chronogram->chartLayout().plot->xUnitsPerPoint();
        double t = 0;
        std::optional<int64_t> firstInside, lastInside;
        // Builds a running sum of the intervals in seconds. firstInside is the first beat whose
        // end reaches 10 h, and lastInside is the last beat whose end is still at or before 12 h.
        for (int64_t i = 0; i < dayRR.size(); ++i) {
            t += dayRR[i] / 1000;
            if (t >= 10 * 3600.0 && !firstInside) firstInside = i;
            if (t <= 12 * 3600.0) lastInside = i;
        }
        // Turns two pixels of time into beats. At 30 s per pixel, for example, beatsPerPixel is 2
        // × 30 / 0.8 = 75, and the checks below then allow 150 beats.
        const double beatsPerPixel = 2 * secondsPerPixel / 0.8; // beats shorter than 0.8 s are rare at rest
        EXPECT_NEAR(double(window.lower), double(*firstInside), 2 * beatsPerPixel);
        // The upper end is compared with one past the last beat inside, so the range's upper bound
        // is exclusive.
        EXPECT_NEAR(double(window.upper), double(*lastInside + 1), 2 * beatsPerPixel);

        // The LF/HF cutoff dragged from 0.15 Hz to about 0.20 Hz on the spectrum.
        monitoring->clinicalTabs()->selectClinicalTab(ClinicalWorkspaceTab::frequencyDomain);
        harness->settle();
        auto *spectrum =
            visibleChild<PowerSpectrumChartView>(*monitoring, QStringLiteral("powerSpectrumChart"));
        ASSERT_NE(spectrum, nullptr);
        ASSERT_TRUE(spectrum->plotRect());
        const QRectF plot = *spectrum->plotRect();
        // Maps a frequency to a point on the plot's middle line, with the plot's width spanning 0
        // to 0.5 Hz. For example, 0.15 Hz lands 30 % of the way across and 0.20 Hz lands 40 % of
        // the way across.
        const auto at = [&](double hz) {
            return QPointF(plot.left() + plot.width() * hz / 0.5, plot.center().y()).toPoint();
        };
        QTest::mousePress(spectrum, Qt::LeftButton, {}, at(0.15));
        // This move event carries the held left button and is sent straight to the chart, so the
        // chart sees a drag between the press and the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(0.20)), spectrum->mapToGlobal(QPointF(at(0.20))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(spectrum, &move);
        QTest::mouseRelease(spectrum, Qt::LeftButton, {}, at(0.20));
        harness->settle();
        lfHf = session.bandCutoffs().lfHfCutoff;
        // toPoint rounds the positions to whole pixels, so the cutoff is checked to within 0.011
        // Hz rather than exactly.
        EXPECT_NEAR(lfHf, 0.20, 0.011);

        // A marker: "Add Marker" arms the chronogram, a click places it at 11:00, its editor adds it.
        auto *addMarker = harness->window().findChild<QToolButton *>(
            QString::fromLatin1(RecordingToolbarAction::kAddMarkerName));
        ASSERT_NE(addMarker, nullptr);
        QTest::mouseClick(addMarker, Qt::LeftButton);
        harness->settle();
        // Checks that the button armed marker placement before the click on the chronogram that
        // relies on it.
        ASSERT_TRUE(vm.isMarkerPlacementArmed());
        const QPointF markerAt = chronogramPoint(*chronogram, 11 * 3600.0);
        sendToOverlay(*chronogram, QEvent::MouseButtonPress, markerAt, Qt::LeftButton, Qt::LeftButton);
        sendToOverlay(*chronogram, QEvent::MouseButtonRelease, markerAt, Qt::LeftButton, Qt::NoButton);
        // Three passes, rather than one, give the editor popover time to appear before it is
        // looked up.
        harness->settle(3);
        ASSERT_TRUE(chronogram->editorPopover());
        auto *field = chronogram->editorPopover()->findChild<QLineEdit *>(QStringLiteral("markerLabelField"));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("Nap"));
        // Return commits the typed label, and only then is the marker count checked.
        QTest::keyClick(field, Qt::Key_Return);
        harness->settle();
        ASSERT_EQ(session.markers().size(), 1);
        // The id is kept so that, after the restart, the test can show it is the same marker and
        // not a new one.
        markerID = session.markers()[0].id;
        EXPECT_NEAR(session.markers()[0].timeSeconds, 11 * 3600.0, 2 * secondsPerPixel);

        // Renamed through a double click on its flag.
        const QPointF flag = chronogramPoint(*chronogram, session.markers()[0].timeSeconds, 18);
        // Press, release, double click, release is the order of events a real double click
        // delivers. The left button counts as held on every event except a release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            sendToOverlay(*chronogram, type, flag, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton);
        }
        harness->settle(3);
        ASSERT_TRUE(chronogram->editorPopover());
        field = chronogram->editorPopover()->findChild<QLineEdit *>(QStringLiteral("markerLabelField"));
        ASSERT_NE(field, nullptr);
        // Selecting everything first makes the typed text replace "Nap" instead of being added to
        // it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Afternoon nap"));
        QTest::keyClick(field, Qt::Key_Return);
        harness->settle();
        ASSERT_EQ(session.markers().size(), 1);
        EXPECT_EQ(session.markers()[0].label, QStringLiteral("Afternoon nap"));

        // The report, saved where the save panel says, through Ctrl+Shift+E.
        QTest::keyClick(&harness->window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        ReportExportSheet *sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                sheet = harness->window().findChild<ReportExportSheet *>(
                    QString::fromLatin1(ReportExportSheet::kObjectName));
                return sheet && sheet->isVisible();
            },
            3000));
        auto *name = sheet->findChild<QLineEdit *>(QString::fromLatin1(ReportExportSheet::kPatientNameName));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("Jane Doe"));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QString::fromLatin1(ReportExportSheet::kSaveName)),
                          Qt::LeftButton);
        // The page is composed off the window's thread; the save panel follows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !harness->fileChooser.pending.empty(); }, 20000));
        // The fake chooser answers the pending save request with pdfPath, as a person picking that
        // file would.
        ASSERT_TRUE(harness->fileChooser.answer(pdfPath));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(pdfPath) && !harness->window().exportContext(); }, 10000));
        const QString text = pdfText(pdfPath);
        // The PDF's text is checked only when pdftotext can be found; otherwise the test relies on
        // the file having been written.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            for (const QString &expected :
                 {QStringLiteral("Jane Doe"), QStringLiteral("Power Spectral Density"),
                  QStringLiteral("Afternoon nap")})
                EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        }
        // The day record is selected again just before the quit, so it is the saved selection that
        // the restart must restore.
        vm.select(dayID);
        harness->settle();
    } // quit

    // A new harness over the same stores amounts to a fresh start of the application.
    auto harness = start();
    HeartRateViewModel &vm = harness->viewModel();
    ASSERT_EQ(vm.openedRecords().size(), 2);
    EXPECT_TRUE(recordNamed(vm, kShort));
    EXPECT_EQ(vm.selectedRecordID(), dayID);
    ASSERT_NE(vm.analysisSession(), nullptr);
    const ClinicalAnalysisSession &session = *vm.analysisSession();
    EXPECT_EQ(session.filterLevel(), ArtifactCorrectionLevel::strong);
    // The workspace keeps no analysis window: the record opens whole again.
    EXPECT_FALSE(session.analysisRange());
    // Shows that a window really had been set before the quit, so its absence now is not because
    // none was drawn.
    EXPECT_GT(window.upper, window.lower);
    // The cutoff must come back exactly, not just near 0.20 Hz.
    EXPECT_NEAR(session.bandCutoffs().lfHfCutoff, lfHf, 1e-9);
    ASSERT_EQ(session.markers().size(), 1);
    EXPECT_EQ(session.markers()[0].id, markerID);
    EXPECT_EQ(session.markers()[0].label, QStringLiteral("Afternoon nap"));
    // After the restart the displayed record is shown on the monitoring screen again.
    EXPECT_NE(harness->window().findChild<MonitoringView *>(), nullptr);
    QFile::remove(pdfPath);
}

// A simulated strap is advertised and then connected. An open-ended recording is started from the
// toolbar menu, 60 beats are sent with a marker added after the 30th, and the recording is
// stopped. The saved file must then hold those same beats and the marker.
TEST_F(ApplicationEndToEnd, ARecordingFromTheStrapBecomesTheDisplayedRecordWithItsMarker) {
    auto harness = start();
    HeartRateViewModel &vm = harness->viewModel();
    ASSERT_NE(harness->radio, nullptr);
    const DiscoveredStrap strap{QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-00000000000a}")),
                                QStringLiteral("Polar H10 A1B2"), -60};
    harness->radio->simulateAdvertisement(strap);
    harness->radio->simulateConnectionSuccess(strap);
    harness->settle();
    // The connection is checked before recording, since the start action is used only once a strap
    // is connected.
    ASSERT_EQ(vm.connectedStrapID(), strap.id);

    auto *controls = harness->window().findChild<RecordingToolbarAction *>();
    ASSERT_NE(controls, nullptr);
    auto *menu = controls->findChild<QMenu *>(QString::fromLatin1(RecordingToolbarAction::kStartMenuName));
    ASSERT_NE(menu, nullptr);
    auto *openEnded = menu->findChild<QAction *>(QString::fromLatin1(RecordingToolbarAction::kNoEndName));
    ASSERT_NE(openEnded, nullptr);
    // The action in the start menu is triggered directly, without opening the menu.
    openEnded->trigger();
    harness->settle();
    ASSERT_TRUE(vm.isRecording());

    QList<double> sent;
    // Sends count beats whose intervals cycle through seven values, 10 ms apart. i = 0 gives 900,
    // i = 6 gives 960, and i = 7 gives 900 again. Each value is added to sent, in order, for the
    // comparison with the file.
    const auto beats = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const double rr = 900 + 10 * (i % 7);
            harness->radio->simulateRR({rr}, 65);
            sent << rr;
        }
        harness->settle(2);
    };
    beats(30);
    QTest::mouseClick(
        controls->findChild<QToolButton *>(QString::fromLatin1(RecordingToolbarAction::kAddMarkerName)),
        Qt::LeftButton);
    // Checked straight after the click, before the next 30 beats arrive.
    ASSERT_EQ(vm.liveMarkers().size(), 1);
    beats(30);
    QTest::mouseClick(
        controls->findChild<QToolButton *>(QString::fromLatin1(RecordingToolbarAction::kStopName)),
        Qt::LeftButton);
    // Stopping completes over later event passes. Each check settles once, and the wait ends when
    // recording has stopped and a record is selected, or after five seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            harness->settle(1);
            return !vm.isRecording() && vm.selectedRecord();
        },
        5000));

    const auto record = vm.selectedRecord();
    ASSERT_TRUE(record->fileURL());
    // The saved file is read and parsed independently. If it cannot be opened, the text is empty
    // and the interval comparison below fails.
    const ParsedRRFile parsed = parseRRText([&] {
        QFile file(record->fileURL()->toLocalFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }());
    EXPECT_EQ(parsed.intervals, sent) << "every beat sent, in order, in the saved file";
    ASSERT_EQ(parsed.markers.size(), 1);
    // Index 29 is the 30th beat, the last one sent before the marker button was clicked.
    EXPECT_EQ(parsed.markers[0].beatIndex, std::optional<int64_t>(29))
        << "the marker on the newest beat when it was added";
    ASSERT_EQ(record->session().markers().size(), 1);
    EXPECT_NE(harness->window().findChild<MonitoringView *>(), nullptr);
}

// The toolbar gives the status text the room of each new text (up to its cap), not of the first.
TEST_F(ApplicationEndToEnd, TheToolbarStatusTextIsShownWholeAfterItChanges) {
    // The status text counts as shown whole when shownText equals text.
    auto harness = start();
    ASSERT_NE(harness->radio, nullptr);
    auto *status =
        harness->window().findChild<ElidedLabel *>(QString::fromLatin1(StatusToolbarButton::kStatusTextName));
    ASSERT_NE(status, nullptr);
    // The state goes powered off first, then on, so the second text replaces a first one whose
    // room it must not inherit.
    for (BluetoothState state : {BluetoothState::poweredOff, BluetoothState::poweredOn}) {
        harness->radio->simulateBluetoothState(state);
        harness->settle();
        EXPECT_EQ(status->shownText(), status->text()) << int(state);
    }
}

} // namespace
} // namespace rythmora
