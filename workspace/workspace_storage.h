// Where the view model keeps its workspace between launches: the workspace file in the
// application, a stand-in that counts the writes in tests.
#pragma once

#include "workspace/opened_records_store.h"
#include "workspace/persisted_workspace.h"

namespace rythmora {

class WorkspaceStorage {
  public:
    virtual ~WorkspaceStorage() = default;

    // Never fails: an empty workspace when nothing (readable) is stored.
    virtual PersistedWorkspaceState load() = 0;
    // Never fails towards the caller; a failed write leaves the stored workspace as it was.
    virtual void save(const PersistedWorkspaceState &state) = 0;
};

// The workspace file, through the store that writes it.
class OpenedRecordsStorage final : public WorkspaceStorage {
  public:
    // The store must outlive this.
    explicit OpenedRecordsStorage(OpenedRecordsStore &store) : store_(store) {}

    PersistedWorkspaceState load() override { return store_.load(); }
    void save(const PersistedWorkspaceState &state) override { store_.save(state); }

  private:
    OpenedRecordsStore &store_;
};

} // namespace rythmora
