/*
 * Turns an opened record into the plain values a recent-files row needs: copied row data, the
 * origin symbol, the tooltip text and the context-menu entries. Nothing here keeps state or
 * touches widgets; the row widget only reads these results.
 */
#include "app/recent_file_row_model.h"

#include "ui/system_colors.h"
#include "workspace/opened_record.h"

namespace rythmora {

RecentFileRowData RecentFileRowData::from(const OpenedRecord &record) {
    // The values follow the order of the struct's fields: id, name, origin, date added, creation
    // date, URL.
    return {record.id(),        record.displayName(),      record.origin(),
            record.dateAdded(), record.fileCreationDate(), record.fileURL()};
}

RecentFileSymbol recentFileSymbol(RecordOrigin origin) {
    // Only a recording gets the red circle. Imported records, like any origin not handled in the
    // switch, fall through to the document symbol.
    switch (origin) {
    case RecordOrigin::recorded:
        return {QStringLiteral("record.circle"), systemColor(SystemColor::red)};
    case RecordOrigin::imported:
        break;
    }
    return {QStringLiteral("doc.text"), secondaryForeground()};
}

QString recentFileTooltip(const QString &displayName, const QDateTime &dateAdded,
                          const std::optional<QDateTime> &fileCreationDate, const FormatLocale &locale) {
    QString text = displayName + u'\n' + localizedText("Date added: ") + shortDateTimeText(dateAdded, locale);
    // Without a creation date the tooltip has two lines, for example "Run\nDate added: …"; with
    // one, a third line is added.
    if (fileCreationDate)
        text += u'\n' + localizedText("Creation date: ") + shortDateTimeText(*fileCreationDate, locale);
    return text;
}

QString recentFileTooltip(const RecentFileRowData &record, const FormatLocale &locale) {
    return recentFileTooltip(record.displayName, record.dateAdded, record.fileCreationDate, locale);
}

std::vector<RecentFileMenuItem> recentFileMenuItems(bool hasFile) {
    std::vector<RecentFileMenuItem> items;
    if (hasFile) {
        items.push_back({RecentFileAction::showInFileManager, localizedText("Show in File Manager"),
                         QStringLiteral("folder"), false});
        // An entry with no action is a divider; it separates the file-manager entry from the list
        // entries.
        items.push_back({std::nullopt, {}, {}, false});
    }
    items.push_back({RecentFileAction::removeFromList, localizedText("Remove from List…"),
                     QStringLiteral("minus.circle"), false});
    items.push_back(
        {RecentFileAction::moveToTrash, localizedText("Move to Trash…"), QStringLiteral("trash"), true});
    return items;
}

} // namespace rythmora
