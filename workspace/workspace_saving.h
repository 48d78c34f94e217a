// When the workspace file and the recorded files are written: each at most once per turn of the
// event loop, with what it holds at the end of that turn, and once more by flush() for whatever
// is still pending. What is written, and how, is the writers'.
//
// GUI thread only; the scheduler must outlive this.
#pragma once

#include "platform/scheduler.h"

#include <QList>
#include <QUuid>

#include <functional>

namespace rythmora {

class WorkspaceSaving {
  public:
    struct Writers {
        std::function<void(const QUuid &recordID)> writeRecordedFile;
        std::function<void()> writeWorkspace;
    };

    WorkspaceSaving(Scheduler &scheduler, Writers writers);
    // Drops what is pending: the owner flushes first when it must be kept.
    ~WorkspaceSaving();
    WorkspaceSaving(const WorkspaceSaving &) = delete;
    WorkspaceSaving &operator=(const WorkspaceSaving &) = delete;

    // While restoring, the workspace is not saved: it holds nothing new yet.
    void setRestoring(bool restoring) { isRestoring_ = restoring; }
    bool isRestoring() const { return isRestoring_; }

    // Writes the workspace on the next turn (nothing while restoring).
    void saveWorkspace();
    // Writes the record's file on the next turn; several records in the order they were asked.
    void rewriteRecordedFile(const QUuid &recordID);
    // The workspace goes with the next write, which this does not ask for: for a change learnt
    // while writing a file, before the workspace is written in the same pass.
    void noteWorkspaceChanged() { isWorkspaceDue_ = true; }
    // Asks for the next turn when anything waits.
    void scheduleIfDue();
    // Writes now what waits for the next turn: the files first, then the workspace, so that what
    // writing them learnt is stored too.
    void flush();

  private:
    void schedule();

    Scheduler &scheduler_;
    Writers writers_;
    bool isRestoring_ = false;
    bool isWorkspaceDue_ = false;
    QList<QUuid> recordedFilesDue_;
    Scheduler::Token token_ = 0;
};

} // namespace rythmora
