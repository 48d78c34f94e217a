// The application's long-lived services, wired once: the desktop notices on the session bus, the
// preferences over the user's settings file and the workspace store in the application's data
// folder, with the platform services they work through, and the window's view model over them
// with the Bluetooth radio. Nothing below creates a real one of its own; this is the one place
// that does, so tests hand the stores and the view model their own collaborators.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "platform/mail_attachment_store.h"
#include "platform/mail_composer.h"
#include "platform/recording_notifier.h"
#include "platform/scheduler.h"
#include "preferences/preferences_store.h"
#include "workspace/heart_rate_view_model.h"
#include "workspace/opened_records_store.h"
#include "workspace/workspace_storage.h"

#include <QDBusConnection>

#include <memory>

namespace rythmora {

class FileChooser;

struct ApplicationServices {
    // First, so that it outlives everything that waits on it.
    std::unique_ptr<QtScheduler> scheduler;
    std::shared_ptr<BookmarkService> bookmarks;
    std::shared_ptr<FolderAccess> folders;
    // Declared before the stores that post through it, so it outlives them.
    std::unique_ptr<RecordingNotifier> notifier;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<OpenedRecordsStore> workspaceStore;
    std::unique_ptr<OpenedRecordsStorage> workspaceStorage; // over workspaceStore
    // The report's hand-over to the mail client and the private folders of its attachments.
    std::unique_ptr<XdgEmailComposer> mailComposer;
    std::shared_ptr<const MailAttachmentStore> mailAttachments;
};

// Needs the application object. The preferences are read (and a recording folder that can no
// longer be used is reported through the notifier) before this returns, and the mail attachments
// left from earlier runs that are more than a day old are removed.
std::unique_ptr<ApplicationServices> makeApplicationServices();

// The window's view model over the services (which must outlive it), the Bluetooth radio and the
// given import panel. It restores the stored workspace before it returns.
std::unique_ptr<HeartRateViewModel>
makeHeartRateViewModel(ApplicationServices &services, FileChooser *fileChooser, QObject *parent = nullptr);

// Whether a notification service is on the bus, running or ready to be started; asked without
// waiting, the answer comes to the callback on the event loop (false without a bus).
HeartRateViewModel::NotificationProbe notificationServiceProbe(const QDBusConnection &bus);

} // namespace rythmora
