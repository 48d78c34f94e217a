#include "platform/platform_log.h"

namespace rythmora {

// Debug messages only when asked for (QT_LOGGING_RULES="rythmora.platform.debug=true").
Q_LOGGING_CATEGORY(platformLog, "rythmora.platform", QtInfoMsg)

} // namespace rythmora
