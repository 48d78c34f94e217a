/*
 * Converts between R-R intervals in milliseconds and the value a chart shows for the chosen
 * metric, and picks the charts' vertical ranges. Heart rate is 60000 divided by the interval, so
 * longer intervals give lower rates and a range's ends swap when converted. The metric's stored
 * name drives its text, JSON and hash forms; the remaining functions give its labels and units.
 */
#include "model/chart_metric.h"

#include "model/json_support.h"
#include "model/numeric.h"
#include "model/text_format.h"

#include <QHashFunctions>

#include <algorithm>

namespace rythmora {

namespace {

constexpr double kMsPerMinute = 60000.0;
constexpr ClosedRange kFallbackHeartRateRange{40, 120};
// Used by liveYDomain when no positive interval is left to size the R-R chart.
constexpr ClosedRange kEmptyLiveRRRange{600, 900};

// Drops zero, negative and NaN values, since each would give a zero, negative or NaN heart rate.
QList<double> positive(const QList<double> &values) {
    QList<double> kept;
    kept.reserve(values.size());
    for (double v : values)
        if (v > 0) kept.push_back(v);
    return kept;
}

} // namespace

QString storedText(ChartMetric metric) {
    return metric == ChartMetric::heartRate ? QStringLiteral("heartRate") : QStringLiteral("rr");
}

std::optional<ChartMetric> chartMetricFromStoredText(const QString &text) {
    for (ChartMetric metric : kAllChartMetrics)
        if (storedText(metric) == text) return metric;
    return std::nullopt;
}

QString shortLabel(ChartMetric metric) {
    return metric == ChartMetric::heartRate ? localizedText("FC") : QStringLiteral("RR");
}

QString chartTitle(ChartMetric metric) {
    return metric == ChartMetric::heartRate ? localizedText("Heart Rate Chronogram")
                                            : localizedText("R-R Interval Chronogram");
}

QString axisTitle(ChartMetric metric) {
    return metric == ChartMetric::heartRate ? localizedText("Heart rate (bpm)") : localizedText("RR (ms)");
}

QString unit(ChartMetric metric) {
    return metric == ChartMetric::heartRate ? QStringLiteral("bpm") : QStringLiteral("ms");
}

double valueFromRRMs(ChartMetric metric, double rrMs) {
    if (metric == ChartMetric::rr) return rrMs;
    // For heart rate, 750 ms gives 80 bpm; an interval that is not positive gives 0 instead of
    // being divided by.
    return rrMs > 0 ? kMsPerMinute / rrMs : 0.0;
}

QString axisLabel(ChartMetric metric, double value) {
    return QString::number(roundedInt(value)) + QLatin1Char(' ') + unit(metric);
}

ClosedRange mapDomain(ChartMetric metric, ClosedRange rrDomain) {
    if (metric == ChartMetric::rr) return rrDomain;
    // The ends swap: R-R 600…1200 ms becomes 50…100 bpm, the longer interval giving the lower
    // rate.
    if (rrDomain.lower > 0 && rrDomain.upper > 0)
        return {kMsPerMinute / rrDomain.upper, kMsPerMinute / rrDomain.lower};
    return kFallbackHeartRateRange;
}

ClosedRange sessionYDomain(ChartMetric metric, const QList<double> &correctedRRMs, ClosedRange rrDomain) {
    if (metric == ChartMetric::rr) return rrDomain;
    const QList<double> kept = positive(correctedRRMs);
    // With fewer than two usable intervals, or all of them equal, there is no spread to scale
    // margins by, so the R-R range is converted directly.
    if (kept.size() < 2) return mapDomain(metric, rrDomain);
    const auto [minIt, maxIt] = std::minmax_element(kept.begin(), kept.end());
    const double m = *minIt, M = *maxIt;
    if (m == M) return mapDomain(metric, rrDomain);

    // The R-R margins around the data become heart-rate margins, scaled by the data's ratio of
    // heart-rate span to R-R span.
    const double span = kMsPerMinute / m - kMsPerMinute / M;
    const double padBelow = std::max(0.0, m - rrDomain.lower);
    const double padAbove = std::max(0.0, rrDomain.upper - M);
    // Example: intervals of 800…1000 ms in an R-R range of 700…1100 give a span of 15 bpm and 100
    // ms of padding on each side. At 15/200 bpm per ms, that makes 52.5…82.5 bpm.
    const double lower = std::max(0.0, kMsPerMinute / M - padBelow / (M - m) * span);
    const double upper = kMsPerMinute / m + padAbove / (M - m) * span;
    // Falls back to 40…120 bpm if the padding leaves no positive width.
    if (upper > lower) return {lower, upper};
    return kFallbackHeartRateRange;
}

ClosedRange liveYDomain(ChartMetric metric, const QList<double> &rrValues) {
    const QList<double> kept = positive(rrValues);
    if (kept.empty()) return metric == ChartMetric::rr ? kEmptyLiveRRRange : kFallbackHeartRateRange;
    const auto [minIt, maxIt] = std::minmax_element(kept.begin(), kept.end());
    // Pads by a fifth of the spread but at least 15 ms, and keeps the lower end at 1 ms or more.
    // So 800 and 1000 ms give 760…1040 ms, and a lone 800 ms gives 785…815 ms.
    const double pad = std::max(15.0, 0.2 * (*maxIt - *minIt));
    const ClosedRange rrRange{std::max(1.0, *minIt - pad), *maxIt + pad};
    if (metric == ChartMetric::rr) return rrRange;
    // Heart rate reuses the session logic on this padded range; a lone interval takes its
    // single-value path, to about 73.6…76.4 bpm.
    return sessionYDomain(metric, kept, rrRange);
}

QJsonValue toJson(ChartMetric metric) { return storedText(metric); }

ChartMetric chartMetricFromJson(const QJsonValue &value) {
    const auto metric = chartMetricFromStoredText(json::toString(value, "chart metric"));
    if (!metric) throw json::JsonError("chart metric: unknown name");
    return *metric;
}

size_t qHash(ChartMetric metric, size_t seed) noexcept { return qHash(storedText(metric), seed); }

} // namespace rythmora
