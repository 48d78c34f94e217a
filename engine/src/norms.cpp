// Placeholder until the normative table lands.
#include "steps.h"

namespace hrv {

Vec<MetricEvaluation> evaluate_norms(hrv_core_demographics, const hrv_core_normative_overrides &,
                                     const NormNames &, double, double, double, double) {
    return {};
}

MetricEvaluation make_unavailable_evaluation(const MetricEvaluation &evaluation, const char *reason) {
    MetricEvaluation e = evaluation;
    e.is_available = false;
    e.unavailability_reason = reason ? reason : "";
    return e;
}

std::pair<double, double> norm_bounds(int, hrv_core_demographics) { return {0.0, 0.0}; }

} // namespace hrv
