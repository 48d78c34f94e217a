/*
 * Builds a sidebar removal request from the view model's records and, once it is confirmed,
 * carries it out. It either drops the records from the list or first moves their files to the
 * Trash. requestSidebarRemoval stores the request as the view model's pending removal.
 * confirmSidebarRemoval takes that request, clears it before acting and dispatches on its mode.
 * Files the Trash refuses keep their records, and their names reach the view model's error on a
 * later event-loop turn; the trash step is passed in as a function, with moveFileToTrash as the
 * default.
 */
#include "app/sidebar_removal.h"

#include "ui/formatting.h"
#include "workspace/opened_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace rythmora {

// Succeeds only when the data folder exists or can be made, Qt reports the move, and the reported
// destination is an absolute path; a relative one counts as refused.
bool moveFileToTrash(const QString &path) {
    // Without ~/.local/share Qt "succeeds" by moving the file into the working folder.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) return false;
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed)) return false;
    return QFileInfo(trashed).isAbsolute();
}

void requestSidebarRemoval(HeartRateViewModel &viewModel, bool moveToTrash,
                           const std::optional<QSet<QUuid>> &recordIDs) {
    // An explicitly given empty set is used as it is and yields no request; only an absent set
    // falls back to the selection.
    const QSet<QUuid> wanted = recordIDs ? *recordIDs : viewModel.selectedRecordIDs();
    HeartRateViewModel::SidebarRemovalRequest request;
    request.id = QUuid::createUuid();
    request.mode = moveToTrash ? HeartRateViewModel::SidebarRemovalMode::moveToTrash
                               : HeartRateViewModel::SidebarRemovalMode::removeFromList;
    // Walking sortedRecords rather than the set keeps IDs and names in display order and skips
    // wanted IDs that match no record.
    for (const std::shared_ptr<OpenedRecord> &record : viewModel.sortedRecords()) {
        if (!wanted.contains(record->id())) continue;
        request.recordIDs << record->id();
        request.names << record->displayName();
        // Counts records with no file on disk: for example, three wanted records of which one has
        // no file URL give a count of 1.
        if (!record->fileURL()) ++request.noDiskFileCount;
    }
    if (request.recordIDs.isEmpty()) return;
    viewModel.setPendingSidebarRemoval(request);
}

namespace {

// Records without a file leave the list directly; the others leave only once their file is trashed
// or found missing, and they keep their record when the trash call fails.
void moveRecordsToTrash(HeartRateViewModel &viewModel, const QSet<QUuid> &ids,
                        const TrashFileFunction &trash) {
    QSet<QUuid> toRemove;
    QStringList refused;
    for (const std::shared_ptr<OpenedRecord> &record : viewModel.sortedRecords()) {
        if (!ids.contains(record->id())) continue;
        if (!record->fileURL()) {
            toRemove.insert(record->id());
            continue;
        }
        const QString path = record->fileURL()->toLocalFile();
        // A file gone meanwhile is no failure: its record just leaves the list.
        if (QFileInfo::exists(path) && !trash(path)) {
            refused << record->displayName();
            continue;
        }
        // The record's bookmark and URL are cleared before it leaves the list, so it no longer
        // points at the trashed path.
        record->setBookmarkData(std::nullopt);
        record->setFileURL(std::nullopt);
        toRemove.insert(record->id());
    }
    // One removeRecords call covers the whole batch, and it is made only when at least one record
    // qualifies.
    if (!toRemove.isEmpty()) viewModel.removeRecords(toRemove);
    if (refused.isEmpty()) return;
    const QString message = formatKey("The following files could not be moved to the Trash: %@",
                                      refused.join(QStringLiteral(", ")));
    // The error is set on a later event-loop turn; the QPointer skips it if the view model has
    // been destroyed by then.
    QPointer<HeartRateViewModel> weak(&viewModel);
    QTimer::singleShot(0, &viewModel, [weak, message] {
        if (weak) weak->setSidebarRemovalError(message);
    });
}

} // namespace

void confirmSidebarRemoval(HeartRateViewModel &viewModel, const TrashFileFunction &trash) {
    const std::optional<HeartRateViewModel::SidebarRemovalRequest> pending =
        viewModel.pendingSidebarRemoval();
    if (!pending) return;
    // The pending request is cleared before any work, so a second confirmation, even one reached
    // during the work, finds nothing to do.
    viewModel.setPendingSidebarRemoval(std::nullopt);
    // Any duplicate IDs in the ordered list collapse into one entry of the set.
    const QSet<QUuid> ids(pending->recordIDs.begin(), pending->recordIDs.end());
    if (pending->mode == HeartRateViewModel::SidebarRemovalMode::moveToTrash)
        moveRecordsToTrash(viewModel, ids, trash);
    else
        viewModel.removeRecords(ids);
}

} // namespace rythmora
