// Normative reference table and the evaluation of a measured value against it.
#include "norms.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {

// The normal bounds stand for the 25th and 75th percentiles of a normal distribution.
constexpr double kQuartileZ = 0.67449;
constexpr double kInterquartileSds = 1.34898;

constexpr NormEntry entry(double mean, double sd, double lower, double upper) {
    return NormEntry{mean, sd, true, mean, lower, upper};
}

// Heart rate is kept as R-R (ms) and is the same for every bracket.
constexpr NormEntry kHrMale = entry(935, 126.021142, 860, 1030);
constexpr NormEntry kHrFemale = entry(885, 114.901629, 810, 965);

// [bracket][0 male, 1 female][metric]
constexpr NormEntry kTable[kNormBracketCount][2][kNormMetricCount] = {
    {// 18-24
     {kHrMale, entry(48.1, 26.093789, 34.4, 69.6), entry(56.5, 18.16187, 43.8, 68.3),
      entry(468.717387, 527.155881, 232.758166, 943.880907)},
     {kHrFemale, entry(42.7, 17.42057, 35.1, 58.6), entry(46.3, 11.712553, 40.8, 56.6),
      entry(468.717387, 527.155881, 232.758166, 943.880907)}},
    {// 25-34
     {kHrMale, entry(44.4, 20.348708, 32.15, 59.6), entry(52.75, 15.270797, 41.75, 62.35),
      entry(440.539451, 494.495018, 221.849672, 888.913562)},
     {kHrFemale, entry(39.6, 16.901659, 31.55, 54.35), entry(44.35, 12.898635, 37.65, 55.05),
      entry(440.539451, 494.495018, 221.849672, 888.913562)}},
    {// 35-44
     {kHrMale, entry(37.05, 14.566561, 27.2, 46.85), entry(45.25, 12.342659, 36.35, 53),
      entry(343.779341, 382.622512, 183.094058, 699.244174)},
     {kHrFemale, entry(33.25, 13.15809, 25.45, 43.2), entry(38.05, 11.416033, 31.65, 47.05),
      entry(343.779341, 382.622512, 183.094058, 699.244174)}},
    {// 45-54
     {kHrMale, entry(31.1, 11.823748, 23.65, 39.6), entry(37.55, 11.749618, 29.8, 45.65),
      entry(257.237556, 277.861643, 117.919242, 492.749041)},
     {kHrFemale, entry(27.9, 9.525716, 21.85, 34.7), entry(31.6, 8.487895, 26.9, 38.35),
      entry(257.237556, 277.861643, 117.919242, 492.749041)}},
    {// 55-64
     {kHrMale, entry(24.92, 9.325565, 19.08, 31.66), entry(32, 11.757031, 24.56, 40.42),
      entry(167.33537, 197.025539, 81.450869, 347.23438)},
     {kHrFemale, entry(23.12, 9.325565, 17.88, 30.46), entry(28.82, 9.681389, 23, 36.06),
      entry(167.33537, 197.025539, 81.450869, 347.23438)}},
    {// 65-74
     {kHrMale, entry(19.1, 9.636911, 13.5, 26.5), entry(29.6, 12.602114, 21.5, 38.5),
      entry(115.584285, 138.841551, 57.397457, 244.691932)},
     {kHrFemale, entry(19.1, 9.636911, 13.5, 26.5), entry(27.8, 11.860813, 20, 36),
      entry(115.584285, 138.841551, 57.397457, 244.691932)}},
    {// 75+
     {kHrMale, entry(19.1, 9.636911, 13.5, 26.5), entry(29.6, 12.602114, 21.5, 38.5),
      entry(115.584285, 138.841551, 57.397457, 244.691932)},
     {kHrFemale, entry(19.1, 9.636911, 13.5, 26.5), entry(27.8, 11.860813, 20, 36),
      entry(115.584285, 138.841551, 57.397457, 244.691932)}},
};

int bracket_of(const hrv_core_demographics &d) {
    return (d.age_bracket >= 0 && d.age_bracket < kNormBracketCount) ? d.age_bracket : 2;
}

bool is_female(const hrv_core_demographics &d) { return d.is_female == 1; }

// A usable override pair becomes a non-explicit entry whose bounds come back as lo and hi.
bool override_entry(double lo, double hi, NormEntry &out) {
    if (!(std::isfinite(lo) && lo >= 0 && std::isfinite(hi) && hi > lo)) return false;
    out = NormEntry{(lo + hi) * 0.5, (hi - lo) / kInterquartileSds, false, 0, 0, 0};
    return true;
}

} // namespace

const NormEntry &stored_norm_entry(int bracket, bool female, int metric) {
    static const NormEntry none{};
    if (bracket < 0 || bracket >= kNormBracketCount || metric < 0 || metric >= kNormMetricCount) return none;
    return kTable[bracket][female ? 1 : 0][metric];
}

NormEntry lookup_norm_entry(int metric, hrv_core_demographics demographics) {
    if (metric < 0 || metric >= kNormMetricCount) return NormEntry{};
    const NormEntry &stored = kTable[bracket_of(demographics)][is_female(demographics) ? 1 : 0][metric];
    if (metric != kNormMeanHr) return stored;
    // A long R-R is a slow heart: the R-R upper bound becomes the heart-rate lower bound.
    NormEntry bpm;
    bpm.mean = 60000 / stored.reference;
    bpm.sd = (60000 / stored.lower - 60000 / stored.upper) / kInterquartileSds;
    bpm.is_explicit = true;
    bpm.reference = 60000 / stored.reference;
    bpm.lower = 60000 / stored.upper;
    bpm.upper = 60000 / stored.lower;
    return bpm;
}

std::pair<double, double> normal_bounds(const NormEntry &e) {
    if (e.is_explicit) return {std::max(e.lower, 0.0), e.upper};
    return {std::max(e.mean - kQuartileZ * e.sd, 0.0), e.mean + kQuartileZ * e.sd};
}

std::pair<double, double> norm_bounds(int metric, hrv_core_demographics demographics) {
    return normal_bounds(lookup_norm_entry(metric, demographics));
}

MetricEvaluation make_metric_evaluation(const char *name, const char *identifier, const char *unit,
                                        const NormEntry &entry, double x) {
    MetricEvaluation e;
    e.name = name ? name : "";
    e.identifier = identifier;
    e.unit = unit;
    e.measured_value = x;
    const auto [lower, upper] = normal_bounds(entry);
    e.lower_normal_bound = lower;
    e.upper_normal_bound = upper;
    e.expected_mean = (lower + upper) * 0.5;
    e.expected_sd = (upper - lower) / kInterquartileSds;
    e.z_score = (std::isfinite(x) && e.expected_sd > 1e-6) ? (x - e.expected_mean) / e.expected_sd : 0;
    // A value on a bound is normal; a NaN fails both tests and reads as normal too.
    e.status = x < lower   ? HRV_CORE_STATUS_BELOW_NORMAL
               : x > upper ? HRV_CORE_STATUS_ABOVE_NORMAL
                           : HRV_CORE_STATUS_NORMAL;
    e.gauge_position = std::clamp(e.z_score / 6 + 0.5, 0.0, 1.0);
    e.is_available = true;
    return e;
}

Vec<MetricEvaluation> evaluate_norms(hrv_core_demographics demographics,
                                     const hrv_core_normative_overrides &overrides, const NormNames &names,
                                     double mean_hr_bpm, double rmssd_ms, double sdnn_ms, double hf_power) {
    struct Row {
        const char *name;
        const char *identifier;
        const char *unit;
        double measured;
        double override_lower, override_upper;
    };
    const Row rows[kNormMetricCount] = {
        {names.mean_hr, "meanHR", "bpm", mean_hr_bpm, overrides.mean_hr_lower, overrides.mean_hr_upper},
        {names.rmssd, "rmssd", "ms", rmssd_ms, overrides.rmssd_lower, overrides.rmssd_upper},
        {names.sdnn, "sdnn", "ms", sdnn_ms, overrides.sdnn_lower, overrides.sdnn_upper},
        {names.hf_power, "hfPower", "ms\xC2\xB2", hf_power, overrides.hf_power_lower,
         overrides.hf_power_upper},
    };
    Vec<MetricEvaluation> out;
    out.reserve(kNormMetricCount);
    for (int metric = 0; metric < kNormMetricCount; ++metric) {
        const Row &row = rows[metric];
        NormEntry chosen;
        // Each pair stands alone: a bad one falls back to the table for its own metric only.
        if (overrides.has_overrides == 0 || !override_entry(row.override_lower, row.override_upper, chosen))
            chosen = lookup_norm_entry(metric, demographics);
        out.push_back(make_metric_evaluation(row.name, row.identifier, row.unit, chosen, row.measured));
    }
    return out;
}

MetricEvaluation make_unavailable_evaluation(const MetricEvaluation &evaluation, const char *reason) {
    MetricEvaluation e = evaluation;
    e.is_available = false;
    e.unavailability_reason = reason ? reason : "";
    return e;
}

} // namespace hrv
