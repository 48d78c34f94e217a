// Placeholder until the time-domain metrics land.
#include "steps.h"

namespace hrv {

Vec<double> detrended_rr_with_mean(const double *rr, std::size_t n) { return Vec<double>(rr, rr + n); }

hrv_core_time_domain compute_time_domain(const double *, std::size_t n, DetrendOptions, const Vec<double> *) {
    hrv_core_time_domain t{};
    t.total_beats = static_cast<int64_t>(n);
    return t;
}

} // namespace hrv
