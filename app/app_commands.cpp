/*
 * Holds the menu table as a function-local static vector, built on first use, and maps menus and
 * commands to their translated titles. The entries' order is the menu order, and commandShortcut
 * searches the same table, so a shortcut changed there changes both the menu item and any help
 * text built with shortcutHelpText.
 */
#include "app/app_commands.h"

#include "app/root_view_model.h"
#include "ui/formatting.h"

namespace rythmora {

const std::vector<MenuCommand> &menuCommands() {
    // The two trailing booleans are checkable, then separatorBefore. Only Show heart rate is
    // checkable, and Preferences, Quit, Show heart rate, Toggle Inspector and Check for Updates
    // each start a new group.
    static const std::vector<MenuCommand> commands{
        {AppCommand::open, AppMenu::file, "openCommand", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {AppCommand::exportReport, AppMenu::file, "exportReportCommand",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        // Set explicitly: Qt's standard Preferences sequence is empty on most Linux desktops.
        {AppCommand::preferences, AppMenu::file, "preferencesCommand", QKeySequence(Qt::CTRL | Qt::Key_Comma),
         false, true},
        {AppCommand::quit, AppMenu::file, "quitCommand", QKeySequence(Qt::CTRL | Qt::Key_Q), false, true},
        {AppCommand::toggleSidebar, AppMenu::view, "toggleSidebarCommand",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)},
        {AppCommand::showHeartRate, AppMenu::view, "showHeartRateCommand", QKeySequence(Qt::CTRL | Qt::Key_G),
         true, true},
        {AppCommand::toggleInspector, AppMenu::view, "toggleInspectorCommand",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), false, true},
        {AppCommand::documentation, AppMenu::help, "documentationCommand", QKeySequence()},
        {AppCommand::checkForUpdates, AppMenu::help, "checkForUpdatesCommand", QKeySequence(), false, true},
    };
    return commands;
}

QString menuTitle(AppMenu menu) {
    switch (menu) {
    case AppMenu::file:
        return localizedText("&File");
    case AppMenu::view:
        return localizedText("&View");
    case AppMenu::help:
        return localizedText("&Help");
    }
    // Reached only for a value outside the enum, such as a cast integer, which gets an empty
    // title.
    return QString();
}

QString commandTitle(AppCommand command) {
    switch (command) {
    case AppCommand::open:
        return localizedText("Open…");
    case AppCommand::exportReport:
        return localizedText("Export Report…");
    case AppCommand::preferences:
        return localizedText("Preferences…");
    case AppCommand::quit:
        return localizedText("Quit");
    case AppCommand::toggleSidebar:
        // Asks the shared title function for the state a new window starts in: all columns shown,
        // the detail column, and nothing for the optional last argument.
        return sidebarCommandTitle(ColumnVisibility::all, SplitColumn::detail, std::nullopt);
    case AppCommand::showHeartRate:
        return localizedText("Show heart rate");
    case AppCommand::toggleInspector:
        return inspectorCommandTitle(false);
    case AppCommand::documentation:
        return localizedText("Documentation");
    case AppCommand::checkForUpdates:
        return localizedText("Check for Updates…");
    }
    return QString();
}

QKeySequence commandShortcut(AppCommand command) {
    // Linear search of the table. A command without an entry and one whose entry has an empty
    // sequence both give an empty QKeySequence.
    for (const MenuCommand &entry : menuCommands()) {
        if (entry.command == command) return entry.shortcut;
    }
    return QKeySequence();
}

QString shortcutHelpText(const char *formatKey, const QKeySequence &shortcut) {
    // Qualified because the parameter named formatKey hides the function. NativeText writes the
    // sequence as this platform shows it, for example Ctrl+Alt+S for the sidebar shortcut.
    return rythmora::formatKey(formatKey, shortcut.toString(QKeySequence::NativeText));
}

} // namespace rythmora
