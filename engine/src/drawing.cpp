// Placeholder until band slices, artifact segments and the chart axis land.
#include "steps.h"

namespace hrv {

Vec<BandSlice> build_band_slices(const Vec<double> &, const Vec<double> &, hrv_core_band_cutoffs, double) {
    return {};
}

Vec<hrv_core_artifact_segment> build_artifact_segments(const Vec<hrv_core_beat> &) { return {}; }

std::pair<double, double> rr_axis_domain(const Vec<hrv_core_beat> &) { return {400.0, 1400.0}; }

} // namespace hrv
