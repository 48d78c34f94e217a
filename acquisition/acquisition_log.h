// The console channel of the strap code; lines keep their bracketed component tags.
#pragma once

#include <QLoggingCategory>

namespace rythmora {

Q_DECLARE_LOGGING_CATEGORY(lcAcquisition)

} // namespace rythmora
