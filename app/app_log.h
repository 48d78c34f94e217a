// The app layer's log category, "rythmora.app", and printLine (model/log_line.h).
#pragma once

#include "model/log_line.h"

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(appLog)

} // namespace rythmora
