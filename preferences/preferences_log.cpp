#include "preferences/preferences_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(preferencesLog, "rythmora.preferences", QtInfoMsg)

} // namespace rythmora
