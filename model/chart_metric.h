// Whether the R-R charts show each beat as its interval in ms or as the heart rate in bpm, and
// everything that depends on that choice. Data stay in ms; only displayed values are converted.
#pragma once

#include "model/closed_range.h"

#include <QJsonValue>
#include <QString>

#include <QList>
#include <array>
#include <cstddef>
#include <optional>

namespace rythmora {

enum class ChartMetric { rr, heartRate };

inline constexpr std::array<ChartMetric, 2> kAllChartMetrics{ChartMetric::rr, ChartMetric::heartRate};

QString storedText(ChartMetric metric);
std::optional<ChartMetric> chartMetricFromStoredText(const QString &text);

QString shortLabel(ChartMetric metric);
QString chartTitle(ChartMetric metric);
QString axisTitle(ChartMetric metric);
QString unit(ChartMetric metric);

// Heart rate is 60000 / R-R; an interval that is not positive shows as 0.
double valueFromRRMs(ChartMetric metric, double rrMs);
// Rounded half away from zero, a space and the unit; not localised.
QString axisLabel(ChartMetric metric, double value);
ClosedRange mapDomain(ChartMetric metric, ClosedRange rrDomain);
// Vertical range of the full-record chronogram, from the corrected intervals and the R-R chart's range.
ClosedRange sessionYDomain(ChartMetric metric, const QList<double> &correctedRRMs, ClosedRange rrDomain);
// Vertical range of the live rolling chart.
ClosedRange liveYDomain(ChartMetric metric, const QList<double> &rrValues);

QJsonValue toJson(ChartMetric metric);
ChartMetric chartMetricFromJson(const QJsonValue &value);

size_t qHash(ChartMetric metric, size_t seed = 0) noexcept;

} // namespace rythmora
