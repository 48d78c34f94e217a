/*
 * Defines the acquisition logging category, which shows info messages and above.
 */
#include "acquisition/acquisition_log.h"

namespace rythmora {

// Debug lines stay off unless the logging rules enable them.
Q_LOGGING_CATEGORY(acquisitionLog, "rythmora.acquisition", QtInfoMsg)

} // namespace rythmora
