/*
 * Defines the workspace log category, with debug messages off by default.
 */
#include "workspace/workspace_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(workspaceLog, "rythmora.workspace", QtInfoMsg)

} // namespace rythmora
