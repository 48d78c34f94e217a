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
class MetricNormativeEvaluation {
  public:
    // Gauge positions of the two normal bounds: 0.5 ∓ 0.67449 / 6.
    static constexpr double lowerGaugeNormalPosition = 0.387585;
    static constexpr double upperGaugeNormalPosition = 0.612415;

    // The gauge position is clamped to [0, 1]; a NaN stays NaN.
    MetricNormativeEvaluation(QUuid id, QString metricName, QString metricIdentifier, double measuredValue,
                              QString unit, double expectedMean, double expectedSD, double lowerNormalBound,
                              double upperNormalBound, double zScore, NormativeStatus status,
                              double normalizedGaugePosition, bool isAvailable,
                              std::optional<QString> unavailabilityReason);

    const QUuid &id() const { return id_; }
    const QString &metricName() const { return metricName_; }
    const QString &metricIdentifier() const {
        return metricIdentifier_;
    } // "meanHR", "rmssd", "sdnn", "hfPower"
    double measuredValue() const { return measuredValue_; }
    const QString &unit() const { return unit_; }
    double expectedMean() const { return expectedMean_; }
    double expectedSD() const { return expectedSD_; }
    double lowerNormalBound() const { return lowerNormalBound_; }
    double upperNormalBound() const { return upperNormalBound_; }
    double zScore() const { return zScore_; }
    NormativeStatus status() const { return status_; }
    double normalizedGaugePosition() const { return normalizedGaugePosition_; }
    // False when the norm does not apply (HF power under non-standard bands).
    bool isAvailable() const { return isAvailable_; }
    const std::optional<QString> &unavailabilityReason() const { return unavailabilityReason_; }

    // HF power is shown without decimals, every other metric with one.
    QString formattedMeasuredValue() const;
    QString formattedExpectedRange() const;

    // Identity, display name, unit and gauge position take no part.
    friend bool operator==(const MetricNormativeEvaluation &a, const MetricNormativeEvaluation &b);

  private:
    QUuid id_;
    QString metricName_;
    QString metricIdentifier_;
    double measuredValue_;
    QString unit_;
    double expectedMean_;
    double expectedSD_;
    double lowerNormalBound_;
    double upperNormalBound_;
    double zScore_;
    NormativeStatus status_;
    double normalizedGaugePosition_;
    bool isAvailable_;
    std::optional<QString> unavailabilityReason_;
};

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
