/*
 * Builds the application object. The constructor checks its required collaborators, creates the
 * main window with the shared notifications and fills the window's menu bar from the command
 * table. Every menu action goes through runCommand, which forwards to the main window, the
 * preferences store, the URL opener or the update controller. Quitting closes the main window so
 * that its close handling runs. The window's closed signal then closes the preferences window and
 * emits quitRequested.
 */
#include "app/rythmora_app.h"

#include "app/documentation_link.h"
#include "model/chart_metric.h"
#include "platform/url_opener.h"
#include "preferences/preferences_store.h"
#include "ui/formatting.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

namespace rythmora {

namespace {

// preferences_ is a reference, so a null store has to be caught here, in the initializer list,
// before the reference is bound.
PreferencesStore &required(PreferencesStore *store) {
    if (!store) throw std::invalid_argument("RythmoraApp needs the preferences store");
    return *store;
}

} // namespace

// openFileHandler_ is handed notifications_, which is declared before it and so is already built.
// The URL opener is checked only in the body, after the handler and updater exist.
RythmoraApp::RythmoraApp(Setup setup, QObject *parent)
    : QObject(parent), preferences_(required(setup.preferences)), urlOpener_(std::move(setup.urlOpener)),
      makePreferencesContent_(std::move(setup.makePreferencesContent)), openFileHandler_(notifications_),
      updateController_(std::move(setup.updater)) {
    if (!urlOpener_) throw std::invalid_argument("RythmoraApp needs a URL opener");
    // The window keeps the address of notifications_, which must outlive it; this is why the
    // destructor resets the window first.
    mainWindow_ = std::make_unique<RootView>(setup.makeViewModel, preferences_, std::move(setup.hostedViews),
                                             std::move(setup.alerts), &notifications_);
    installMenus(*mainWindow_->menuBar());
    // Whatever closed the main window, the preferences window goes with it and the process is
    // asked to quit.
    connect(mainWindow_.get(), &RootView::closed, this, [this] {
        if (preferencesWindow_) preferencesWindow_->close();
        emit quitRequested();
    });
}

RythmoraApp::~RythmoraApp() {
    // The preferences window belongs to the main window; both go before the notifications they
    // listen to.
    mainWindow_.reset();
}

// ---- Menus -------------------------------------------------------------------------------------

QAction *RythmoraApp::makeCommand(const MenuCommand &command, QWidget *owner) {
    // Parented to owner, which frees it. actions_ keeps one raw pointer per command, so a command
    // listed twice keeps only the last action in the hash.
    auto *action = new QAction(commandTitle(command.command), owner);
    action->setObjectName(QString::fromLatin1(command.objectName));
    action->setShortcut(command.shortcut);
    action->setCheckable(command.checkable);
    // The roles let Qt move Preferences and Quit into the platform's application menu where the
    // platform has one.
    if (command.command == AppCommand::preferences) action->setMenuRole(QAction::PreferencesRole);
    if (command.command == AppCommand::quit) action->setMenuRole(QAction::QuitRole);
    connect(action, &QAction::triggered, this, [this, which = command.command] { runCommand(which); });
    actions_.insert(command.command, action);
    return action;
}

void RythmoraApp::installMenus(QMenuBar &menuBar) {
    QHash<AppMenu, QMenu *> menus;
    for (const MenuCommand &command : menuCommands()) {
        // A reference into the hash: the menu made on a kind's first command is stored for its
        // later commands. Menus appear in the order their first command comes in menuCommands().
        QMenu *&menu = menus[command.menu];
        if (!menu) {
            menu = menuBar.addMenu(menuTitle(command.menu));
            // Any menu other than file and view is named helpMenu.
            menu->setObjectName(command.menu == AppMenu::file   ? QStringLiteral("fileMenu")
                                : command.menu == AppMenu::view ? QStringLiteral("viewMenu")
                                                                : QStringLiteral("helpMenu"));
        } else if (command.separatorBefore) {
            // Reached only for a menu's later commands: separatorBefore on a menu's first command
            // is ignored, so no menu starts with a separator.
            menu->addSeparator();
        }
        menu->addAction(makeCommand(command, mainWindow_.get()));
    }

    // "Export Report…" exists only while the window offers an export.
    QAction *exportReport = actions_.value(AppCommand::exportReport);
    // Set from the current state first, since the signal only reports later changes.
    exportReport->setEnabled(mainWindow_->hasExportAction());
    connect(mainWindow_.get(), &RootView::exportActionChanged, exportReport, &QAction::setEnabled);

    // "Show heart rate" shows the stored chart metric and writes it.
    QAction *showHeartRate = actions_.value(AppCommand::showHeartRate);
    showHeartRate->setChecked(preferences_.chartMetric() == ChartMetric::heartRate);
    connect(&preferences_, &PreferencesStore::changed, showHeartRate,
            [this, showHeartRate](PreferenceProperty property) {
                if (property != PreferenceProperty::chartMetric) return;
                // Keeps setChecked from emitting the action's signals while it follows the store.
                const QSignalBlocker blocker(showHeartRate);
                showHeartRate->setChecked(preferences_.chartMetric() == ChartMetric::heartRate);
            });

    QAction *sidebar = actions_.value(AppCommand::toggleSidebar);
    // Named after what is on screen, whichever of the menu, its shortcut and the toolbar changed it.
    const auto nameSidebarCommand = [window = mainWindow_.get(), sidebar] {
        sidebar->setText(sidebarCommandTitle(window->columnVisibility(), window->preferredCompactColumn(),
                                             window->horizontalSizeClass()));
    };
    // Named once now; until the window's first shownColumnsChanged, this is the only naming.
    nameSidebarCommand();
    connect(mainWindow_.get(), &RootView::shownColumnsChanged, sidebar, nameSidebarCommand);
    QAction *inspector = actions_.value(AppCommand::toggleInspector);
    connect(mainWindow_.get(), &RootView::inspectorPresentedChanged, inspector,
            [inspector](bool presented) { inspector->setText(inspectorCommandTitle(presented)); });
}

void RythmoraApp::runCommand(AppCommand command) {
    switch (command) {
    case AppCommand::open:
        emit notifications_.openRRFile();
        return;
    case AppCommand::exportReport:
        // The window is asked again rather than relying on the action's enabled state; with no
        // export offered, the command does nothing.
        if (mainWindow_ && mainWindow_->hasExportAction()) mainWindow_->presentReportExport();
        return;
    case AppCommand::preferences:
        showPreferences();
        return;
    case AppCommand::quit:
        quit();
        return;
    case AppCommand::toggleSidebar:
        mainWindow_->toggleSidebar();
        return;
    case AppCommand::showHeartRate:
        // The action is checkable, and Qt toggles it before triggered, so isChecked is the new
        // state: checked writes heartRate, unchecked writes rr.
        preferences_.setChartMetric(actions_.value(AppCommand::showHeartRate)->isChecked()
                                        ? ChartMetric::heartRate
                                        : ChartMetric::rr);
        return;
    case AppCommand::toggleInspector:
        mainWindow_->toggleInspector();
        return;
    case AppCommand::documentation:
        // A browser that does not start is the desktop's to report.
        urlOpener_->openUrl(documentationURL());
        return;
    case AppCommand::checkForUpdates:
        updateController_.checkForUpdatesAction();
        return;
    }
}

// ---- Windows -----------------------------------------------------------------------------------

void RythmoraApp::showMainWindow() {
    mainWindow_->show();
    // The window is on screen before the open-file handler is told it is ready.
    openFileHandler_.mainWindowIsReady();
}

void RythmoraApp::activateMainWindow() {
    if (!mainWindow_) return;
    // A minimized window is restored first, as show() alone does not restore it.
    if (mainWindow_->isMinimized()) mainWindow_->showNormal();
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void RythmoraApp::showPreferences() {
    // A closed window opens again as a new one, on the General tab, whatever the last one showed;
    // one still open is only brought forward.
    if (preferencesWindow_ && !preferencesWindow_->isVisible()) delete preferencesWindow_.data();
    if (!preferencesWindow_) {
        // A separate top-level window, owned by the main window and destroyed with it.
        auto *window = new QWidget(mainWindow_.get(), Qt::Window);
        window->setObjectName(QString::fromLatin1(kPreferencesWindowName));
        window->setWindowTitle(localizedText("Preferences"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is as large as its content, no more and no less.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // With no factory, or a null result, a blank 480 by 240 widget stands in, so the
        // fixed-size window does not collapse to nothing.
        QWidget *content = makePreferencesContent_ ? makePreferencesContent_(window) : nullptr;
        if (!content) {
            content = new QWidget(window);
            content->setMinimumSize(480, 240);
        }
        layout->addWidget(content);
        preferencesWindow_ = window;
    }
    preferencesWindow_->show();
    preferencesWindow_->raise();
    preferencesWindow_->activateWindow();
}

void RythmoraApp::quit() {
    // A visible window is closed so that its close handling, the recording question included, runs
    // first; a hidden or missing window quits at once.
    if (mainWindow_ && mainWindow_->isVisible()) {
        mainWindow_->close();
    } else {
        emit quitRequested();
    }
}

void RythmoraApp::saveRunningRecording() {
    if (mainWindow_) mainWindow_->stopAndSaveRecordingNow();
}

void RythmoraApp::quitAtSessionEnd() {
    // Saved first, so the window closes without asking.
    saveRunningRecording();
    quit();
}

} // namespace rythmora
