// The preferences layer's log category, "rythmora.preferences".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(preferencesLog)

} // namespace rythmora
