// Taking records out of the workspace.
#include "workspace/heart_rate_view_model.h"

namespace rythmora {

void HeartRateViewModel::removeRecords(const QSet<QUuid> &ids) {
    RecordList remaining;
    for (const std::shared_ptr<OpenedRecord> &record : std::as_const(openedRecords_))
        if (!ids.contains(record->id())) remaining.append(record);
    if (remaining.size() == openedRecords_.size()) return;

    const bool displayedRemoved = selectedRecord() && ids.contains(*selectedRecordID_);
    setOpenedRecords(remaining);
    setSelectedRecordIDs(selectedRecordIDs_ - ids);
    if (selectionAnchorID_ && ids.contains(*selectionAnchorID_)) selectionAnchorID_ = std::nullopt;

    if (displayedRemoved) {
        // The last record still selected, else the last record of the list, in display order.
        const RecordList listed = sortedRecords();
        std::optional<QUuid> next;
        for (const std::shared_ptr<OpenedRecord> &record : listed)
            if (selectedRecordIDs_.contains(record->id())) next = record->id();
        if (!next && !listed.isEmpty()) next = listed.last()->id();
        setSelectedRecordID(next);
        // The record displayed once the change is handled, which a re-read may have moved on.
        if (selectedRecordID_ && !selectedRecordIDs_.contains(*selectedRecordID_))
            setSelectedRecordIDs({*selectedRecordID_});
    } else if (selectedRecordIDs_.isEmpty() && selectedRecordID_) {
        setSelectedRecordIDs({*selectedRecordID_});
    }
    saveWorkspace();
}

} // namespace rythmora
