/*
 * Checks how ChartMetric turns R-R intervals in milliseconds into plotted values, axis labels and
 * y-axis ranges, and how it is stored in JSON. heartRate shows 60000 divided by the interval, so
 * mapping a range swaps and inverts its bounds, while rr passes values through unchanged. Range
 * checks compare within kTolerance because the expected heart-rate bounds are rounded decimals.
 */
#include "model/chart_metric.h"

#include "model/json_support.h"

#include <QJsonValue>
#include <gtest/gtest.h>

using namespace rythmora;

namespace {

constexpr double kTolerance = 1e-3; // bpm or ms

// Checks each bound on its own and tags any failure with the row's name.
void expectRange(ClosedRange actual, double lower, double upper, const char *name) {
    EXPECT_NEAR(actual.lower, lower, kTolerance) << name;
    EXPECT_NEAR(actual.upper, upper, kTolerance) << name;
}

} // namespace

TEST(ChartMetricTest, ConvertsIntervalsToDisplayedValues) {
    EXPECT_EQ(valueFromRRMs(ChartMetric::rr, 800), 800);
    // 60000 / 800 = 75 bpm. A zero or negative interval gives 0 instead of a division by zero or a
    // negative rate.
    EXPECT_EQ(valueFromRRMs(ChartMetric::heartRate, 800), 75);
    EXPECT_EQ(valueFromRRMs(ChartMetric::heartRate, 0), 0);
    EXPECT_EQ(valueFromRRMs(ChartMetric::heartRate, -5), 0);
}

TEST(ChartMetricTest, AxisLabelsRoundHalfAwayFromZero) {
    // Halves round away from zero: 74.5 becomes 75 and -0.5 becomes -1.
    EXPECT_EQ(axisLabel(ChartMetric::heartRate, 74.5), QStringLiteral("75 bpm"));
    EXPECT_EQ(axisLabel(ChartMetric::rr, -0.5), QStringLiteral("-1 ms"));
    EXPECT_EQ(axisLabel(ChartMetric::rr, 812.4), QStringLiteral("812 ms"));
}

TEST(ChartMetricTest, MapsRRDomainToHeartRate) {
    // 600..1200 ms maps to 60000/1200 = 50 up to 60000/600 = 100. A zero lower bound gives the
    // 40..120 bpm fallback instead of dividing by zero.
    expectRange(mapDomain(ChartMetric::heartRate, {600, 1200}), 50, 100, "600..1200");
    expectRange(mapDomain(ChartMetric::heartRate, {0, 1000}), 40, 120, "zero lower bound");
    expectRange(mapDomain(ChartMetric::rr, {0, 1000}), 0, 1000, "rr unchanged");
}

TEST(ChartMetricTest, LiveRanges) {
    struct Row {
        const char *name;
        ChartMetric metric;
        QList<double> values;
        double lower, upper;
    };
    // Heart-rate expectations: 60000 divided by the padded R-R bounds, with the proportional margins
    // worked out by hand for [700, 900] (span 85.714 - 66.667, margins 40 ms each side over 200 ms).
    const Row rows[] = {
        {"empty rr", ChartMetric::rr, {}, 600, 900},
        {"empty heart rate", ChartMetric::heartRate, {}, 40, 120},
        {"single rr", ChartMetric::rr, {800}, 785, 815},
        {"single heart rate", ChartMetric::heartRate, {800}, 60000.0 / 815, 60000.0 / 785},
        {"two rr", ChartMetric::rr, {700, 900}, 660, 940},
        {"two heart rate", ChartMetric::heartRate, {700, 900}, 62.857142857, 89.523809524},
        {"lower bound held at 1 ms", ChartMetric::rr, {10, 12}, 1, 27},
        {"non-positive values ignored", ChartMetric::rr, {0, 800, -3}, 785, 815},
        {"only non-positive values", ChartMetric::heartRate, {0, -3}, 40, 120},
    };
    // A single 800 ms value is padded by 15 ms each side, giving 785..815. {700, 900} gets 40 ms
    // each side, giving 660..940. {10, 12} also gets 15 ms each side, which would put the lower
    // bound at -5, so it is held at 1 and the upper bound is 27. Values of zero or below are
    // dropped before any of this.
    for (const Row &row : rows)
        expectRange(liveYDomain(row.metric, row.values), row.lower, row.upper, row.name);
}

// Each row gives the data and the R-R range the session uses. Flat data at 1000 ms maps the range
// itself, from 60000/1100 up to 60000/900. With no data and a zero bound, the result is the
// 40..120 fallback.
TEST(ChartMetricTest, SessionRanges) {
    struct Row {
        const char *name;
        ChartMetric metric;
        QList<double> values;
        ClosedRange rr;
        double lower, upper;
    };
    const Row rows[] = {
        {"rr unchanged", ChartMetric::rr, {700, 900}, {600, 1000}, 600, 1000},
        {"proportional margins", ChartMetric::heartRate, {700, 900}, {600, 1000}, 57.142857143, 95.238095238},
        {"flat data maps the range",
         ChartMetric::heartRate,
         {1000, 1000},
         {900, 1100},
         54.545454545,
         66.666666667},
        {"no data, zero bound", ChartMetric::heartRate, {}, {0, 1000}, 40, 120},
        // A range above the data gives no margin below, and the lower bound never goes negative.
        {"range tighter than data",
         ChartMetric::heartRate,
         {700, 900},
         {800, 850},
         60000.0 / 900,
         60000.0 / 700},
    };
    for (const Row &row : rows)
        expectRange(sessionYDomain(row.metric, row.values, row.rr), row.lower, row.upper, row.name);
}

// The stored text is case-sensitive and a boolean is refused. An unknown stored text such as bpm
// gives nullopt rather than throwing.
TEST(ChartMetricTest, TextsAndJson) {
    EXPECT_EQ(shortLabel(ChartMetric::rr), QStringLiteral("RR"));
    EXPECT_EQ(shortLabel(ChartMetric::heartRate), QStringLiteral("FC"));
    EXPECT_EQ(chartTitle(ChartMetric::heartRate), QStringLiteral("Heart Rate Chronogram"));
    EXPECT_EQ(axisTitle(ChartMetric::rr), QStringLiteral("RR (ms)"));

    for (ChartMetric metric : kAllChartMetrics)
        EXPECT_EQ(chartMetricFromJson(toJson(metric)), metric);
    EXPECT_EQ(toJson(ChartMetric::heartRate), QJsonValue(QStringLiteral("heartRate")));
    EXPECT_THROW(chartMetricFromJson(QJsonValue(QStringLiteral("HeartRate"))), json::JsonError);
    EXPECT_THROW(chartMetricFromJson(QJsonValue(true)), json::JsonError);
    EXPECT_EQ(chartMetricFromStoredText(QStringLiteral("bpm")), std::nullopt);
}
