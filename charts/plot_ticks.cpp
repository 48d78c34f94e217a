#include "charts/plot_ticks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rythmora::plot {

namespace {

// A request beyond this is a caller's mistake; it must not allocate millions of values.
constexpr int kMaxDesiredCount = 1000;

} // namespace

double niceTickStep(double lower, double upper, int desiredCount) {
    if (desiredCount < 1 || !std::isfinite(lower) || !std::isfinite(upper)) return 0;
    desiredCount = std::min(desiredCount, kMaxDesiredCount);
    const double span = std::abs(upper - lower);
    if (!(span > 0) || !std::isfinite(span)) return 0;
    const double rough = span / desiredCount;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    if (!(power > 0) || !std::isfinite(power)) return 0;
    const double error = rough / power;
    // Thresholds halfway (geometrically) between the candidate factors 1, 2, 5 and 10.
    double factor = 1;
    if (error >= std::sqrt(50.0))
        factor = 10;
    else if (error >= std::sqrt(10.0))
        factor = 5;
    else if (error >= std::sqrt(2.0))
        factor = 2;
    return factor * power;
}

namespace {

// The multiples of the step within [lower, upper], in whole multiples of the step so that 0.1 +
// 0.2 never shows as 0.30000000000000004: below 1 divide by the inverse step, a whole number for
// every step this file makes.
QList<double> multiplesWithin(double lower, double upper, double step) {
    if (!(step > 0)) return {};
    const bool fractional = step < 1;
    const double inverse = fractional ? std::round(1 / step) : 0;
    const auto index = [&](double v) { return fractional ? v * inverse : v / step; };
    const auto value = [&](double i) { return fractional ? i / inverse : i * step; };

    // A tick within a rounding error of a bound still belongs to the range.
    const double slack = 1e-9;
    const double first = std::ceil(index(lower) - slack);
    const double last = std::floor(index(upper) + slack);
    if (!std::isfinite(first) || !std::isfinite(last) || last < first) return {};
    if (last - first > 4.0 * kMaxDesiredCount) return {};

    QList<double> ticks;
    ticks.reserve(static_cast<qsizetype>(last - first) + 1);
    for (double i = first; i <= last; i += 1) {
        const double v = value(i);
        ticks.push_back(v == 0 ? 0.0 : v); // never a negative zero, which would read "-0"
    }
    return ticks;
}

bool labelsKeepApart(const QList<double> &ticks, double perUnit, double pitch) {
    for (qsizetype i = 1; i < ticks.size(); ++i)
        if ((ticks[i] - ticks[i - 1]) * perUnit < pitch) return false;
    return true;
}

} // namespace

QList<double> niceTicks(double lower, double upper, int desiredCount) {
    if (desiredCount < 1 || !std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (lower > upper) std::swap(lower, upper);
    if (lower == upper) return {lower};
    return multiplesWithin(lower, upper, niceTickStep(lower, upper, desiredCount));
}

QList<double> valueAxisTicks(double lower, double upper, double length, double labelExtent, double minGap,
                             int desiredCount) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (lower > upper) std::swap(lower, upper);
    if (!(upper > lower) || !(length > 0) || !std::isfinite(length))
        return niceTicks(lower, upper, desiredCount);
    const double perUnit = length / (upper - lower);
    const double pitch = std::max(0.0, labelExtent) + std::max(0.0, minGap);

    QList<double> ticks;
    for (int count = std::clamp(desiredCount, 1, kMaxDesiredCount); count >= 1; --count) {
        QList<double> candidate = niceTicks(lower, upper, count);
        if (labelsKeepApart(candidate, perUnit, pitch)) {
            ticks = std::move(candidate);
            break;
        }
    }
    if (ticks.size() >= 3 || length < 2 * pitch) return ticks;

    // From coarse to fine: the first step that gives three values which keep apart. Steps finer
    // than the labels' pitch cannot fit and end the search.
    const double top = std::pow(10.0, std::ceil(std::log10(upper - lower)));
    for (double power = top; power * perUnit * 5 >= pitch && std::isfinite(power) && power > 0; power /= 10) {
        for (double factor : {5.0, 2.5, 2.0, 1.0}) {
            const double step = factor * power;
            // A quarter step only on whole values: labels that round would read wrong otherwise.
            if (factor == 2.5 && step < 10) continue;
            if (step * perUnit < pitch) continue;
            QList<double> candidate = multiplesWithin(lower, upper, step);
            if (candidate.size() >= 3) return candidate;
        }
    }
    return ticks;
}

int labelStride(qsizetype tickCount, double tickSpacing, double labelExtent, double minGap,
                int preferredStride) {
    preferredStride = std::max(1, preferredStride);
    const double pitch = std::max(0.0, labelExtent) + std::max(0.0, minGap);
    const auto apart = [&](int stride) { return stride * tickSpacing >= pitch; };
    const auto labels = [&](int stride) { return tickCount <= 0 ? 0 : (tickCount - 1) / stride + 1; };
    if (apart(preferredStride) && labels(preferredStride) >= 3) return preferredStride;
    for (int stride = preferredStride - 1; stride >= 1; --stride)
        if (apart(stride) && labels(stride) >= 3) return stride;
    for (int stride = preferredStride; stride < std::max<qsizetype>(tickCount, preferredStride + 1); ++stride)
        if (apart(stride)) return stride;
    return static_cast<int>(std::max<qsizetype>(tickCount, 1));
}

QList<qsizetype> thinnedLabelIndices(const QList<std::pair<double, double>> &extents, double minGap) {
    const qsizetype n = extents.size();
    for (qsizetype stride = 1; stride <= std::max<qsizetype>(n, 1); ++stride) {
        QList<qsizetype> kept;
        bool apart = true;
        for (qsizetype i = 0; i < n && apart; i += stride) {
            if (!kept.isEmpty()) apart = extents[i].first - extents[kept.last()].second >= minGap;
            kept.push_back(i);
        }
        if (apart) return kept;
    }
    return n > 0 ? QList<qsizetype>{0} : QList<qsizetype>{};
}

} // namespace rythmora::plot
