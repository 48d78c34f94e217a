// Taking records out of the workspace, from the list alone or with their files to the Trash.
#include "workspace/heart_rate_view_model.h"

#include "model/text_format.h"
#include "platform/bookmark_service.h"
#include "platform/trash.h"

#include <QFileInfo>
#include <QPointer>

namespace rythmora {

// Only prepares the confirmation: with IDs, the concerned records are those of the sorted list
// whose ID is in the set, so they come in display order and IDs of no open record are dropped;
// without IDs, the current selection is taken. Nothing concerned, no request.
void HeartRateViewModel::requestRemoval(bool moveToTrash, const std::optional<QSet<QUuid>> &recordIDs) {
    RecordList concerned;
    if (recordIDs) {
        for (const std::shared_ptr<OpenedRecord> &record : sortedRecords())
            if (recordIDs->contains(record->id())) concerned.append(record);
    } else {
        concerned = selectedRecords();
    }
    if (concerned.isEmpty()) return;

    // A fresh request ID each time; IDs and names are appended in step, and three records of which
    // one has no file URL give noDiskFileCount 1.
    SidebarRemovalRequest request;
    request.id = QUuid::createUuid();
    request.mode = moveToTrash ? SidebarRemovalMode::moveToTrash : SidebarRemovalMode::removeFromList;
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(concerned)) {
        request.recordIDs.append(record->id());
        request.names.append(record->displayName());
        if (!record->fileURL()) ++request.noDiskFileCount;
    }
    setPendingSidebarRemoval(request);
}

void HeartRateViewModel::confirmPendingRemoval() {
    if (!pendingSidebarRemoval_) return;
    // Copied, then cleared before anything is removed, so no confirmation is left pending while
    // the list changes; duplicate IDs collapse in the set.
    const SidebarRemovalRequest request = *pendingSidebarRemoval_;
    setPendingSidebarRemoval(std::nullopt);
    const QSet<QUuid> ids(request.recordIDs.begin(), request.recordIDs.end());
    if (request.mode == SidebarRemovalMode::moveToTrash)
        moveRecordsToTrash(ids);
    else
        removeRecords(ids);
}

void HeartRateViewModel::removeRecords(const QSet<QUuid> &ids) {
    RecordList remaining;
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(openedRecords_))
        if (!ids.contains(record->id())) remaining.append(record);
    // No ID matched an open record: nothing changes and nothing is written.
    if (remaining.size() == openedRecords_.size()) return;

    // Taken while the removed records are still in the list.
    const bool displayedRemoved = selectedRecord() && ids.contains(*selectedRecordID_);
    setOpenedRecords(remaining);
    setSelectedRecordIDs(selectedRecordIDs_ - ids);
    if (selectionAnchorID_ && ids.contains(*selectionAnchorID_)) selectionAnchorID_ = std::nullopt;

    if (displayedRemoved) {
        // The last record still selected, else the last record of the list, in display order.
        const RecordList listed = sortedRecords();
        // The loop keeps overwriting, so the last selected record in display order wins: with A,
        // B, C, D listed, B and D selected, and C displayed and removed, D is shown; an empty list
        // shows nothing.
        std::optional<QUuid> next;
        for (const std::shared_ptr<OpenedRecord> &record : listed)
            if (selectedRecordIDs_.contains(record->id())) next = record->id();
        if (!next && !listed.isEmpty()) next = listed.last()->id();
        setSelectedRecordID(next);
        // The record displayed once the change is handled, which a re-read may have moved on.
        if (selectedRecordID_ && !selectedRecordIDs_.contains(*selectedRecordID_))
            setSelectedRecordIDs({*selectedRecordID_});
    } else if (selectedRecordIDs_.isEmpty() && selectedRecordID_) {
        // The displayed record stayed but every selected one went: it becomes the selection again.
        setSelectedRecordIDs({*selectedRecordID_});
    }
    saveWorkspace();
}

void HeartRateViewModel::moveRecordsToTrash(const QSet<QUuid> &ids) {
    QSet<QUuid> toRemove;
    QStringList refused;
    // Walked in display order so refused names read as the list does. A record without a file only
    // leaves the list; a local file already gone counts as trashed and loses its URL and bookmark;
    // a URL that is not local gives no path and is refused.
    for (const std::shared_ptr<OpenedRecord> &record : sortedRecords()) {
        if (!ids.contains(record->id())) continue;
        if (!record->fileURL()) {
            toRemove.insert(record->id());
            continue;
        }
        const QUrl url = *record->fileURL();
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            record->setBookmarkData(std::nullopt);
            record->setFileURL(std::nullopt);
            toRemove.insert(record->id());
            continue;
        }
        // Access is stopped only when it started; a refused record stays listed with its file.
        const bool started = bookmarks_->startAccess(url);
        const bool trashed = !path.isEmpty() && moveItemToTrash(path);
        if (started) bookmarks_->stopAccess(url);
        if (trashed) {
            record->setBookmarkData(std::nullopt);
            record->setFileURL(std::nullopt);
            toRemove.insert(record->id());
        } else {
            refused.append(record->displayName());
        }
    }
    if (!toRemove.isEmpty()) removeRecords(toRemove);
    if (!refused.isEmpty()) {
        const QString message = formatKey("The following files could not be moved to the Trash: %@",
                                          refused.join(QStringLiteral(", ")));
        // After the confirmation has run its course, so the window shows it over the new list.
        post([this, message] { reportTrashFailure(message); });
    }
}

void HeartRateViewModel::reportTrashFailure(const QString &message) { setSidebarRemovalError(message); }

} // namespace rythmora
