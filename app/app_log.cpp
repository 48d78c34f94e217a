/*
 * Defines the app category, with debug messages off unless enabled.
 */
#include "app/app_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(appLog, "rythmora.app", QtInfoMsg)

} // namespace rythmora
