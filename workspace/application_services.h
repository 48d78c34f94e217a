// The application's long-lived services, wired once: the desktop notices on the session bus, the
// preferences over the user's settings file and the workspace store in the application's data
// folder, with the platform services they work through. Nothing below creates a real one of its
// own; this is the one place that does, so tests hand the stores their own collaborators.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/recording_notifier.h"
#include "preferences/preferences_store.h"
#include "workspace/opened_records_store.h"

#include <memory>

namespace rythmora {

struct ApplicationServices {
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<FolderAccess> folders;
    // Declared before the stores that post through it, so it outlives them.
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OpenedRecordsStore> workspaceStore;
};

// Needs the application object. The preferences are read (and a recording folder that can no
// longer be used is reported through the notifier) before this returns.
std::unique_ptr<ApplicationServices> makeApplicationServices();

} // namespace rythmora
