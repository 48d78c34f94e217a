// Rythmora: starts the application, or hands the files of this launch to the instance already
// running.
#include "app/file_hand_over.h"
#include "app/hosted_views.h"
#include "app/preferences_view.h"
#include "app/quit_signals.h"
#include "app/rythmora_app.h"
#include "app/single_instance.h"
#include "platform/file_revealer.h"
#include "platform/mail_composer.h"
#include "platform/url_opener.h"
#include "ui/dialog_file_chooser.h"
#include "ui/distribution_updater.h"
#include "ui/message_box_alert_presenter.h"
#include "ui/text_styles.h"
#include "workspace/application_services.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>

namespace {

QList<QUrl> fileURLs(const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

} // namespace

int main(int argc, char **argv) {
    using namespace rythmora;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rythmora"));
    QApplication::setApplicationVersion(QStringLiteral(RYTHMORA_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    // The main window's close ends the program, even with the preferences window still open.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList paths = handedOverFilePaths(QApplication::arguments().mid(1), QDir::currentPath());
    SingleInstance instance;
    if (instance.claimOrForward(paths) == SingleInstance::Outcome::forwarded) return 0;

    registerApplicationFonts();
    auto services = makeApplicationServices();
    DialogFileChooser fileChooser;

    RythmoraApp::Setup setup;
    setup.preferences = services->preferences.get();
    setup.updater = std::make_unique<DistributionUpdater>(std::make_shared<MessageBoxAlertPresenter>());
    setup.urlOpener = std::make_shared<DesktopUrlOpener>();
    setup.makeViewModel = [&services, &fileChooser](RootView &) {
        return makeHeartRateViewModel(*services, &fileChooser);
    };
    FreedesktopFileRevealer revealer(setup.urlOpener);
    HostedViewServices hostedServices;
    hostedServices.preferences = services->preferences.get();
    // The sidebar's confirmations belong to the main window, also while another window is active.
    QPointer<QWidget> mainWindow;
    hostedServices.alerts = std::make_shared<MessageBoxAlertPresenter>([&mainWindow]() -> QWidget * {
        return mainWindow ? mainWindow.data() : QApplication::activeWindow();
    });
    hostedServices.revealer = &revealer;
    hostedServices.fileChooser = &fileChooser;
    hostedServices.mailComposer = services->mailComposer.get();
    hostedServices.mailAttachments = services->mailAttachments;
    setup.hostedViews = makeHostedViews(hostedServices);
    setup.makePreferencesContent = [&services, &fileChooser](QWidget *parent) {
        return new PreferencesView(*services->preferences, fileChooser, parent);
    };
    RythmoraApp app(std::move(setup));
    mainWindow = app.mainWindow();
    QObject::connect(&app, &RythmoraApp::quitRequested, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The session's end cannot wait for an answer: a running recording is stopped and saved.
    QuitSignals quitSignals([&app] { app.quitAtSessionEnd(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &app,
                     [&app](QSessionManager &) { app.saveRunningRecording(); });
    // Whatever else ends the event loop, a recording is saved before the window goes.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app,
                     [&app] { app.saveRunningRecording(); });

    QObject::connect(&instance, &SingleInstance::filesForwarded, &app, [&app](const QStringList &forwarded) {
        app.activateMainWindow();
        app.openFileHandler().openURLs(fileURLs(forwarded));
    });

    app.openFileHandler().openURLs(fileURLs(paths));
    app.showMainWindow();
    return QApplication::exec();
}
