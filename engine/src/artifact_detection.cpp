// Beat classification: running medians and quartile deviations, then the adaptive rule of the
// automatic level or the fixed thresholds of the manual levels.
#include "artifacts.h"
#include "side_tasks.h"
#include "sliding_window.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hrv {

namespace {

constexpr std::size_t kWideWindow = 91;
constexpr std::size_t kManualMedianWindow = 11;
constexpr double kJumpMultiplier = 5.2;
constexpr double kJumpFloor = 15;
constexpr double kPairTolerance = 1.5;
constexpr double kMissedRatio = 1.65;
constexpr double kExtraRatio = 0.65;
constexpr double kManualThresholdFloor = 20;

// Manual thresholds in ms at a local interval of 1000 ms (60 bpm): low, medium, strong, very strong.
constexpr double kManualThresholds[4] = {350, 250, 150, 50};

template <class Less, class Source>
void slide_windows(Source value, std::size_t n, std::size_t h, Less less, double *median, double *deviation,
                   double *w) {
    SlidingWindow<Less, Source> window(value, n, h, less, w);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) window.advance();
        if (median) median[i] = window.median();
        if (deviation) deviation[i] = window.deviation();
    }
}

// Recordings hold few distinct intervals (a day at 128 Hz: about 140), so the windows can be kept
// as counts per distinct value: each step then moves three positions instead of shifting a sorted
// window. Without NaN and −0, equal values are the same bits, so the order statistics are the
// same numbers the sorted window gives. False, having written nothing, for series with more
// distinct values (or a NaN or −0), which the sorted window takes.
constexpr std::size_t kMaxDistinctValues = 2048;

template <class Source>
bool counted_windows(Source value, std::size_t n, std::size_t h, double *median, double *deviation) {
    const std::size_t slots = std::bit_ceil(2 * std::min(n, kMaxDistinctValues));
    Vec<uint64_t> keys(slots);
    Vec<int32_t> slot_id(slots, -1);
    Vec<uint16_t> rank(n); // first the value's id, then its rank among the distinct values
    Vec<double> distinct;
    distinct.reserve(std::min(n, kMaxDistinctValues));
    for (std::size_t i = 0; i < n; ++i) {
        const double v = value(i);
        if (std::isnan(v) || (v == 0 && std::signbit(v))) return false;
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        std::size_t slot = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
        while (slot_id[slot] >= 0 && keys[slot] != bits)
            slot = (slot + 1) & (slots - 1);
        if (slot_id[slot] < 0) {
            if (distinct.size() == kMaxDistinctValues) return false;
            keys[slot] = bits;
            slot_id[slot] = static_cast<int32_t>(distinct.size());
            distinct.push_back(v);
        }
        rank[i] = static_cast<uint16_t>(slot_id[slot]);
    }
    const std::size_t k = distinct.size();
    Vec<uint16_t> order(k), rank_of_id(k);
    for (std::size_t j = 0; j < k; ++j)
        order[j] = static_cast<uint16_t>(j);
    std::sort(order.begin(), order.end(), [&](uint16_t a, uint16_t b) { return distinct[a] < distinct[b]; });
    Vec<double> sorted(k);
    for (std::size_t j = 0; j < k; ++j) {
        rank_of_id[order[j]] = static_cast<uint16_t>(j);
        sorted[j] = distinct[order[j]];
    }
    for (std::size_t i = 0; i < n; ++i)
        rank[i] = rank_of_id[rank[i]];

    // The same mirrored, centred window as SlidingWindow.
    auto padded = [&](std::size_t p) { return rank[p < h ? h - p : p < h + n ? p - h : 2 * n + h - 2 - p]; };
    Vec<int32_t> count(k);
    for (std::size_t p = 0; p <= 2 * h; ++p)
        ++count[padded(p)];
    // Position q of the window lies in bucket `at`, above `below` values.
    struct Position {
        std::size_t q, at = 0;
        std::size_t below = 0;
    };
    Position pos[3] = {{h / 2}, {h}, {3 * h / 2}};
    auto settle = [&](Position &s) {
        while (s.q < s.below)
            s.below -= static_cast<std::size_t>(count[--s.at]);
        while (s.q >= s.below + static_cast<std::size_t>(count[s.at]))
            s.below += static_cast<std::size_t>(count[s.at++]);
    };
    for (Position &s : pos)
        settle(s);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            const uint16_t leaving = padded(i - 1), entering = padded(i + 2 * h);
            if (leaving != entering) {
                --count[leaving];
                ++count[entering];
                for (Position &s : pos) {
                    s.below = s.below - (leaving < s.at ? 1 : 0) + (entering < s.at ? 1 : 0);
                    settle(s);
                }
            }
        }
        if (median) median[i] = sorted[pos[1].at];
        if (deviation)
            deviation[i] = at_least((sorted[pos[2].at] - sorted[pos[0].at]) / 2, kQuartileDeviationFloor);
    }
    return true;
}

// Chooses the cheap ordering when no NaN is among the values. `scratch` holds `window` values.
template <class Source>
void running_statistics(Source value, std::size_t n, std::size_t window, double *median, double *deviation,
                        double *scratch) {
    const std::size_t h = std::min(centred_half_width(n, window), (n - 1) / 2);
    bool has_nan = false;
    for (std::size_t i = 0; i < n; ++i)
        has_nan |= std::isnan(value(i));
    if (has_nan)
        slide_windows(value, n, h, TotalOrder{}, median, deviation, scratch);
    else if (!counted_windows(value, n, h, median, deviation))
        slide_windows(value, n, h, PlainOrder{}, median, deviation, scratch);
}

// Median of two or three values, which every position of so short a list shares.
double whole_list_median(const double *x, std::size_t n) {
    if (n == 2) return (x[0] + x[1]) / 2;
    double v[3] = {x[0], x[1], x[2]};
    std::sort(v, v + 3, ordered_before);
    return v[1];
}

void classify_automatic(const double *rr, std::size_t n, const ClassificationStorage &out) {
    const std::size_t w = std::min(n, kWideWindow);
    double *med = out.median;
    double *th1 = out.jump_threshold;
    double *th2 = out.deviation_threshold;
    // The quartile deviations are written in place and turned into the thresholds below.
    auto interval = [rr](std::size_t i) { return rr[i]; };
    auto difference = [rr](std::size_t i) { return i == 0 ? 0.0 : rr[i] - rr[i - 1]; };
    if (n >= 4) {
        // The two series' statistics are independent: for a long series the differences' go beside,
        // with a window of their own.
        Vec<double> beside_window;
        auto differences = [&] {
            running_statistics(difference, n, w, nullptr, th1,
                               beside_window.empty() ? out.window : beside_window.data());
        };
        std::optional<SideTask> beside;
        if (side_tasks_pay_off(n)) {
            beside_window.resize(w);
            beside.emplace(differences);
        }
        running_statistics(interval, n, w, med, th2, out.window);
        if (beside)
            beside->join();
        else
            differences();
    } else {
        const double m = n == 1 ? rr[0] : whole_list_median(rr, n);
        std::fill(med, med + n, m);
        std::fill(th2, th2 + n, kQuartileDeviationFloor);
        std::fill(th1, th1 + n, kQuartileDeviationFloor);
    }
    for (std::size_t k = 0; k < n; ++k) {
        th1[k] = at_least(kJumpMultiplier * th1[k], kJumpFloor);
        th2[k] = at_least(kJumpMultiplier * th2[k], th1[k]);
    }
    auto is_short = [&](std::size_t j) {
        return rr[j] <= kExtraRatio * med[j] || std::fabs(rr[j] - 0.5 * med[j]) <= th1[j];
    };
    int32_t *cls = out.classes;

    std::size_t k = 0;
    while (k < n) {
        const double dev = std::fabs(rr[k] - med[k]);
        const double d = difference(k);
        // Written as "within both thresholds" so that a NaN interval is never taken as normal.
        if (std::fabs(d) <= th1[k] && dev <= th2[k]) {
            ++k;
            continue;
        }
        const double d_next = k + 1 < n ? difference(k + 1) : 0.0;
        if (k + 1 < n) {
            const double th1_next = th1[k + 1];
            const double tolerance = kPairTolerance * std::max(th1_next, th1[k]);
            const bool opposite_jumps =
                (d < -th1[k] && d_next > th1_next) || (d > th1[k] && d_next < -th1_next);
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
            const bool same_jumps = (d > th1[k] && d_next > th1_next) || (d < -th1[k] && d_next < -th1_next);
            // A step to a new resting level: both beats are genuine.
            if (same_jumps && std::fabs(d + d_next) > kPairTolerance * std::max(th1_next, th1[k])) {
                k += 2;
                continue;
            }
        }
        if (!(dev <= th2[k])) cls[k] = HRV_CORE_BEAT_GENERAL_ARTIFACT;
        ++k;
    }
}

// The comparators of a sorting network for 11 values (Batcher's odd-even merge sort for 16,
// restricted to 11) that the middle value depends on; a flag is set where the smaller (first) or
// the larger (second) value is still read afterwards. Checked against all 0/1 inputs in the tests.
struct Comparator {
    unsigned char low, high;
    bool keep_low, keep_high;
};
constexpr Comparator kMedianOfEleven[] = {
    {0, 1, true, true},   {2, 3, true, true},  {4, 5, true, true},  {6, 7, true, true},   {8, 9, true, true},
    {0, 2, true, true},   {1, 3, true, true},  {4, 6, true, true},  {5, 7, true, true},   {8, 10, true, true},
    {1, 2, true, true},   {5, 6, true, true},  {9, 10, true, true}, {0, 4, true, true},   {1, 5, true, true},
    {2, 6, true, true},   {3, 7, true, false}, {2, 4, true, true},  {3, 5, true, true},   {1, 2, true, true},
    {3, 4, true, true},   {5, 6, true, true},  {9, 10, true, true}, {0, 8, false, true},  {1, 9, false, true},
    {2, 10, false, true}, {4, 8, false, true}, {5, 9, true, false}, {6, 10, true, false}, {3, 5, false, true},
    {6, 8, true, false},  {5, 6, true, false},
};

// One comparator of the network, at compile time so that the values stay in registers.
template <std::size_t I, class V, class Lower, class Upper>
inline void compare(V *v, Lower lower, Upper upper) {
    constexpr Comparator c = kMedianOfEleven[I];
    const V a = v[c.low], b = v[c.high];
    if constexpr (c.keep_low) v[c.low] = lower(a, b);
    if constexpr (c.keep_high) v[c.high] = upper(a, b);
}

template <class V, class Lower, class Upper, std::size_t... I>
inline V run_network(V *v, Lower lower, Upper upper, std::index_sequence<I...>) {
    (compare<I>(v, lower, upper), ...);
    return v[5];
}

// The middle of 11 values free of NaN, through the network; V is a double or a vector of them,
// `lower` and `upper` its elementwise minimum and maximum.
template <class V, class Lower, class Upper> inline V middle_of_eleven(V *v, Lower lower, Upper upper) {
    return run_network(v, lower, upper, std::make_index_sequence<std::size(kMedianOfEleven)>{});
}

double middle_of_eleven(double *v) {
    return middle_of_eleven(
        v, [](double a, double b) { return a < b ? a : b; },
        [](double a, double b) { return a < b ? b : a; });
}

// Running median over windows of 11 (n >= 11 values free of NaN, mirrored at the ends): each window's
// middle value from the selection network, two positions at a time where the processor has 128-bit
// vectors. The network hands out one of the window's values, the one a sort puts in the middle.
void median_of_eleven(const double *x, std::size_t n, double *median) {
    auto mirrored = [x, n](std::ptrdiff_t q) {
        const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(n) - 1;
        return x[q < 0 ? -q : q > last ? 2 * last - q : q];
    };
    auto one = [&](std::size_t i) {
        double v[11];
        for (std::ptrdiff_t j = 0; j < 11; ++j)
            v[j] = mirrored(static_cast<std::ptrdiff_t>(i) + j - 5);
        median[i] = middle_of_eleven(v);
    };
    for (std::size_t i = 0; i < 5; ++i)
        one(i);
    std::size_t i = 5;
#if defined(__SSE2__)
    for (; i + 2 <= n - 5; i += 2) {
        __m128d v[11];
        for (std::size_t j = 0; j < 11; ++j)
            v[j] = _mm_loadu_pd(x + i - 5 + j);
        _mm_storeu_pd(median + i, middle_of_eleven(
                                      v, [](__m128d a, __m128d b) { return _mm_min_pd(a, b); },
                                      [](__m128d a, __m128d b) { return _mm_max_pd(a, b); }));
    }
#endif
    for (; i < n; ++i)
        one(i);
}

// Running median into `median`; `scratch` holds `window` values.
void running_median_into(const double *x, std::size_t n, std::size_t window, double *median,
                         double *scratch) {
    if (n <= 1) {
        std::copy(x, x + n, median);
    } else if (n <= 3) {
        std::fill(median, median + n, whole_list_median(x, n));
    } else if (window == kManualMedianWindow && n >= kManualMedianWindow &&
               std::none_of(x, x + n, [](double v) { return std::isnan(v); })) {
        median_of_eleven(x, n, median);
    } else {
        running_statistics([x](std::size_t i) { return x[i]; }, n, window, median, nullptr, scratch);
    }
}

void classify_manual(const double *rr, std::size_t n, int32_t level, const ClassificationStorage &out) {
    running_median_into(rr, n, kManualMedianWindow, out.median, out.window);
    classify_manual_walk(rr, n, level, out.median, out.classes);
}

} // namespace

std::size_t manual_median_half_width(std::size_t n) {
    return std::min(centred_half_width(n, kManualMedianWindow), (n - 1) / 2);
}

void classify_manual_walk(const double *rr, std::size_t n, int32_t level, const double *med, int32_t *cls) {
    const double t = kManualThresholds[level - HRV_CORE_LEVEL_LOW];
    std::fill(cls, cls + n, HRV_CORE_BEAT_NORMAL);
    // The threshold follows the local interval; t is its value at 1000 ms.
    auto c = [&](std::size_t k) {
        return med[k] > 0 ? at_least(med[k] / 1000 * t, kManualThresholdFloor) : t;
    };
    auto dev = [&](std::size_t k) { return rr[k] - med[k]; };
    std::size_t k = 0;
    while (k < n) {
        const double dev_k = dev(k), c_k = c(k);
        if (std::fabs(dev_k) <= c_k) {
            ++k;
            continue;
        }
        if (k + 1 < n) {
            const double dev_next = dev(k + 1);
            const bool opposite = (dev_k < 0 && dev_next > 0) || (dev_k > 0 && dev_next < 0);
            if (opposite && std::fabs(rr[k] + rr[k + 1] - (med[k] + med[k + 1])) <=
                                kPairTolerance * std::max(c(k + 1), c_k)) {
                cls[k] = cls[k + 1] = HRV_CORE_BEAT_ECTOPIC;
                k += 2;
                continue;
            }
        }
        if (rr[k] >= kMissedRatio * med[k] || std::fabs(rr[k] - 2 * med[k]) <= c_k ||
            std::fabs(rr[k] - 3 * med[k]) <= c_k)
            cls[k] = HRV_CORE_BEAT_MISSED;
        else if (rr[k] <= kExtraRatio * med[k] || std::fabs(rr[k] - 0.5 * med[k]) <= c_k)
            cls[k] = HRV_CORE_BEAT_EXTRA;
        else
            cls[k] = HRV_CORE_BEAT_GENERAL_ARTIFACT;
        ++k;
    }
}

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
    Vec<double> median(n), scratch(std::min(n, window));
    running_median_into(x, n, window, median.data(), scratch.data());
    return median;
}

Vec<double> running_quartile_deviation(const double *x, std::size_t n, std::size_t window) {
    if (n <= 3) return Vec<double>(n, kQuartileDeviationFloor);
    Vec<double> deviation(n), scratch(std::min(n, window));
    running_statistics([x](std::size_t i) { return x[i]; }, n, window, nullptr, deviation.data(),
                       scratch.data());
    return deviation;
}

std::size_t classification_window(std::size_t n, int32_t level) {
    const std::size_t nominal = level == HRV_CORE_LEVEL_AUTOMATIC ? kWideWindow : kManualMedianWindow;
    return std::max<std::size_t>(std::min(n, nominal), 1);
}

void classify_into(const double *rr, std::size_t n, int32_t level, const ClassificationStorage &storage) {
    std::fill(storage.classes, storage.classes + n, HRV_CORE_BEAT_NORMAL);
    if (n == 0) return;
    if (level == HRV_CORE_LEVEL_AUTOMATIC)
        classify_automatic(rr, n, storage);
    else if (level >= HRV_CORE_LEVEL_LOW && level <= HRV_CORE_LEVEL_VERY_STRONG)
        classify_manual(rr, n, level, storage);
}

BeatClassification classify_beats(const double *rr, std::size_t n, int32_t level) {
    BeatClassification out;
    out.classes.assign(n, HRV_CORE_BEAT_NORMAL);
    if (n == 0) return out;
    const bool automatic = level == HRV_CORE_LEVEL_AUTOMATIC;
    const bool manual = level >= HRV_CORE_LEVEL_LOW && level <= HRV_CORE_LEVEL_VERY_STRONG;
    if (!automatic && !manual) return out;
    out.median.resize(n);
    if (automatic) out.jump_threshold.resize(n);
    Vec<double> deviation_threshold(automatic ? n : 0), window(classification_window(n, level));
    classify_into(rr, n, level,
                  {out.classes.data(), out.median.data(), out.jump_threshold.data(),
                   deviation_threshold.data(), window.data()});
    return out;
}

} // namespace hrv
