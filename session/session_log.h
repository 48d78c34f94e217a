// The session layer's log category, "rythmora.session", and printLine (model/log_line.h).
#pragma once

#include "model/log_line.h"

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(sessionLog)

} // namespace rythmora
