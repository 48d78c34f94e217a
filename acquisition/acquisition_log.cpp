#include "acquisition/acquisition_log.h"

namespace rythmora {

Q_LOGGING_CATEGORY(lcAcquisition, "rythmora.acquisition")

} // namespace rythmora
