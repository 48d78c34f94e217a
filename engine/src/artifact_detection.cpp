// Beat classification: running medians and quartile deviations, then the adaptive rule of the
// automatic level or the fixed thresholds of the manual levels.
#include "artifacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hrv {

namespace {

constexpr std::size_t kWideWindow = 91;
constexpr std::size_t kManualMedianWindow = 11;
constexpr double kQuartileDeviationFloor = 3;
constexpr double kJumpMultiplier = 5.2;
constexpr double kJumpFloor = 15;
constexpr double kPairTolerance = 1.5;
constexpr double kMissedRatio = 1.65;
constexpr double kExtraRatio = 0.65;
constexpr double kManualThresholdFloor = 20;

// Manual thresholds in ms at a local interval of 1000 ms (60 bpm): low, medium, strong, very strong.
constexpr double kManualThresholds[4] = {350, 250, 150, 50};

// max(x, floor) that also sends NaN to the floor: a spread of inf − inf is two equal ends.
inline double at_least(double x, double floor) { return x > floor ? x : floor; }

// The values of a sliding window kept in ascending order, so that each step moves at most the
// window's length of values instead of sorting it anew; the order statistics are the same
// elements a fresh sort would give.
class SortedWindow {
  public:
    SortedWindow(const double *first, std::size_t count) : values_(first, first + count) {
        std::sort(values_.begin(), values_.end(), ordered_before);
    }

    double operator[](std::size_t k) const { return values_[k]; }

    void replace(double leaving, double entering) {
        const bool same = !ordered_before(leaving, entering) && !ordered_before(entering, leaving);
        if (same) return;
        double *data = values_.data();
        const std::size_t size = values_.size();
        const std::size_t out =
            static_cast<std::size_t>(std::lower_bound(data, data + size, leaving, ordered_before) - data);
        const std::size_t in =
            static_cast<std::size_t>(std::upper_bound(data, data + size, entering, ordered_before) - data);
        if (in <= out) {
            std::memmove(data + in + 1, data + in, (out - in) * sizeof(double));
            data[in] = entering;
        } else {
            std::memmove(data + out, data + out + 1, (in - out - 1) * sizeof(double));
            data[in - 1] = entering;
        }
    }

  private:
    Vec<double> values_;
};

// Median and/or quartile deviation over the centred windows of n >= 4 values.
void running_statistics(const double *x, std::size_t n, std::size_t window, Vec<double> *median,
                        Vec<double> *quartile_deviation) {
    const std::size_t h = centred_half_width(n, window);
    const std::size_t q1 = h / 2;     // floor(2h · 0.25)
    const std::size_t q3 = 3 * h / 2; // floor(2h · 0.75)
    const Vec<double> padded = pad_reflect(x, n, h);
    if (median) median->resize(n);
    if (quartile_deviation) quartile_deviation->resize(n);
    SortedWindow sorted(padded.data(), 2 * h + 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) sorted.replace(padded[i - 1], padded[i + 2 * h]);
        if (median) (*median)[i] = sorted[h];
        if (quartile_deviation)
            (*quartile_deviation)[i] = at_least((sorted[q3] - sorted[q1]) / 2, kQuartileDeviationFloor);
    }
}

// Median of two or three values, which every position of so short a list shares.
double whole_list_median(const double *x, std::size_t n) {
    if (n == 2) return (x[0] + x[1]) / 2;
    double v[3] = {x[0], x[1], x[2]};
    std::sort(v, v + 3, ordered_before);
    return v[1];
}

void classify_automatic(const double *rr, std::size_t n, BeatClassification &out) {
    const std::size_t w = std::min(n, kWideWindow);
    const Vec<double> d = successive_differences(rr, n);
    Vec<double> qd_d, qd_r;
    if (n >= 4) {
        running_statistics(rr, n, w, &out.median, &qd_r);
        running_statistics(d.data(), n, w, nullptr, &qd_d);
    } else {
        out.median = running_median(rr, n, w);
        qd_r.assign(n, kQuartileDeviationFloor);
        qd_d.assign(n, kQuartileDeviationFloor);
    }
    const Vec<double> &med = out.median;
    Vec<double> &th1 = out.jump_threshold;
    th1.resize(n);
    Vec<double> th2(n);
    for (std::size_t k = 0; k < n; ++k) {
        th1[k] = at_least(kJumpMultiplier * qd_d[k], kJumpFloor);
        th2[k] = at_least(kJumpMultiplier * qd_r[k], th1[k]);
    }
    auto is_short = [&](std::size_t j) {
        return rr[j] <= kExtraRatio * med[j] || std::fabs(rr[j] - 0.5 * med[j]) <= th1[j];
    };
    Vec<int32_t> &cls = out.classes;

    std::size_t k = 0;
    while (k < n) {
        const double dev = std::fabs(rr[k] - med[k]);
        // Written as "within both thresholds" so that a NaN interval is never taken as normal.
        if (std::fabs(d[k]) <= th1[k] && dev <= th2[k]) {
            ++k;
            continue;
        }
        if (k + 1 < n) {
            const double th1_next = th1[k + 1];
            const double tolerance = kPairTolerance * std::max(th1_next, th1[k]);
            const bool opposite_jumps =
                (d[k] < -th1[k] && d[k + 1] > th1_next) || (d[k] > th1[k] && d[k + 1] < -th1_next);
            if (opposite_jumps && std::fabs(rr[k] + rr[k + 1] - (med[k] + med[k + 1])) <= tolerance) {
                cls[k] = cls[k + 1] = HRV_CORE_BEAT_ECTOPIC;
                k += 2;
                continue;
            }
            if (is_short(k) && is_short(k + 1) && std::fabs(rr[k] + rr[k + 1] - med[k]) <= tolerance) {
                cls[k] = cls[k + 1] = HRV_CORE_BEAT_EXTRA;
                k += 2;
                continue;
            }
        }
        if (rr[k] >= kMissedRatio * med[k] || std::fabs(rr[k] - 2 * med[k]) <= th1[k] ||
            std::fabs(rr[k] - 3 * med[k]) <= th1[k]) {
            cls[k] = HRV_CORE_BEAT_MISSED;
            ++k;
            continue;
        }
        if (is_short(k)) {
            cls[k] = HRV_CORE_BEAT_EXTRA;
            ++k;
            continue;
        }
        if (k + 1 < n) {
            const double th1_next = th1[k + 1];
            const bool same_jumps =
                (d[k] > th1[k] && d[k + 1] > th1_next) || (d[k] < -th1[k] && d[k + 1] < -th1_next);
            // A step to a new resting level: both beats are genuine.
            if (same_jumps && std::fabs(d[k] + d[k + 1]) > kPairTolerance * std::max(th1_next, th1[k])) {
                k += 2;
                continue;
            }
        }
        if (!(dev <= th2[k])) cls[k] = HRV_CORE_BEAT_GENERAL_ARTIFACT;
        ++k;
    }
}

void classify_manual(const double *rr, std::size_t n, int32_t level, BeatClassification &out) {
    const double t = kManualThresholds[level - HRV_CORE_LEVEL_LOW];
    out.median = running_median(rr, n, kManualMedianWindow);
    const Vec<double> &med = out.median;
    Vec<double> c(n), dev(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The threshold follows the local interval; t is its value at 1000 ms.
        c[k] = med[k] > 0 ? at_least(med[k] / 1000 * t, kManualThresholdFloor) : t;
        dev[k] = rr[k] - med[k];
    }
    Vec<int32_t> &cls = out.classes;
    std::size_t k = 0;
    while (k < n) {
        if (std::fabs(dev[k]) <= c[k]) {
            ++k;
            continue;
        }
        if (k + 1 < n) {
            const bool opposite = (dev[k] < 0 && dev[k + 1] > 0) || (dev[k] > 0 && dev[k + 1] < 0);
            if (opposite && std::fabs(rr[k] + rr[k + 1] - (med[k] + med[k + 1])) <=
                                kPairTolerance * std::max(c[k + 1], c[k])) {
                cls[k] = cls[k + 1] = HRV_CORE_BEAT_ECTOPIC;
                k += 2;
                continue;
            }
        }
        if (rr[k] >= kMissedRatio * med[k] || std::fabs(rr[k] - 2 * med[k]) <= c[k] ||
            std::fabs(rr[k] - 3 * med[k]) <= c[k])
            cls[k] = HRV_CORE_BEAT_MISSED;
        else if (rr[k] <= kExtraRatio * med[k] || std::fabs(rr[k] - 0.5 * med[k]) <= c[k])
            cls[k] = HRV_CORE_BEAT_EXTRA;
        else
            cls[k] = HRV_CORE_BEAT_GENERAL_ARTIFACT;
        ++k;
    }
}

} // namespace

Vec<double> successive_differences(const double *x, std::size_t n) {
    Vec<double> d(n);
    for (std::size_t i = 1; i < n; ++i)
        d[i] = x[i] - x[i - 1];
    return d;
}

Vec<double> pad_reflect(const double *x, std::size_t n, std::size_t h) {
    if (n <= 1) return Vec<double>(x, x + n);
    h = std::min(h, (n - 1) / 2); // never reach past the mirrored end
    Vec<double> out(n + 2 * h);
    for (std::size_t j = 0; j < h; ++j)
        out[j] = x[h - j];
    std::copy(x, x + n, out.begin() + static_cast<std::ptrdiff_t>(h));
    for (std::size_t j = 0; j < h; ++j)
        out[h + n + j] = x[n - 2 - j];
    return out;
}

std::size_t centred_half_width(std::size_t n, std::size_t w) {
    const std::size_t m = n % 2 == 1 ? n : n - 1;
    return std::max<std::size_t>(std::min(m, w) / 2, 1);
}

Vec<double> running_median(const double *x, std::size_t n, std::size_t window) {
    if (n <= 1) return Vec<double>(x, x + n);
    if (n <= 3) return Vec<double>(n, whole_list_median(x, n));
    Vec<double> median;
    running_statistics(x, n, window, &median, nullptr);
    return median;
}

Vec<double> running_quartile_deviation(const double *x, std::size_t n, std::size_t window) {
    if (n <= 3) return Vec<double>(n, kQuartileDeviationFloor);
    Vec<double> deviation;
    running_statistics(x, n, window, nullptr, &deviation);
    return deviation;
}

BeatClassification classify_beats(const double *rr, std::size_t n, int32_t level) {
    BeatClassification out;
    out.classes.assign(n, HRV_CORE_BEAT_NORMAL);
    if (n == 0) return out;
    if (level == HRV_CORE_LEVEL_AUTOMATIC)
        classify_automatic(rr, n, out);
    else if (level >= HRV_CORE_LEVEL_LOW && level <= HRV_CORE_LEVEL_VERY_STRONG)
        classify_manual(rr, n, level, out);
    return out;
}

} // namespace hrv
