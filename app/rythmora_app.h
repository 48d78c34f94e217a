// The application: what exists once per process. It makes the main window and the preferences
// window, puts the commands into the main window's menu bar, keeps the updater, and passes the
// files the desktop hands over to the main window.
//
// Closing the main window ends the application (quitRequested); the preferences window closes
// with it. While a recording runs, closing or quitting asks first; the end of the session (and
// SIGTERM) stops and saves it without asking.
#pragma once

#include "app/app_commands.h"
#include "app/open_file_handler.h"
#include "app/root_view.h"
#include "app/update_controller.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;

namespace rythmora {

class AlertPresenter;
class PreferencesStore;
class UrlOpener;

// The installed desktop entry (packaging/rythmora.desktop) without its suffix; the window names it
// so that the desktop groups the window under that entry.
inline constexpr char kDesktopFileName[] = "rythmora";

class RythmoraApp : public QObject {
    Q_OBJECT

  public:
    using PreferencesContentFactory = std::function<QWidget *(QWidget *parent)>;

    struct Setup {
        // Required; the store must outlive the application object.
        PreferencesStore *preferences = nullptr;
        std::unique_ptr<Updater> updater;
        std::shared_ptr<UrlOpener> urlOpener;
        RootView::ViewModelFactory makeViewModel;
        // Optional.
        RootView::HostedViews hostedViews = {};
        std::shared_ptr<AlertPresenter> alerts = nullptr; // the main window's; message boxes when null
        PreferencesContentFactory makePreferencesContent = {};
    };

    static constexpr const char *kPreferencesWindowName = "preferencesWindow";

    // Starts the updater and builds the main window (not shown yet).
    explicit RythmoraApp(Setup setup, QObject *parent = nullptr);
    ~RythmoraApp() override;

    AppNotifications &notifications() { return notifications_; }
    OpenFileHandler &openFileHandler() { return openFileHandler_; }
    UpdateController &updateController() { return updateController_; }
    RootView *mainWindow() const { return mainWindow_.get(); }
    // Null until first opened.
    QWidget *preferencesWindow() const { return preferencesWindow_; }
    QAction *commandAction(AppCommand command) const { return actions_.value(command); }

    // Shows the main window; the files handed over so far are then imported, in order.
    void showMainWindow();
    void showPreferences();
    // Brings the main window forward (a later launch asked for it).
    void activateMainWindow();
    // The Quit command: closes the main window, which ends the application (asking first while a
    // recording runs).
    void quit();
    // The end of the desktop session, which cannot wait for an answer: a running recording is
    // stopped and saved, then the application quits. SIGTERM comes here.
    void quitAtSessionEnd();
    // A running recording stopped and saved now (the session manager asks for the data).
    void saveRunningRecording();

  signals:
    void quitRequested();

  private:
    void installMenus(QMenuBar &menuBar);
    QAction *makeCommand(const MenuCommand &command, QWidget *owner);
    void runCommand(AppCommand command);

    PreferencesStore &preferences_;
    std::shared_ptr<UrlOpener> urlOpener_;
    PreferencesContentFactory makePreferencesContent_;
    AppNotifications notifications_;
    OpenFileHandler openFileHandler_;
    UpdateController updateController_;
    std::unique_ptr<RootView> mainWindow_;
    QPointer<QWidget> preferencesWindow_;
    QHash<AppCommand, QAction *> actions_;
};

} // namespace rythmora
