/*
 * Converts NormativeStatus to and from stored text, display titles and engine codes, and formats,
 * compares and hashes metric evaluations. Stored text is the only form read back, through
 * normativeStatusFromStoredText. An engine code is the enumerator's position, which the
 * static_asserts tie to the engine's constants. A lookup by metric key folds the key with
 * canonicalMetricKey first. Numbers are written with to_chars, so the output does not follow the C
 * library's locale.
 */
#include "model/normative_evaluation.h"

#include "engine/hrv_core.h"
#include "model/text_format.h"

#include <QHashFunctions>

#include <charconv>
#include <utility>

namespace rythmora {

// These assertions pin the enum order that normativeStatusFromEngineCode indexes into
// kAllNormativeStatuses with; reordering the cases stops compilation.
static_assert(static_cast<int>(NormativeStatus::belowNormal) == HRV_CORE_STATUS_BELOW_NORMAL);
static_assert(static_cast<int>(NormativeStatus::normal) == HRV_CORE_STATUS_NORMAL);
static_assert(static_cast<int>(NormativeStatus::aboveNormal) == HRV_CORE_STATUS_ABOVE_NORMAL);

namespace {

// printf-style "%.Nf" that ignores the C library's locale, which the application switches to the user's.
QString fixed(double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Formatting failure shows "?" instead of an empty text.
    if (result.ec != std::errc()) return QStringLiteral("?");
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

int decimalsFor(const QString &metricIdentifier) {
    // The comparison is exact and case-sensitive. For example, hfPower 1234.56 gives "1235", and
    // rmssd 42.26 gives "42.3".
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
    // This is reached only by a value outside the three cases, which is written as "normal".
    return QStringLiteral("normal");
}

std::optional<NormativeStatus> normativeStatusFromStoredText(const QString &text) {
    // The text must match exactly, including case; any other text, the empty one included, gives
    // none.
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
    // The code is the index into kAllNormativeStatuses: 2 gives aboveNormal, while −1 or 3 give
    // normal.
    if (code < 0 || code >= static_cast<int32_t>(kAllNormativeStatuses.size()))
        return NormativeStatus::normal;
    return kAllNormativeStatuses[static_cast<size_t>(code)];
}

// Each status has distinct stored text, so hashing the text agrees with equality of statuses.
size_t qHash(NormativeStatus status, size_t seed) noexcept { return qHash(storedText(status), seed); }

double normativeGaugePosition(double position) {
    // A NaN fails both comparisons and is returned unchanged. For example, −0.2 gives 0, 1.4 gives
    // 1 and 0.3 gives 0.3.
    if (position <= 0) return 0.0;
    return position > 1 ? 1.0 : position;
}

QString MetricNormativeEvaluation::formattedMeasuredValue() const {
    return fixed(measuredValue, decimalsFor(metricIdentifier)) + QLatin1Char(' ') + unit;
}

QString MetricNormativeEvaluation::formattedExpectedRange() const {
    const int decimals = decimalsFor(metricIdentifier);
    // Both bounds use the same decimals, joined by an en dash and followed by the unit, as in
    // "20.0 – 55.0" plus the unit.
    return fixed(lowerNormalBound, decimals) + QStringLiteral(" \u2013 ") +
           fixed(upperNormalBound, decimals) + QLatin1Char(' ') + unit;
}

bool operator==(const MetricNormativeEvaluation &a, const MetricNormativeEvaluation &b) {
    // The fields are compared with plain ==, so an evaluation with a NaN in any numeric field is
    // not equal even to itself.
    return a.metricIdentifier == b.metricIdentifier && a.measuredValue == b.measuredValue &&
           a.expectedMean == b.expectedMean && a.expectedSD == b.expectedSD &&
           a.lowerNormalBound == b.lowerNormalBound && a.upperNormalBound == b.upperNormalBound &&
           a.zScore == b.zScore && a.status == b.status && a.isAvailable == b.isAvailable &&
           a.unavailabilityReason == b.unavailabilityReason;
}

size_t qHash(const MetricNormativeEvaluation &e, size_t seed) noexcept {
    // The same fields as operator== are hashed, so equal evaluations hash alike. The has_value
    // flag goes in first, so an absent reason and an empty reason hash differently.
    seed = qHashMulti(seed, e.metricIdentifier, e.measuredValue, e.expectedMean, e.expectedSD,
                      e.lowerNormalBound, e.upperNormalBound, e.zScore, e.status, e.isAvailable,
                      e.unavailabilityReason.has_value());
    return e.unavailabilityReason ? qHash(*e.unavailabilityReason, seed) : seed;
}

QString canonicalMetricKey(const QString &key) {
    // Folding is done on the lower-cased key, so "HF_Power" gives "hfPower". An unknown key such
    // as "lfPower" comes back with its original case.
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
        if (evaluation.metricIdentifier.compare(wanted, Qt::CaseInsensitive) == 0) return &evaluation;
    return nullptr;
}

} // namespace rythmora
