/*
 * Tests the normative evaluation model: gauge clamping, value and range formatting that ignores
 * the C numeric locale, the fields that equality and hashing leave out, and how engine status
 * codes and stored texts map to NormativeStatus. It also covers the lookup that finds an
 * evaluation by metric key through aliases and case folding. One helper builds every evaluation,
 * deriving mean, SD and z-score from the given normal bounds.
 */
#include "model/normative_evaluation.h"

#include "engine/hrv_core.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace rythmora;

namespace {

// The mean is the midpoint of the bounds and the SD is the width divided by 1.34898. For example,
// bounds 30..70 give mean 50, SD ≈ 29.65, and z = 0 for measured 50. Each call draws a new random
// id, so two results never share one.
MetricNormativeEvaluation evaluation(const QString &identifier, double measured, double lower, double upper,
                                     const QString &unit, double gauge = 0.5, bool available = true,
                                     std::optional<QString> reason = std::nullopt) {
    const double mean = (lower + upper) / 2;
    const double sd = (upper - lower) / 1.34898;
    return {.id = QUuid::createUuid(),
            .metricName = QStringLiteral("Metric"),
            .metricIdentifier = identifier,
            .measuredValue = measured,
            .unit = unit,
            .expectedMean = mean,
            .expectedSD = sd,
            .lowerNormalBound = lower,
            .upperNormalBound = upper,
            .zScore = (measured - mean) / sd,
            .normalizedGaugePosition = gauge,
            .isAvailable = available,
            .unavailabilityReason = reason};
}

} // namespace

TEST(MetricNormativeEvaluationTest, GaugePositionIsClamped) {
    struct Row {
        double given;
        double stored;
    };
    // Values below 0 store as 0, values above 1 store as 1, and values inside are kept. Both ends
    // are inclusive.
    for (const Row row : {Row{-0.2, 0}, Row{1.7, 1}, Row{0.3, 0.3}, Row{0, 0}, Row{1, 1}})
        EXPECT_EQ(normativeGaugePosition(row.given), row.stored) << row.given;
    // NaN is not clamped to an end; it passes through as NaN.
    EXPECT_TRUE(std::isnan(normativeGaugePosition(std::numeric_limits<double>::quiet_NaN())));
}

TEST(MetricNormativeEvaluationTest, FormatsHfPowerWithoutDecimalsAndOthersWithOne) {
    struct Row {
        const char *identifier;
        double measured, lower, upper;
        const char *unit;
        const char *value;
        const char *range;
    };
    // For hfPower, 412.6 shows as 413 and the bounds as 183 and 699. For rmssd one decimal stays,
    // so 37.26 shows as 37.3 and 46.85 as 46.9.
    const Row rows[] = {
        {"hfPower", 412.6, 183.094058, 699.244174, "ms\xC2\xB2", "413 ms\xC2\xB2",
         "183 \xE2\x80\x93 699 ms\xC2\xB2"},
        {"rmssd", 37.26, 27.2, 46.85, "ms", "37.3 ms", "27.2 \xE2\x80\x93 46.9 ms"},
        // Only the exact identifier drops the decimal.
        {"HFPower", 412.6, 183.094058, 699.244174, "ms\xC2\xB2", "412.6 ms\xC2\xB2",
         "183.1 \xE2\x80\x93 699.2 ms\xC2\xB2"},
    };
    for (const Row &row : rows) {
        const auto e = evaluation(QString::fromUtf8(row.identifier), row.measured, row.lower, row.upper,
                                  QString::fromUtf8(row.unit));
        EXPECT_EQ(e.formattedMeasuredValue(), QString::fromUtf8(row.value)) << row.identifier;
        EXPECT_EQ(e.formattedExpectedRange(), QString::fromUtf8(row.range)) << row.identifier;
    }
}

TEST(MetricNormativeEvaluationTest, FormattingIgnoresTheLocale) {
    // The application switches the C library to the user's locale; a comma must not appear.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied before switching, because the string setlocale returns can be overwritten
    // by the next setlocale call.
    const std::string saved = previous ? previous : "C";
    // Tries two common spellings of the French locale name and skips the test if neither is
    // installed.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.utf8"))
        GTEST_SKIP() << "no French locale installed";
    const QString text = evaluation("rmssd", 37.26, 27.2, 46.85, "ms").formattedMeasuredValue();
    // Restored before the check, so later tests in the same process run under the previous numeric
    // locale even if the expectation fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, QStringLiteral("37.3 ms"));
}

// Id, display name, unit and gauge position may differ without breaking equality. The hash, taken
// here with seed 3, must agree, as QHash and QSet need.
TEST(MetricNormativeEvaluationTest, EqualityLeavesOutIdentityNameUnitAndGauge) {
    const auto a = evaluation("sdnn", 50, 30, 70, "ms", 0.4);
    MetricNormativeEvaluation b = a;
    b.id = QUuid::createUuid();
    b.metricName = QStringLiteral("Other name");
    b.unit = QStringLiteral("milliseconds");
    b.normalizedGaugePosition = 0.9;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 3), qHash(b, 3));

    // The metric identifier and availability do take part in equality.
    EXPECT_NE(a, evaluation("rmssd", 50, 30, 70, "ms", 0.4));
    EXPECT_NE(a, evaluation("sdnn", 50, 30, 70, "ms", 0.4, false));
    // An absent reason differs from a present one, even an empty one.
    EXPECT_NE(evaluation("hfPower", 1, 0, 2, "ms", 0.5, false),
              evaluation("hfPower", 1, 0, 2, "ms", 0.5, false, QString()));
}

// Codes other than the two named ones, such as 3 or -7, fall back to normal. Stored text is exact
// camelCase, so the display title is not accepted as stored text.
TEST(NormativeStatusTest, EngineCodesStoredTextsAndTitles) {
    EXPECT_EQ(normativeStatusFromEngineCode(HRV_CORE_STATUS_BELOW_NORMAL), NormativeStatus::belowNormal);
    EXPECT_EQ(normativeStatusFromEngineCode(HRV_CORE_STATUS_ABOVE_NORMAL), NormativeStatus::aboveNormal);
    EXPECT_EQ(normativeStatusFromEngineCode(3), NormativeStatus::normal);
    EXPECT_EQ(normativeStatusFromEngineCode(-7), NormativeStatus::normal);
    EXPECT_EQ(normativeStatusFromStoredText(QStringLiteral("aboveNormal")), NormativeStatus::aboveNormal);
    EXPECT_EQ(normativeStatusFromStoredText(QStringLiteral("Above Normal")), std::nullopt);
    EXPECT_EQ(displayTitle(NormativeStatus::belowNormal), QStringLiteral("Below Normal"));
}

TEST(NormativeEvaluationLookupTest, FoldsAliasesAndIgnoresCase) {
    const QList<MetricNormativeEvaluation> list{
        evaluation(QStringLiteral("meanHR"), 60, 55, 75, QStringLiteral("bpm")),
        evaluation(QStringLiteral("RMSSD"), 40, 20, 60, QStringLiteral("ms")),
        evaluation(QStringLiteral("sdnn"), 50, 30, 70, QStringLiteral("ms")),
        evaluation(QStringLiteral("hfpower"), 500, 100, 900, QStringLiteral("ms²")),
        evaluation(QStringLiteral("mean_hr"), 61, 55, 75, QStringLiteral("bpm")),
        evaluation(QStringLiteral("lfHf"), 2, 1, 3, QString()),
    };
    struct Row {
        const char *key;
        int expectedIndex; // -1: nothing
    };
    // "meanHR", "meanhr", "MEAN_HR" and "hr" all fold to the canonical key and find index 0, the
    // first identifier equal to it without case, not the later "mean_hr" at 4. "lf_hf" finds
    // nothing because it is not an alias and "lfHf" is compared as written.
    const Row rows[] = {
        {"meanHR", 0},  {"meanhr", 0},  {"MEAN_HR", 0},  {"hr", 0},   // every alias reaches the canonical key
        {"rmssd", 1},   {"Rmssd", 1},                                 // identifier compared without case
        {"sndd", 2},    {"SDNN", 2},                                  // the misspelling is a known alias
        {"hfPower", 3}, {"powerHF", 3}, {"hf_power", 3}, {"lfhf", 5}, // unknown keys still match without case
        {"lf_hf", -1},  {"", -1},       {"tinn", -1},
    };
    for (const Row &row : rows) {
        const MetricNormativeEvaluation *found = normativeEvaluation(list, QString::fromUtf8(row.key));
        if (row.expectedIndex < 0) {
            EXPECT_EQ(found, nullptr) << row.key;
        } else {
            EXPECT_EQ(found, &list[row.expectedIndex]) << row.key;
        }
    }
    // An evaluation identified by an alias is not found under the canonical key when it comes later,
    // and on its own it is not found at all: the key folds, the identifier does not.
    const QList<MetricNormativeEvaluation> aliasOnly{
        evaluation(QStringLiteral("mean_hr"), 61, 55, 75, "bpm")};
    // The only entry is identified "mean_hr", and identifiers are not folded, so the canonical key
    // misses it.
    EXPECT_EQ(normativeEvaluation(aliasOnly, QStringLiteral("meanHR")), nullptr);
    // An empty list always gives nullptr.
    EXPECT_EQ(normativeEvaluation({}, QStringLiteral("rmssd")), nullptr);
}
