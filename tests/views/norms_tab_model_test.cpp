/*
 * Tests the pure logic behind the norms tab: when the layout counts as compact, which evaluation
 * fills each card in the fixed card order, and how measured values and range captions are
 * formatted.
 */
#include "views/norms_tab_model.h"

#include "tests/views/qt_printers.h"
#include "views/size_class.h"

#include <gtest/gtest.h>

using namespace rythmora;

namespace {

// Uses the identifier as the metric name too, puts the expected mean halfway between the bounds,
// and fixes the SD at 1, since only the bounds and the measured value matter here.
MetricNormativeEvaluation evaluation(const QString &identifier, double measured, double lower, double upper,
                                     const QString &unit) {
    return {.id = QUuid::createUuid(),
            .metricName = identifier,
            .metricIdentifier = identifier,
            .measuredValue = measured,
            .unit = unit,
            .expectedMean = (lower + upper) / 2,
            .expectedSD = 1,
            .lowerNormalBound = lower,
            .upperNormalBound = upper};
}

} // namespace

TEST(NormsTabLogicTest, LayoutIsCompactOnlyWhenToldSo) {
    EXPECT_TRUE(isCompactLayout(SizeClass::compact));
    EXPECT_FALSE(isCompactLayout(SizeClass::regular));
    EXPECT_FALSE(isCompactLayout(std::nullopt));
}

// Matching ignores case, so RMSSD and HFPOWER fill their cards. The alias mean_hr matches no key.
// The card at index 1 has no evaluation in the list, so the lookup returns nullptr.
TEST(NormsTabLogicTest, CardsFollowTheFixedOrderAndMatchWithoutCase) {
    const QList<MetricNormativeEvaluation> evaluations{
        evaluation("meanHR", 62, 55, 75, "bpm"),
        evaluation("HFPOWER", 812, 300, 1200, "ms²"),
        evaluation("mean_hr", 70, 55, 75, "bpm"), // an alias as identifier fills no card
        evaluation("RMSSD", 41, 20, 60, "ms"),
    };
    const auto &keys = normativeCardKeys();
    ASSERT_EQ(keys.size(), 4u);
    const MetricNormativeEvaluation *expected[] = {&evaluations[3], nullptr, &evaluations[0],
                                                   &evaluations[1]};
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(normativeEvaluation(evaluations, keys[i]), expected[i]) << keys[i].toStdString();
}

// For hfPower, the measured value and the norm are rounded to whole numbers (812.6 gives 813, and
// the bounds give 300 – 1200), while the below and above captions keep one decimal (300.2 and
// 1200.0). The rmssd row keeps one decimal everywhere.
TEST(NormsTabLogicTest, HfPowerCaptionsKeepOneDecimalWhileItsValuesHaveNone) {
    struct Row {
        MetricNormativeEvaluation e;
        const char *measured;
        const char *below;
        const char *norm;
        const char *above;
    };
    const Row rows[] = {
        {evaluation("hfPower", 812.6, 300.25, 1199.96, "ms²"), "Measured: 813 ms²", "Below (< 300.2)",
         "Expected norm: 300 – 1200 ms²", "Above (> 1200.0)"},
        {evaluation("rmssd", 41.26, 19.94, 60.0, "ms"), "Measured: 41.3 ms", "Below (< 19.9)",
         "Expected norm: 19.9 – 60.0 ms", "Above (> 60.0)"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(normativeMeasuredText(row.e), row.measured);
        const auto captions = normativeRangeCaptionTexts(row.e);
        EXPECT_EQ(captions[0], row.below);
        EXPECT_EQ(captions[1], row.norm);
        EXPECT_EQ(captions[2], row.above);
    }
}
