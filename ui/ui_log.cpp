/*
 * Defines the "rythmora.ui" log category, with messages below info level off by default.
 */
#include "ui/ui_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(uiLog, "rythmora.ui", QtInfoMsg)

} // namespace rythmora
