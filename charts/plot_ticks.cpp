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

QList<double> niceTicks(double lower, double upper, int desiredCount) {
    if (desiredCount < 1 || !std::isfinite(lower) || !std::isfinite(upper)) return {};
    if (lower > upper) std::swap(lower, upper);
    if (lower == upper) return {lower};
    const double step = niceTickStep(lower, upper, desiredCount);
    if (!(step > 0)) return {};

    // Work in whole multiples of the step so that 0.1 + 0.2 never shows as 0.30000000000000004:
    // below 1 divide by the inverse step, which is a whole number.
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

} // namespace rythmora::plot
