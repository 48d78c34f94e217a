// The menu bar's commands: which menu holds each, in what order, its title and its shortcut.
// Linux has no application menu, so its items (preferences, updates, quit) join File and Help.
#pragma once

#include <QKeySequence>
#include <QString>

#include <vector>

namespace rythmora {

enum class AppMenu { file, view, help };

enum class AppCommand {
    open,
    exportReport,
    preferences,
    quit,
    toggleSidebar,
    showHeartRate,
    toggleInspector,
    documentation,
    checkForUpdates,
};

struct MenuCommand {
    AppCommand command;
    AppMenu menu;
    const char *objectName;
    QKeySequence shortcut; // empty for none
    bool checkable = false;
    bool separatorBefore = false; // a new group starts here
};

// In menu order; the File, View and Help menus follow each other in that order.
const std::vector<MenuCommand> &menuCommands();

// The looked-up menu title ("&File").
QString menuTitle(AppMenu menu);
// The looked-up title of a command. The sidebar and inspector commands say what they will do;
// their titles follow the window (sidebarCommandTitle, inspectorCommandTitle); this gives them as
// a new window starts: sidebar shown, inspector closed.
QString commandTitle(AppCommand command);

// A help text naming a shortcut as this desktop writes it: "Toggle Sidebar (Ctrl+Alt+S)".
QString shortcutHelpText(const char *formatKey, const QKeySequence &shortcut);

// The keys of the toolbar's help texts that name the column commands' shortcuts.
inline constexpr const char kToggleSidebarHelpKey[] = QT_TRANSLATE_NOOP("Rythmora", "Toggle Sidebar (%@)");
inline constexpr const char kToggleInspectorHelpKey[] =
    QT_TRANSLATE_NOOP("Rythmora", "Toggle Straps Inspector (%@)");

QKeySequence commandShortcut(AppCommand command);

} // namespace rythmora
