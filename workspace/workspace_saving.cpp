/*
 * Coalesces save requests: each request marks its work as due and asks the scheduler for one
 * zero-delay callback. While token_ holds that callback, further requests join it instead of
 * scheduling again.
 */
#include "workspace/workspace_saving.h"

#include <utility>

namespace rythmora {

WorkspaceSaving::WorkspaceSaving(Scheduler &scheduler, Writers writers)
    : scheduler_(scheduler), writers_(std::move(writers)) {}

WorkspaceSaving::~WorkspaceSaving() {
    if (token_) scheduler_.cancel(token_);
}

void WorkspaceSaving::saveWorkspace() {
    if (isRestoring_) return;
    isWorkspaceDue_ = true;
    schedule();
}

void WorkspaceSaving::rewriteRecordedFile(const QUuid &recordID) {
    if (!recordedFilesDue_.contains(recordID)) recordedFilesDue_.append(recordID);
    schedule();
}

void WorkspaceSaving::scheduleIfDue() {
    if (isWorkspaceDue_ || !recordedFilesDue_.isEmpty()) schedule();
}

void WorkspaceSaving::schedule() {
    if (token_) return;
    token_ = scheduler_.schedule(std::chrono::milliseconds(0), [this] {
        // Cleared before flush() so that flush() does not cancel the running callback, and writers
        // asking again get a new turn.
        token_ = 0;
        flush();
    });
}

void WorkspaceSaving::flush() {
    if (token_) scheduler_.cancel(std::exchange(token_, 0));
    // Taken out before writing, so ids requested during these writes wait for the next turn.
    const QList<QUuid> due = std::exchange(recordedFilesDue_, {});
    for (const QUuid &id : due)
        writers_.writeRecordedFile(id);
    if (std::exchange(isWorkspaceDue_, false)) writers_.writeWorkspace();
}

} // namespace rythmora
