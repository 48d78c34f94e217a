// The platform layer's log category, "rythmora.platform".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(platformLog)

} // namespace rythmora
