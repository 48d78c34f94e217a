// Time-domain metrics of the corrected interval list.
#include "time_domain.h"

#include "detrend.h"
#include "steps.h"

#include <algorithm>
#include <cmath>

namespace hrv {

namespace {
// The grid rate and lambda used by detrended_rr_with_mean. Its lambda does not follow
// DetrendOptions.
constexpr double kGridRateHz = 4.0;
constexpr double kPipelineLambda = 500;
constexpr double kNn50ThresholdMs = 50;

double mean_of(const double *values, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += values[i];
    // Returns 0 for an empty list instead of dividing 0 by 0.
    return n == 0 ? 0 : sum / static_cast<double>(n);
}
} // namespace

double standard_deviation_about(const double *values, std::size_t n, double centre) {
    if (n < 2) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += (values[i] - centre) * (values[i] - centre);
    return std::sqrt(std::max(sum / static_cast<double>(n - 1), 0.0));
}

Vec<double> detrended_rr_with_mean(const double *rr, std::size_t n) {
    // Three beats or fewer come back as an unchanged copy. compute_time_domain detrends only from
    // four beats.
    if (n <= 3) return Vec<double>(rr, rr + n);
    Vec<double> d = detrend_nonuniform_series(rr, n, kGridRateHz, kPipelineLambda);
    // The level of the recording comes back so that the series still reads as R-R in ms.
    const double mean = mean_of(rr, n);
    for (double &v : d)
        v += mean;
    return d;
}

hrv_core_time_domain compute_time_domain(const double *rr, std::size_t n, DetrendOptions options,
                                         const Vec<double> *detrended) {
    return detrended ? compute_time_domain(rr, n, options, detrended->data(), detrended->size())
                     : compute_time_domain(rr, n, options, nullptr, 0);
}

hrv_core_time_domain compute_time_domain(const double *rr, std::size_t n, DetrendOptions options,
                                         const double *detrended, std::size_t detrended_count) {
    hrv_core_time_domain t{};
    if (n == 0 || !rr) return t;
    t.mean_rr_ms = mean_of(rr, n);
    // For example, a mean of 800 ms gives 75 bpm.
    t.mean_hr_bpm = t.mean_rr_ms > 0 ? 60000 / t.mean_rr_ms : 0;
    t.total_beats = static_cast<int64_t>(n);
    // A single beat has no successive difference, so SDNN, RMSSD and pNN50 stay 0.
    if (n == 1) return t;

    // SDNN on the detrended series, so that a slow drift of the heart rate is not variability.
    if (n >= 4 && options.method == kDetrendSmoothnessPriors) {
        // A ready series is used only if its length matches n; otherwise the series is recomputed
        // with options.lambda. The deviation is taken about the series' own mean, so an added
        // level does not change it.
        if (detrended && detrended_count == n) {
            t.sdnn_ms = standard_deviation_about(detrended, n, mean_of(detrended, n));
        } else {
            const Vec<double> s = detrend_nonuniform_series(rr, n, kGridRateHz, options.lambda);
            t.sdnn_ms = standard_deviation_about(s.data(), n, mean_of(s.data(), n));
        }
    } else {
        // Both mean and no detrending reduce to the plain sample deviation about the raw mean.
        t.sdnn_ms = standard_deviation_about(rr, n, t.mean_rr_ms);
    }

    double squares = 0;
    int64_t nn50 = 0;
    // For example, 800, 860, 830 gives differences 60 and −30. RMSSD is √(4500/2) ≈ 47.4, and only
    // 60 exceeds 50 (the test is strict), so NN50 is 1 and pNN50 is 50%.
    for (std::size_t k = 1; k < n; ++k) {
        const double d = rr[k] - rr[k - 1];
        squares += d * d;
        if (std::fabs(d) > kNn50ThresholdMs) ++nn50;
    }
    const double pairs = static_cast<double>(n - 1);
    t.rmssd_ms = std::sqrt(std::max(squares / pairs, 0.0));
    t.nn50 = nn50;
    t.pnn50_percent = static_cast<double>(nn50) / pairs * 100;
    return t;
}

} // namespace hrv
