#include "workspace/application_services.h"

#include "preferences/key_value_store.h"

#include <QDBusConnection>

namespace rythmora {

std::unique_ptr<ApplicationServices> makeApplicationServices() {
    auto services = std::make_unique<ApplicationServices>();
    services->bookmarks = std::make_shared<PathBookmarkService>();
    services->folders = std::make_shared<SystemFolderAccess>();
    services->notifier = std::make_unique<RecordingNotifier>(QDBusConnection::sessionBus());
    services->preferences = std::make_unique<PreferencesStore>(
        std::make_shared<SettingsKeyValueStore>(), PreferencesStore::FallbackCallback{},
        PreferencesPlatform{services->bookmarks, services->folders, *services->notifier});
    PreferencesStore::setApplication(services->preferences.get());
    services->workspaceStore =
        std::make_unique<OpenedRecordsStore>(OpenedRecordsStore::defaultStorageURL(), *services->notifier);
    return services;
}

} // namespace rythmora
