// Placeholder until signal diagnostics land: counts and the longest interval only.
#include "steps.h"

namespace hrv {

hrv_core_signal_diagnostics signal_diagnostics(const double *rr, std::size_t n) {
    hrv_core_signal_diagnostics d{};
    d.total_beats = static_cast<int64_t>(n);
    for (std::size_t i = 0; i < n; ++i)
        if (rr[i] > d.max_interval_ms) d.max_interval_ms = rr[i];
    return d;
}

} // namespace hrv
