// Placeholder until artifact detection lands: every beat is normal and unchanged.
#include "steps.h"

namespace hrv {

CorrectionResult correct_artifacts(const double *rr, std::size_t n, int32_t level) {
    CorrectionResult out;
    out.level = level;
    out.raw_rr.assign(rr, rr + n);
    out.corrected_rr.assign(rr, rr + n);
    out.beats.resize(n);
    double clock = 0;
    for (std::size_t i = 0; i < n; ++i) {
        clock += rr[i] / 1000.0;
        out.beats[i] = hrv_core_beat{static_cast<int64_t>(i), clock, rr[i], rr[i], HRV_CORE_BEAT_NORMAL};
    }
    out.total_beats = static_cast<int64_t>(n);
    return out;
}

} // namespace hrv
