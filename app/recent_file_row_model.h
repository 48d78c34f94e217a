// What a row of the recent-files list shows and offers, as plain functions.
#pragma once

#include "ui/formatting.h"
#include "workspace/record_origin.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace rythmora {

class OpenedRecord;

// The fields of an opened record a row shows, copied so that a row never outlives what it reads.
struct RecentFileRowData {
    QUuid id;
    QString displayName;
    RecordOrigin origin = RecordOrigin::imported;
    QDateTime dateAdded;
    std::optional<QDateTime> fileCreationDate;
    std::optional<QUrl> fileURL;

    static RecentFileRowData from(const OpenedRecord &record);
    friend bool operator==(const RecentFileRowData &, const RecentFileRowData &) = default;
};

struct RecentFileSymbol {
    QString name;
    QColor color;
};

// A recording: "record.circle" in red; an imported file: "doc.text" in the secondary colour.
RecentFileSymbol recentFileSymbol(RecordOrigin origin);

// The name, then "Date added: " and the date, then (only with a creation date) "Creation date: "
// and that date, one per line; dates in the short date and short time styles of the locale.
QString recentFileTooltip(const QString &displayName, const QDateTime &dateAdded,
                          const std::optional<QDateTime> &fileCreationDate,
                          const FormatLocale &locale = FormatLocale::current());
QString recentFileTooltip(const RecentFileRowData &record,
                          const FormatLocale &locale = FormatLocale::current());

enum class RecentFileAction { showInFileManager, removeFromList, moveToTrash };

// One entry of a row's context menu; an entry without an action is a divider.
struct RecentFileMenuItem {
    std::optional<RecentFileAction> action;
    QString title;
    QString symbol;
    bool destructive = false;
};

// "Show in File Manager" and a divider only for a record with a file, then "Remove from List…"
// and "Move to Trash…".
std::vector<RecentFileMenuItem> recentFileMenuItems(bool hasFile);

} // namespace rythmora
