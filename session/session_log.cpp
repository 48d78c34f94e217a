/*
 * Defines the session category; info and above on, debug off by default.
 */
#include "session/session_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(sessionLog, "rythmora.session", QtInfoMsg)

} // namespace rythmora
