#include "model/normative_evaluation.h"

#include "engine/hrv_core.h"
#include "model/text_format.h"

#include <QHashFunctions>

#include <charconv>
#include <utility>

namespace rythmora {

static_assert(static_cast<int>(NormativeStatus::belowNormal) == HRV_CORE_STATUS_BELOW_NORMAL);
static_assert(static_cast<int>(NormativeStatus::normal) == HRV_CORE_STATUS_NORMAL);
static_assert(static_cast<int>(NormativeStatus::aboveNormal) == HRV_CORE_STATUS_ABOVE_NORMAL);

namespace {

// printf-style "%.Nf" that ignores the C library's locale, which the application switches to the user's.
QString fixed(double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return QStringLiteral("?");
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

int decimalsFor(const QString &metricIdentifier) {
    return metricIdentifier == QLatin1String("hfPower") ? 0 : 1;
}

} // namespace

QString storedText(NormativeStatus status) {
    switch (status) {
    case NormativeStatus::belowNormal:
        return QStringLiteral("belowNormal");
    case NormativeStatus::normal:
        return QStringLiteral("normal");
    case NormativeStatus::aboveNormal:
        return QStringLiteral("aboveNormal");
    }
    return QStringLiteral("normal");
}

std::optional<NormativeStatus> normativeStatusFromStoredText(const QString &text) {
    for (NormativeStatus status : kAllNormativeStatuses)
        if (storedText(status) == text) return status;
    return std::nullopt;
}

QString displayTitle(NormativeStatus status) {
    switch (status) {
    case NormativeStatus::belowNormal:
        return localizedText("Below Normal");
    case NormativeStatus::normal:
        return localizedText("Normal");
    case NormativeStatus::aboveNormal:
        return localizedText("Above Normal");
    }
    return {};
}

NormativeStatus normativeStatusFromEngineCode(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kAllNormativeStatuses.size()))
        return NormativeStatus::normal;
    return kAllNormativeStatuses[static_cast<size_t>(code)];
}

size_t qHash(NormativeStatus status, size_t seed) noexcept { return qHash(storedText(status), seed); }

MetricNormativeEvaluation::MetricNormativeEvaluation(QUuid id, QString metricName, QString metricIdentifier,
                                                     double measuredValue, QString unit, double expectedMean,
                                                     double expectedSD, double lowerNormalBound,
                                                     double upperNormalBound, double zScore,
                                                     NormativeStatus status, double normalizedGaugePosition,
                                                     bool isAvailable,
                                                     std::optional<QString> unavailabilityReason)
    : id_(id), metricName_(std::move(metricName)), metricIdentifier_(std::move(metricIdentifier)),
      measuredValue_(measuredValue), unit_(std::move(unit)), expectedMean_(expectedMean),
      expectedSD_(expectedSD), lowerNormalBound_(lowerNormalBound), upperNormalBound_(upperNormalBound),
      zScore_(zScore), status_(status),
      normalizedGaugePosition_(normalizedGaugePosition <= 0  ? 0.0
                               : normalizedGaugePosition > 1 ? 1.0
                                                             : normalizedGaugePosition),
      isAvailable_(isAvailable), unavailabilityReason_(std::move(unavailabilityReason)) {}

QString MetricNormativeEvaluation::formattedMeasuredValue() const {
    return fixed(measuredValue_, decimalsFor(metricIdentifier_)) + QLatin1Char(' ') + unit_;
}

QString MetricNormativeEvaluation::formattedExpectedRange() const {
    const int decimals = decimalsFor(metricIdentifier_);
    return fixed(lowerNormalBound_, decimals) + QStringLiteral(" \u2013 ") +
           fixed(upperNormalBound_, decimals) + QLatin1Char(' ') + unit_;
}

bool operator==(const MetricNormativeEvaluation &a, const MetricNormativeEvaluation &b) {
    return a.metricIdentifier_ == b.metricIdentifier_ && a.measuredValue_ == b.measuredValue_ &&
           a.expectedMean_ == b.expectedMean_ && a.expectedSD_ == b.expectedSD_ &&
           a.lowerNormalBound_ == b.lowerNormalBound_ && a.upperNormalBound_ == b.upperNormalBound_ &&
           a.zScore_ == b.zScore_ && a.status_ == b.status_ && a.isAvailable_ == b.isAvailable_ &&
           a.unavailabilityReason_ == b.unavailabilityReason_;
}

size_t qHash(const MetricNormativeEvaluation &e, size_t seed) noexcept {
    seed = qHashMulti(seed, e.metricIdentifier(), e.measuredValue(), e.expectedMean(), e.expectedSD(),
                      e.lowerNormalBound(), e.upperNormalBound(), e.zScore(), e.status(), e.isAvailable(),
                      e.unavailabilityReason().has_value());
    return e.unavailabilityReason() ? qHash(*e.unavailabilityReason(), seed) : seed;
}

QString canonicalMetricKey(const QString &key) {
    const QString folded = key.toLower();
    if (folded == u"meanhr" || folded == u"mean_hr" || folded == u"hr") return QStringLiteral("meanHR");
    if (folded == u"rmssd") return QStringLiteral("rmssd");
    if (folded == u"sdnn" || folded == u"sndd") return QStringLiteral("sdnn");
    if (folded == u"hfpower" || folded == u"powerhf" || folded == u"hf_power")
        return QStringLiteral("hfPower");
    return key;
}

const MetricNormativeEvaluation *normativeEvaluation(const QList<MetricNormativeEvaluation> &evaluations,
                                                     const QString &key) {
    const QString wanted = canonicalMetricKey(key);
    for (const MetricNormativeEvaluation &evaluation : evaluations)
        if (evaluation.metricIdentifier().compare(wanted, Qt::CaseInsensitive) == 0) return &evaluation;
    return nullptr;
}

} // namespace rythmora
