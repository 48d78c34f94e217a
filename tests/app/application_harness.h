// The application as main() assembles it: the real stores in the process's (temporary) home, the
// main window with its hosted views and the preferences window, with only what reaches outside
// the program replaced: a simulated strap radio, the file panels, alerts, mail and URL opening.
// Destroying it and building a new one is a quit and a fresh start over the same files.
#pragma once

#include "acquisition/strap_radio.h"
#include "app/hosted_views.h"
#include "app/preferences_view.h"
#include "app/root_view.h"
#include "app/rythmora_app.h"
#include "platform/mail_composer.h"
#include "platform/recent_documents.h"
#include "tests/support/platform_fakes.h"
#include "ui/dialog_file_chooser.h"
#include "ui/message_box_alert_presenter.h"
#include "workspace/application_services.h"
#include "workspace/heart_rate_view_model.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace rythmora::testsupport {

class ApplicationHarness {
  public:
    // fake: panels, alerts and mail answered by the test. desktop: the file dialogs, message boxes
    // and mail tool as main() wires them (the dialogs over the active window, the alerts of the
    // hosted views over the main window), with a mail tool that is not installed.
    enum class Dialogs { fake, desktop };

    explicit ApplicationHarness(Dialogs dialogs = Dialogs::fake) {
        services = makeApplicationServices();
        FileChooser *chooser = &fileChooser;
        std::shared_ptr<AlertPresenter> hostedAlerts = alerts;
        MailComposer *mailComposer = &mail;
        if (dialogs == Dialogs::desktop) {
            desktopFileChooser = std::make_unique<DialogFileChooser>();
            chooser = desktopFileChooser.get();
            hostedAlerts = std::make_shared<MessageBoxAlertPresenter>([this]() -> QWidget * {
                return app && app->mainWindow() ? static_cast<QWidget *>(app->mainWindow())
                                                : QApplication::activeWindow();
            });
            desktopMail = std::make_unique<XdgEmailComposer>(QStringLiteral("/nonexistent/xdg-email"));
            mailComposer = desktopMail.get();
        }
        RythmoraApp::Setup setup;
        setup.preferences = services->preferences.get();
        setup.updater = std::make_unique<FakeUpdater>();
        setup.urlOpener = std::make_shared<FakeUrlOpener>();
        setup.alerts = alerts;
        setup.makeViewModel = [this, chooser](RootView &) {
            HeartRateViewModel::Collaborators collaborators;
            collaborators.preferences = services->preferences.get();
            collaborators.openedRecordsStore = services->workspaceStorage.get();
            collaborators.notifier = services->notifier.get();
            collaborators.scheduler = services->scheduler.get();
            collaborators.bookmarks = services->bookmarks;
            collaborators.folders = services->folders;
            collaborators.fileChooser = chooser;
            collaborators.recentDocuments = std::make_shared<FreedesktopRecentDocuments>();
            collaborators.makeRadio = [this] {
                auto simulated = std::make_unique<SimulatedStrapRadio>(BluetoothState::poweredOn);
                radio = simulated.get();
                return simulated;
            };
            collaborators.probeNotifications = [](std::function<void(bool)> answer) { answer(false); };
            return std::make_unique<HeartRateViewModel>(std::move(collaborators));
        };
        HostedViewServices hosted;
        hosted.preferences = services->preferences.get();
        hosted.alerts = hostedAlerts;
        hosted.revealer = &revealer;
        hosted.fileChooser = chooser;
        hosted.mailComposer = mailComposer;
        hosted.mailAttachments = services->mailAttachments;
        setup.hostedViews = makeHostedViews(hosted);
        setup.makePreferencesContent = [this, chooser](QWidget *parent) {
            return new PreferencesView(*services->preferences, *chooser, parent);
        };
        app = std::make_unique<RythmoraApp>(std::move(setup));
    }

    ~ApplicationHarness() {
        // The window and its view model write what is pending through the stores: they go first.
        app.reset();
        services.reset();
    }

    ApplicationHarness(const ApplicationHarness &) = delete;
    ApplicationHarness &operator=(const ApplicationHarness &) = delete;

    RootView &window() const { return *app->mainWindow(); }
    HeartRateViewModel &viewModel() const { return window().viewModel(); }

    // Lets the view model's deliveries, the window's refresh and the hosted views' layouts happen.
    void settle(int passes = 10) const {
        for (int i = 0; i < passes; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        window().refresh();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    FakeFileChooser fileChooser;
    FakeFileRevealer revealer;
    FakeMailComposer mail;
    // Set with Dialogs::desktop only.
    std::unique_ptr<DialogFileChooser> desktopFileChooser;
    std::unique_ptr<XdgEmailComposer> desktopMail;
    // Set once the view model has made its radio; owned by the acquisition coordinator.
    SimulatedStrapRadio *radio = nullptr;
    std::unique_ptr<ApplicationServices> services;
    std::unique_ptr<RythmoraApp> app;
};

} // namespace rythmora::testsupport
