// The session layer's log category, "rythmora.session".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(sessionLog)

} // namespace rythmora
