// The ui layer's log category, "rythmora.ui".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(uiLog)

} // namespace rythmora
