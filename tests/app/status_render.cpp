// Renders the main window's toolbar and strap inspector, in each state of the strap and the
// recording, into PNG files to look at them (offscreen):
//   status_render <output folder>
#include "app/connection_indicator.h"
#include "app/hosted_views.h"
#include "app/recording_controls.h"
#include "app/status_toolbar_button.h"
#include "app/strap_inspector.h"
#include "tests/app/app_test_support.h"
#include "tests/app/strap_views_fixture.h"
#include "tests/support/test_environment.h"
#include "ui/text_styles.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace rythmora;
using namespace std::chrono_literals;

namespace {

// Reuses the app test fixture's radio, clock and window factory outside gtest's runner. main
// drives the whole run, so TestBody stays empty.
class Renderer : public testsupport::AppFixture {
  public:
    void TestBody() override {}

    // After the fixture's settle, twenty event passes 5 ms apart (about 100 ms) give queued and
    // timer-driven repaints a chance to run before a grab.
    void settleAll(RootView &window) {
        settle(window);
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }

    void save(QWidget &widget, const QString &name) {
        // For example, out "/tmp/shots" and name "toolbar_1_searching" give
        // "/tmp/shots/toolbar_1_searching.png".
        const QString path = out + u'/' + name + QStringLiteral(".png");
        widget.grab().save(path);
        // Prints each written file with its pixel size, so the run lists what it produced.
        std::printf("%s (%dx%d)\n", qPrintable(path), widget.width(), widget.height());
    }

    // The toolbar, the inspector column and the whole window of one state.
    void shoot(RootView &window, const QString &state) {
        settleAll(window);
        save(*window.findChild<QToolBar *>(QString::fromLatin1(RootView::kToolbarName)),
             QStringLiteral("toolbar_") + state);
        QWidget *inspector = window.findChild<QWidget *>(QString::fromLatin1(RootView::kInspectorSlotName));
        // States in which the inspector column is hidden get no inspector image.
        if (inspector && inspector->isVisible()) save(*inspector, QStringLiteral("inspector_") + state);
        save(window, QStringLiteral("window_") + state);
    }

    QString out;
};

} // namespace

int main(int argc, char **argv) {
    // The final 0 means no overwrite, so a QT_QPA_PLATFORM already set by the caller wins over
    // offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // The isolated environment is set up before the QApplication exists, without a session bus.
    testsupport::IsolatedEnvironment environment(/*withSessionBus=*/false);
    QApplication app(argc, argv);
    registerApplicationFonts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: status_render <output folder>\n");
        // Exit code 2 marks a usage error.
        return 2;
    }

    Renderer r;
    r.out = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders; an existing folder is fine.
    QDir().mkpath(r.out);
    // gtest does not run this fixture, so SetUp must be called by hand before makeWindow.
    r.SetUp();
    // Only these three hosted views are plugged into the window, each built with empty options.
    RootView::HostedViews hosted;
    hosted.inspector = [](RootView &window, QWidget *parent) {
        return makeInspectorView(window, parent, {});
    };
    hosted.statusToolbarItem = [](RootView &window, QWidget *parent) {
        return makeStatusToolbarItem(window, parent, {});
    };
    hosted.recordingToolbarItem = [](RootView &window, QWidget *parent) {
        return makeRecordingToolbarItem(window, parent, {});
    };
    auto window = r.makeWindow(BluetoothState::poweredOn, hosted);
    window->show();
    // Presenting the inspector from the start makes its column appear in the first shot.
    window->viewModel().setIsInspectorPresented(true);
    r.shoot(*window, QStringLiteral("1_searching"));

    const DiscoveredStrap strap{QUuid::createUuid(), QStringLiteral("Polar H10 A1B2C3D4"), -58};
    const DiscoveredStrap other{QUuid::createUuid(), QStringLiteral("Polar H10 99F0E1AB"), -81};
    // Two straps at -58 and -81 dBm, so the list shows two rows of different strength.
    r.radio->simulateAdvertisement(strap);
    r.radio->simulateAdvertisement(other);
    r.shoot(*window, QStringLiteral("2_listed_scanning"));

    // Moving the fake clock 16 s passes the scan's fifteen seconds, so the list remains but
    // scanning has stopped.
    r.clock.advance(16s);
    r.shoot(*window, QStringLiteral("3_listed"));

    window->viewModel().coordinator().connect(strap);
    // The shot is taken after the request and before the radio reports success, catching the
    // connecting state.
    r.shoot(*window, QStringLiteral("4_connecting"));
    r.radio->simulateConnectionSuccess(strap);
    r.shoot(*window, QStringLiteral("5_connected_no_battery"));
    r.radio->simulateBattery(85);
    r.settleAll(*window);
    // The pointer over the status button's indicator and over the connected row.
    auto *status =
        window->findChild<StatusToolbarButton *>(QString::fromLatin1(StatusToolbarButton::kObjectName));
    // The button is entered before its indicator, as a pointer moving inward would.
    testsupport::StrapViewsFixture::enter(status);
    testsupport::StrapViewsFixture::enter(status->indicator());
    auto *inspector =
        window->findChild<StrapInspectorView *>(QString::fromLatin1(StrapInspectorView::kObjectName));
    testsupport::StrapViewsFixture::enter(inspector->rows().value(0));
    testsupport::StrapViewsFixture::enter(inspector->rows().value(1));
    r.shoot(*window, QStringLiteral("6_connected_hover"));
    // Leaving in reverse order keeps the hover state consistent for the next shots.
    testsupport::StrapViewsFixture::leave(status->indicator());
    testsupport::StrapViewsFixture::leave(status);
    testsupport::StrapViewsFixture::leave(inspector->rows().value(0));
    testsupport::StrapViewsFixture::leave(inspector->rows().value(1));
    // 12% is below the 20% threshold at which the battery reads low.
    r.radio->simulateBattery(12);
    r.shoot(*window, QStringLiteral("7_low_battery"));

    auto *controls =
        window->findChild<RecordingToolbarAction *>(QString::fromLatin1(RecordingToolbarAction::kObjectName));
    auto *menu = controls->findChild<QMenu *>(QString::fromLatin1(RecordingToolbarAction::kStartMenuName));
    // The menus pop up at fixed screen points; offscreen, only their own grab matters.
    menu->popup(QPoint(600, 80));
    r.settleAll(*window);
    r.save(*menu, QStringLiteral("menu_start_recording"));
    auto *defaults =
        controls->findChild<QMenu *>(QString::fromLatin1(RecordingToolbarAction::kDefaultMenuName));
    defaults->popup(QPoint(800, 80));
    r.settleAll(*window);
    r.save(*defaults, QStringLiteral("menu_set_default"));
    // Hidden in reverse order of opening, so no menu lingers into the next shots.
    defaults->hide();
    menu->hide();

    window->viewModel().startRecording(10);
    // 75 beats with intervals cycling 800, 830, 860, 890 and 920 ms; each beat moves the clock 1
    // s, in two steps of 800 and 200 ms.
    for (int i = 0; i < 75; ++i) {
        r.radio->simulateRR({800.0 + 30 * (i % 5)}, 0);
        r.clock.advance(800ms);
        r.clock.advance(200ms);
    }
    // A marker with an empty name at the current time.
    window->viewModel().addMarkerAtCurrentTime(QString());
    r.shoot(*window, QStringLiteral("8_recording_timed"));
    window->viewModel().recordingCoordinator().stopEarly();
    r.settleAll(*window);
    // Marker placement is armed after the recording stopped, for the armed-record look.
    window->viewModel().setIsMarkerPlacementArmed(true);
    r.shoot(*window, QStringLiteral("9_record_armed"));
    window->viewModel().startNewAcquisition();
    window->viewModel().startOpenEndedRecording();
    // 3725 steps of one second, 1 h 2 min 5 s in all, taken one second at a time rather than as
    // one jump.
    for (int i = 0; i < 3725; ++i)
        r.clock.advance(1s);
    r.shoot(*window, QStringLiteral("10_recording_open_ended"));
    window->viewModel().recordingCoordinator().stopEarly();
    window->viewModel().startNewAcquisition();
    r.settleAll(*window);

    // A strap with a long name: the status line keeps both its ends.
    r.radio->simulateDisconnection(strap.id);
    const DiscoveredStrap longName{strap.id,
                                   QStringLiteral("Polar H10 Front-Desk Treadmill Station 0042 XYZ"), -58};
    r.radio->simulateConnectionSuccess(longName);
    r.shoot(*window, QStringLiteral("11_long_name"));

    // Disconnected and cleared, so the following shot shows the empty state.
    window->viewModel().coordinator().disconnect();
    r.settleAll(*window);
    window->viewModel().coordinator().clearDiscoveredStraps();
    r.shoot(*window, QStringLiteral("12_no_straps"));

    r.radio->simulateBluetoothState(BluetoothState::poweredOff);
    r.shoot(*window, QStringLiteral("13_bluetooth_off"));
    // The window is destroyed while the QApplication still exists.
    window.reset();
    return 0;
}
