// Records and their files: the re-read of a record's file and the record whose file is gone.
#include "workspace/heart_rate_view_model.h"

#include <QCoreApplication>

namespace rythmora {

void HeartRateViewModel::reloadRecord(std::shared_ptr<OpenedRecord> record) {
    if (!record) return;
    recordsReloadedThisLaunch_.insert(record->id());
}

void HeartRateViewModel::reportMissingFile(std::shared_ptr<OpenedRecord> record) {
    if (!record) return;
    setRecordingAlert(
        RecordingAlertInfo(QCoreApplication::translate("HeartRateViewModel", "File Not Found"),
                           QCoreApplication::translate(
                               "HeartRateViewModel",
                               "The file %1 could not be found or read. It has been removed from the list.")
                               .arg(record->displayName())));
    removeRecords({record->id()});
}

} // namespace rythmora
