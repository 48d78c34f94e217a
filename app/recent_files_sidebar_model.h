// The recent-files list's decisions and texts, as plain functions: what a key press asks for,
// the sort menu, and the removal confirmation.
#pragma once

#include "workspace/record_sort_option.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

namespace rythmora {

// ---- Keys ----

enum class SidebarKeyCommand { ignored, removeFromList, moveToTrash, selectAll };

struct SidebarKeyPress {
    int key = 0;  // Qt::Key
    QString text; // what the key types, for the control characters some keyboards send
    Qt::KeyboardModifiers modifiers;
    bool isAutoRepeat = false;
};

// Delete, Backspace (or the characters U+007F and U+0008) ask to remove the selection from the
// list, with Alt to move its files to the Trash (whatever else is held); Ctrl, Meta or Shift
// without Alt leave them to the rest of the window, as does an empty selection. Ctrl+A selects
// every record. Only the first press of a held key counts.
SidebarKeyCommand sidebarKeyCommand(const SidebarKeyPress &press, bool hasSelection);

// ---- Sort menu ----

struct SortSettings {
    RecordSortOption option = RecordSortOption::dateAdded;
    bool ascending = false;
    friend bool operator==(const SortSettings &, const SortSettings &) = default;
};

// Localised "Name", "Date Added", "File Creation Date".
QString sortOptionTitle(RecordSortOption option);
// "A to Z" / "Z to A" for names, "Oldest First" / "Newest First" for dates.
QString ascendingOrderLabel(RecordSortOption option);
QString descendingOrderLabel(RecordSortOption option);

// Choosing the current key again turns the order round; another key starts A to Z for names and
// newest first for dates.
SortSettings sortSettingsAfterChoosing(const SortSettings &current, RecordSortOption chosen);

struct SortMenuItem {
    QString title;
    bool checked = false;
};
struct SortMenuSection {
    QString header;
    std::vector<SortMenuItem> items;
};
// "Sort by" with the three keys in order, then "Order" with the ascending and descending items;
// the current key and the current order carry the check mark.
std::vector<SortMenuSection> sortMenuSections(const SortSettings &current);

// ---- Removal ----

// The whole selection when the row belongs to it, otherwise the row alone.
QSet<QUuid> removalTargets(const QUuid &recordID, const QSet<QUuid> &selection);

// names: the display names of the records concerned, in list order (never empty).
QString removalConfirmationTitle(bool moveToTrash, qsizetype count);
QString removalConfirmationButtonTitle(bool moveToTrash);
QString removalConfirmationMessage(bool moveToTrash, const QStringList &names, int noDiskFileCount);

} // namespace rythmora
