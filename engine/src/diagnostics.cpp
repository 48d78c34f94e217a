// Signal diagnostics of the raw recording, independent of the level the user chose: artifacts
// at the medium sensitivity, dropouts, the longest interval and a suggested level.
#include "artifacts.h"
#include "steps.h"

namespace hrv {

namespace {
constexpr std::size_t kMinimumBeats = 5;
constexpr double kDropoutMs = 2500;
constexpr double kStrongPercentage = 4;
constexpr double kMediumPercentage = 1.5;
constexpr int64_t kMediumEctopicCount = 3;
} // namespace

namespace {

// Too short to judge: only the count and the largest value, NaN ignored (0 when there is none).
hrv_core_signal_diagnostics short_series_diagnostics(const double *rr, std::size_t n) {
    hrv_core_signal_diagnostics d{};
    d.total_beats = static_cast<int64_t>(n);
    bool found = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (rr[i] != rr[i]) continue;
        if (!found || rr[i] > d.max_interval_ms) d.max_interval_ms = rr[i];
        found = true;
    }
    return d;
}

} // namespace

hrv_core_signal_diagnostics signal_diagnostics_from_classes(const double *rr, std::size_t n,
                                                            const int32_t *classes) {
    hrv_core_signal_diagnostics d{};
    d.total_beats = static_cast<int64_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t c = classes[i];
        switch (c) {
        case HRV_CORE_BEAT_ECTOPIC:
            ++d.ectopic_count;
            break;
        case HRV_CORE_BEAT_MISSED:
            ++d.missed_count;
            break;
        case HRV_CORE_BEAT_EXTRA:
            ++d.extra_count;
            break;
        case HRV_CORE_BEAT_GENERAL_ARTIFACT:
            ++d.unclassified_count;
            break;
        default:
            break;
        }
    }
    d.artifact_beats = d.ectopic_count + d.missed_count + d.extra_count + d.unclassified_count;
    d.artifact_percentage = static_cast<double>(d.artifact_beats) / static_cast<double>(n) * 100;

    for (std::size_t i = 0; i < n; ++i) {
        if (rr[i] > kDropoutMs) ++d.extreme_dropout_count;
        if (rr[i] > d.max_interval_ms) d.max_interval_ms = rr[i];
    }

    if (d.artifact_beats == 0 && d.extreme_dropout_count == 0)
        d.suggested_level = HRV_CORE_LEVEL_NONE;
    else if (d.extreme_dropout_count > 0 || d.artifact_percentage >= kStrongPercentage)
        d.suggested_level = HRV_CORE_LEVEL_STRONG;
    else if (d.ectopic_count >= kMediumEctopicCount || d.artifact_percentage >= kMediumPercentage)
        d.suggested_level = HRV_CORE_LEVEL_MEDIUM;
    else
        d.suggested_level = HRV_CORE_LEVEL_LOW;
    return d;
}

hrv_core_signal_diagnostics signal_diagnostics(const double *rr, std::size_t n) {
    if (n < kMinimumBeats) return short_series_diagnostics(rr, n);
    // At the medium level the classes are those of the correction, one per interval.
    const BeatClassification cls = classify_beats(rr, n, HRV_CORE_LEVEL_MEDIUM);
    return signal_diagnostics_from_classes(rr, n, cls.classes.data());
}

hrv_core_signal_diagnostics signal_diagnostics(const double *rr, std::size_t n, AnalysisScratch &scratch,
                                               const int32_t *medium_classes) {
    if (n < kMinimumBeats) return short_series_diagnostics(rr, n);
    if (!medium_classes) {
        int32_t *classes = scratch.medium_classes.get(n);
        classify_into(rr, n, HRV_CORE_LEVEL_MEDIUM,
                      {classes, scratch.median.get(n), nullptr, nullptr,
                       scratch.window.get(classification_window(n, HRV_CORE_LEVEL_MEDIUM))});
        medium_classes = classes;
    }
    return signal_diagnostics_from_classes(rr, n, medium_classes);
}

} // namespace hrv
