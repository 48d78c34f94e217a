// The workspace layer's log category, "rythmora.workspace".
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(workspaceLog)

} // namespace rythmora
