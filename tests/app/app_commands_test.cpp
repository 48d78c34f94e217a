/*
 * Pins the menu command table returned by menuCommands. One test checks its exact order, menus,
 * titles and portable shortcuts. Others check that object names and non-empty shortcuts are never
 * repeated, that only showHeartRate is checkable, and that each menu's commands sit together in
 * File, View, Help order. The last checks that shortcutHelpText follows a label with the key
 * sequence in parentheses.
 */
#include "app/app_commands.h"
#include "tests/views/qt_printers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace rythmora {
namespace {

// One expected row; the shortcut is an empty string for commands without a key sequence.
struct CommandCase {
    AppCommand command;
    AppMenu menu;
    const char *title;
    const char *shortcut; // as written portably
};

// Rows are compared by index, so the table's order is part of what is tested; titles come from
// commandTitle rather than the entry.
TEST(MenuCommands, MenusOrderTitlesAndShortcuts) {
    const std::vector<CommandCase> expected{
        {AppCommand::open, AppMenu::file, "Open…", "Ctrl+O"},
        {AppCommand::exportReport, AppMenu::file, "Export Report…", "Ctrl+Shift+E"},
        {AppCommand::preferences, AppMenu::file, "Preferences…", "Ctrl+,"},
        {AppCommand::quit, AppMenu::file, "Quit", "Ctrl+Q"},
        {AppCommand::toggleSidebar, AppMenu::view, "Hide Sidebar", "Ctrl+Alt+S"},
        {AppCommand::showHeartRate, AppMenu::view, "Show heart rate", "Ctrl+G"},
        {AppCommand::toggleInspector, AppMenu::view, "Show Inspector", "Ctrl+Alt+I"},
        {AppCommand::documentation, AppMenu::help, "Documentation", ""},
        {AppCommand::checkForUpdates, AppMenu::help, "Check for Updates…", ""},
    };
    const auto &commands = menuCommands();
    ASSERT_EQ(commands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(commands[i].command, expected[i].command);
        EXPECT_EQ(commands[i].menu, expected[i].menu);
        EXPECT_EQ(commandTitle(commands[i].command), QString::fromUtf8(expected[i].title));
        // PortableText gives one fixed spelling, so the comparison does not depend on the
        // platform's native key names.
        EXPECT_EQ(commands[i].shortcut.toString(QKeySequence::PortableText),
                  QString::fromUtf8(expected[i].shortcut));
    }
}

TEST(MenuCommands, NoTwoCommandsShareAShortcutOrAName) {
    QSet<QString> shortcuts;
    QSet<QString> names;
    for (const MenuCommand &command : menuCommands()) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(command.objectName))) << command.objectName;
        names.insert(QString::fromLatin1(command.objectName));
        // Commands with no shortcut are skipped, so several keyless commands do not count as
        // duplicates; names are still checked for every command.
        if (command.shortcut.isEmpty()) continue;
        const QString keys = command.shortcut.toString(QKeySequence::PortableText);
        EXPECT_FALSE(shortcuts.contains(keys)) << keys.toStdString();
        shortcuts.insert(keys);
    }
}

TEST(MenuCommands, OnlyShowHeartRateIsAToggle) {
    for (const MenuCommand &command : menuCommands())
        EXPECT_EQ(command.checkable, command.command == AppCommand::showHeartRate) << command.objectName;
}

TEST(MenuCommands, MenusFollowEachOtherWithoutInterleaving) {
    std::vector<AppMenu> order;
    for (const MenuCommand &command : menuCommands()) {
        // Only runs of the same menu are collapsed, so a menu that reappeared after another would
        // add a fourth entry and fail.
        if (order.empty() || order.back() != command.menu) order.push_back(command.menu);
    }
    EXPECT_EQ(order, (std::vector<AppMenu>{AppMenu::file, AppMenu::view, AppMenu::help}));
    // The & before the first letter of each menu title marks its keyboard mnemonic.
    EXPECT_EQ(menuTitle(AppMenu::file), QStringLiteral("&File"));
    EXPECT_EQ(menuTitle(AppMenu::view), QStringLiteral("&View"));
    EXPECT_EQ(menuTitle(AppMenu::help), QStringLiteral("&Help"));
}

// The help text is the label for the key followed by the shortcut in parentheses.
TEST(ShortcutHelp, NamesTheSequenceAsThisDesktopWritesIt) {
    EXPECT_EQ(shortcutHelpText(kToggleSidebarHelpKey, commandShortcut(AppCommand::toggleSidebar)),
              QStringLiteral("Toggle Sidebar (Ctrl+Alt+S)"));
    EXPECT_EQ(shortcutHelpText(kToggleInspectorHelpKey, commandShortcut(AppCommand::toggleInspector)),
              QStringLiteral("Toggle Straps Inspector (Ctrl+Alt+I)"));
    EXPECT_TRUE(commandShortcut(AppCommand::documentation).isEmpty());
}

} // namespace
} // namespace rythmora
