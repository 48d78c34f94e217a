// A preferences store over memory for tests of the layers above: the system's bookmark and folder
// services, and the notices it would post kept instead.
#pragma once

#include "platform/bookmark_service.h"
#include "platform/folder_access.h"
#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/platform/collected_notices.h"

#include <memory>

namespace rythmora::testsupport {

struct MemoryPreferences {
    CollectedNotices notices;
    PreferencesStore store{std::make_shared<MemoryKeyValueStore>(),
                           {},
                           PreferencesPlatform{std::make_shared<PathBookmarkService>(),
                                               std::make_shared<SystemFolderAccess>(), notices}};
};

} // namespace rythmora::testsupport
