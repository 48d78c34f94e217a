/*
 * Decides what the sidebar does with a key press, how the sort settings change when a menu item is
 * chosen, which records a row's removal covers, and the texts shown in the sort menu and in the
 * removal confirmation. Every function is pure and takes only the values it is given, so
 * RecentFilesSidebar supplies the current view-model state on each call.
 */
#include "app/recent_files_sidebar_model.h"

#include "ui/formatting.h"

namespace rythmora {

SidebarKeyCommand sidebarKeyCommand(const SidebarKeyPress &press, bool hasSelection) {
    // Auto-repeat is checked first, so holding Delete removes only once and holding Ctrl+A selects
    // only once.
    if (press.isAutoRepeat) return SidebarKeyCommand::ignored;
    const bool isDelete = press.key == Qt::Key_Delete || press.key == Qt::Key_Backspace ||
                          press.text == QStringLiteral("\x7f") || press.text == QStringLiteral("\b");
    if (isDelete) {
        if (!hasSelection) return SidebarKeyCommand::ignored;
        // Alt is tested before the other modifiers, so Alt+Shift+Delete still gives moveToTrash.
        if (press.modifiers & Qt::AltModifier) return SidebarKeyCommand::moveToTrash;
        if (press.modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier))
            return SidebarKeyCommand::ignored;
        return SidebarKeyCommand::removeFromList;
    }
    // Ctrl+A does not need a selection, unlike the delete keys.
    if (press.key == Qt::Key_A && (press.modifiers & Qt::ControlModifier))
        return SidebarKeyCommand::selectAll;
    return SidebarKeyCommand::ignored;
}

QString sortOptionTitle(RecordSortOption option) { return localizedTitle(option); }

QString ascendingOrderLabel(RecordSortOption option) {
    return option == RecordSortOption::name ? localizedText("A to Z") : localizedText("Oldest First");
}

QString descendingOrderLabel(RecordSortOption option) {
    return option == RecordSortOption::name ? localizedText("Z to A") : localizedText("Newest First");
}

SortSettings sortSettingsAfterChoosing(const SortSettings &current, RecordSortOption chosen) {
    // Choosing the current key flips only the order: name ascending becomes name descending.
    if (chosen == current.option) return {chosen, !current.ascending};
    // A new key starts ascending only for name; each date key starts descending.
    return {chosen, chosen == RecordSortOption::name};
}

std::vector<SortMenuSection> sortMenuSections(const SortSettings &current) {
    SortMenuSection keys{localizedText("Sort by"), {}};
    for (RecordSortOption option : kAllRecordSortOptions)
        keys.items.push_back({sortOptionTitle(option), option == current.option});
    SortMenuSection order{localizedText("Order"),
                          {{ascendingOrderLabel(current.option), current.ascending},
                           {descendingOrderLabel(current.option), !current.ascending}}};
    return {keys, order};
}

QSet<QUuid> removalTargets(const QUuid &recordID, const QSet<QUuid> &selection) {
    // The whole selection is returned as it is, even when it contains other records.
    if (selection.contains(recordID)) return selection;
    return {recordID};
}

QString removalConfirmationTitle(bool moveToTrash, qsizetype count) {
    // Titles depend on count while the message depends on names.size(); the caller passes both
    // from the same request.
    if (count == 1)
        return moveToTrash ? localizedText("Move File to Trash?") : localizedText("Remove File from List?");
    return moveToTrash ? formatKey("Move %d Files to Trash?", count)
                       : formatKey("Remove %d Files from List?", count);
}

QString removalConfirmationButtonTitle(bool moveToTrash) {
    return moveToTrash ? localizedText("Move to Trash") : localizedText("Remove");
}

QString removalConfirmationMessage(bool moveToTrash, const QStringList &names, int noDiskFileCount) {
    QStringList paragraphs;
    // One name is quoted in the message; two or more give only the count, e.g. "The 3 selected
    // files…".
    if (names.size() == 1) {
        paragraphs
            << (moveToTrash
                    ? formatKey("“%@” will be moved to the Trash. You can restore it from the file manager.",
                                names.first())
                    : formatKey("“%@” will be removed from the list. The file itself will not be deleted.",
                                names.first()));
    } else {
        paragraphs << (moveToTrash
                           ? formatKey("The %d selected files will be moved to the Trash. You can restore "
                                       "them from the file manager.",
                                       names.size())
                           : formatKey("The %d selected files will be removed from the list. The files "
                                       "themselves will not be deleted.",
                                       names.size()));
    }
    // The extra paragraph is added whatever the mode and is separated by a blank line.
    if (noDiskFileCount > 0)
        paragraphs << localizedText("Files without a copy on disk will only be removed from the list.");
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace rythmora
