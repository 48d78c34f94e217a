// One metric of a recording judged against the normal range of the subject's age bracket and sex.
// Recomputed with every analysis, so never stored.
#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rythmora {

// The case order is the engine's status code.
enum class NormativeStatus { belowNormal, normal, aboveNormal };

inline constexpr std::array<NormativeStatus, 3> kAllNormativeStatuses{
    NormativeStatus::belowNormal, NormativeStatus::normal, NormativeStatus::aboveNormal};

QString storedText(NormativeStatus status);
std::optional<NormativeStatus> normativeStatusFromStoredText(const QString &text);
QString displayTitle(NormativeStatus status);
inline QString description(NormativeStatus status) { return displayTitle(status); }
// An unknown code reads as `normal`.
NormativeStatus normativeStatusFromEngineCode(int32_t code);

size_t qHash(NormativeStatus status, size_t seed = 0) noexcept;

// The normal range is read as the interquartile range of a normal distribution (z = ±0.67449 at its
// bounds) and the gauge spans z = −3 … +3.
struct MetricNormativeEvaluation {
    // Gauge positions of the two normal bounds: 0.5 ∓ 0.67449 / 6.
    static constexpr double lowerGaugeNormalPosition = 0.387585;
    static constexpr double upperGaugeNormalPosition = 0.612415;

    QUuid id = {};
    QString metricName = {};
    QString metricIdentifier = {}; // "meanHR", "rmssd", "sdnn", "hfPower"
    double measuredValue = 0;
    QString unit = {};
    double expectedMean = 0;
    double expectedSD = 0;
    double lowerNormalBound = 0;
    double upperNormalBound = 0;
    double zScore = 0;
    NormativeStatus status = NormativeStatus::normal;
    // Within [0, 1] (see normativeGaugePosition); a NaN stays NaN.
    double normalizedGaugePosition = 0.5;
    // False when the norm does not apply (HF power under non-standard bands).
    bool isAvailable = true;
    std::optional<QString> unavailabilityReason = {};

    // HF power is shown without decimals, every other metric with one.
    QString formattedMeasuredValue() const;
    QString formattedExpectedRange() const;

    // Identity, display name, unit and gauge position take no part.
    friend bool operator==(const MetricNormativeEvaluation &a, const MetricNormativeEvaluation &b);
};

// A gauge position as an evaluation keeps it: clamped to [0, 1], a NaN left as it is.
double normativeGaugePosition(double position);

size_t qHash(const MetricNormativeEvaluation &evaluation, size_t seed = 0) noexcept;

// A metric key in the form evaluations are identified by: the known aliases ("mean_hr", "hr",
// "sndd", "hf_power", … in any case) fold to "meanHR", "rmssd", "sdnn" or "hfPower"; any other key
// is returned unchanged.
QString canonicalMetricKey(const QString &key);

// The first evaluation whose identifier equals the folded key without regard to case; null when
// none does. The pointer is into the list.
const MetricNormativeEvaluation *normativeEvaluation(const QList<MetricNormativeEvaluation> &evaluations,
                                                     const QString &key);

} // namespace rythmora
