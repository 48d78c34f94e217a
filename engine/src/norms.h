// The built-in reference table behind the normative evaluations.
#pragma once

#include "steps.h"

namespace hrv {

enum NormMetric : int { kNormMeanHr = 0, kNormRmssd = 1, kNormSdnn = 2, kNormHfPower = 3 };
constexpr int kNormBracketCount = 7;
constexpr int kNormMetricCount = 4;

struct NormEntry {
    double mean = 0;
    double sd = 0;
    bool is_explicit = false; // true: lower and upper are the bounds; false: mean ∓ 0.67449 · SD
    double reference = 0;
    double lower = 0;
    double upper = 0;
};

// The table as stored (heart rate as R-R in ms). Bracket 0 … 6, metric 0 … 3.
const NormEntry &stored_norm_entry(int bracket, bool female, int metric);

// The entry in the metric's unit (heart rate in bpm); zeros, not explicit, for an unknown metric.
NormEntry lookup_norm_entry(int metric, hrv_core_demographics demographics);

std::pair<double, double> normal_bounds(const NormEntry &entry);

MetricEvaluation make_metric_evaluation(const char *name, const char *identifier, const char *unit,
                                        const NormEntry &entry, double measured);

} // namespace hrv
