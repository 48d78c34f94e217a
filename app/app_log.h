// The app layer's log category, "rythmora.app".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(appLog)

} // namespace rythmora
