// When the workspace and the recorded files are written: once per turn at most, files before the
// workspace, nothing while restoring, and what flush() and destruction do with what is pending.
#include "workspace/workspace_saving.h"

#include <gtest/gtest.h>

#include <memory>

namespace rythmora {
namespace {

// Two fixed identifiers with distinct text forms, so the written list shows which record each file
// write was for.
const QUuid kA = QUuid::fromString(QStringLiteral("{0000000a-0000-4000-8000-000000000000}"));
const QUuid kB = QUuid::fromString(QStringLiteral("{0000000b-0000-4000-8000-000000000000}"));

// Each test gets a manual scheduler that runs queued work only on runDue(). The saving object's
// two writers append to written: a record's id for a file, and "workspace" for the workspace.
class WorkspaceSavingTest : public ::testing::Test {
  protected:
    ManualScheduler scheduler;
    QStringList written; // "workspace", or the record's identifier
    // Called after each file write is logged. Tests replace it to act from inside a write.
    std::function<void(const QUuid &)> onFile = [](const QUuid &) {};
    // Held by unique_ptr so a test can destroy the saving object while work is still pending.
    std::unique_ptr<WorkspaceSaving> saving = std::make_unique<WorkspaceSaving>(
        scheduler, WorkspaceSaving::Writers{[this](const QUuid &id) {
                                                written << id.toString();
                                                onFile(id);
                                            },
                                            [this] { written << QStringLiteral("workspace"); }});
};

// Two workspace requests and two requests for kB collapse into one write each. The files come out
// in the order of their first request, and the workspace comes last.
TEST_F(WorkspaceSavingTest, WhatATurnAsksForIsWrittenOnceOnTheNextFilesFirst) {
    saving->saveWorkspace();
    saving->rewriteRecordedFile(kB);
    saving->saveWorkspace();
    saving->rewriteRecordedFile(kA);
    saving->rewriteRecordedFile(kB);
    EXPECT_TRUE(written.isEmpty()) << "written inside the call";
    scheduler.runDue();
    EXPECT_EQ(written, (QStringList{kB.toString(), kA.toString(), QStringLiteral("workspace")}));

    written.clear();
    // The pass emptied what was pending, so a second run writes nothing until something new is
    // asked for.
    scheduler.runDue();
    EXPECT_TRUE(written.isEmpty());
    saving->rewriteRecordedFile(kA);
    scheduler.runDue();
    EXPECT_EQ(written, QStringList{kA.toString()});
}

TEST_F(WorkspaceSavingTest, NothingIsSavedWhileRestoringButFilesStillAre) {
    // While restoring, workspace saves are dropped rather than held. The later save after
    // setRestoring(false) is the only workspace write.
    saving->setRestoring(true);
    saving->saveWorkspace();
    scheduler.runDue();
    EXPECT_TRUE(written.isEmpty());
    saving->rewriteRecordedFile(kA);
    scheduler.runDue();
    EXPECT_EQ(written, QStringList{kA.toString()});

    written.clear();
    saving->setRestoring(false);
    saving->saveWorkspace();
    scheduler.runDue();
    EXPECT_EQ(written, QStringList{QStringLiteral("workspace")});
}

TEST_F(WorkspaceSavingTest, AChangeNotedWhileWritingAFileGoesWithTheSamePass) {
    // Noted alone, it waits for a pass something else asks for.
    saving->noteWorkspaceChanged();
    scheduler.runDue();
    EXPECT_TRUE(written.isEmpty());
    saving->scheduleIfDue();
    scheduler.runDue();
    EXPECT_EQ(written, QStringList{QStringLiteral("workspace")});

    written.clear();
    // Marks the workspace dirty during the file write. That same pass then writes the workspace,
    // and no further pass is left queued.
    onFile = [this](const QUuid &) { saving->noteWorkspaceChanged(); };
    saving->rewriteRecordedFile(kA);
    scheduler.runDue();
    EXPECT_EQ(written, (QStringList{kA.toString(), QStringLiteral("workspace")}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(WorkspaceSavingTest, FlushWritesNowAndDestructionDropsWhatIsPending) {
    saving->rewriteRecordedFile(kA);
    saving->saveWorkspace();
    // flush() writes at once, files first, and cancels the turn that was planned.
    saving->flush();
    EXPECT_EQ(written, (QStringList{kA.toString(), QStringLiteral("workspace")}));
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the next turn still planned";

    written.clear();
    saving->saveWorkspace();
    // Destroying the saving object removes its queued turn, so the pending workspace save is never
    // written.
    saving.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.runDue();
    EXPECT_TRUE(written.isEmpty());
}

} // namespace
} // namespace rythmora
