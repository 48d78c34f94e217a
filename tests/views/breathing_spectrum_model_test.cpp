/*
 * Tests the functions that turn a report's respiration data into breathing-chart input: which
 * spectrum bins are drawn, the y maximum, the drawn points, the peak marker, and the text shown
 * when there is no spectrum. Helpers build RespirationCoherence lists and a zero report carrying
 * optional metrics and coherence, so each row varies one input. Rows are named so a failure says
 * which case broke.
 */
#include "views/breathing_spectrum_model.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rythmora;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The two lists may differ in length on purpose; the bins test relies on it.
RespirationCoherence coherenceWith(QList<double> frequencies, QList<double> psd) {
    RespirationCoherence c;
    c.frequencies = std::move(frequencies);
    c.respirationPsd = std::move(psd);
    return c;
}

ClinicalAnalysisReport reportWith(std::optional<RespirationMetrics> metrics,
                                  std::optional<RespirationCoherence> coherence) {
    // Starts from the zero report so only the respiration parts differ between rows.
    return ClinicalAnalysisReport::zero().withRespiration(std::move(metrics), std::move(coherence));
}

RespirationMetrics metricsAt(double hz, bool slow = false) {
    RespirationMetrics m;
    m.respirationRateHz = hz;
    // Breaths per minute are 60 × Hz, matching what the rate fields hold in real results.
    m.respirationRateCpm = 60 * hz;
    m.isSlowBreathingBias = slow;
    return m;
}

} // namespace

TEST(BreathingSpectrumLogicTest, BinsAndMaximumLeaveOutWhatIsNotDrawn) {
    struct Row {
        const char *name;
        RespirationCoherence coherence;
        QList<qsizetype> bins;
        double maximum;
        qsizetype drawnPoints;
    };
    // bins lists the indices kept: at most 0.5 Hz, with a PSD entry and a finite frequency.
    // maximum is the largest finite kept PSD, never below 1e-9. drawnPoints counts kept bins with
    // a finite PSD. In the first row, 0.5 Hz is still kept, giving a maximum of 3.
    const Row rows[] = {
        {"bins above 0.5 Hz count for nothing",
         coherenceWith({0.1, 0.5, 0.6, 0.7}, {2, 3, 50, 90}),
         {0, 1},
         3,
         2},
        {"the PSD list is shorter", coherenceWith({0.1, 0.2, 0.3}, {4, 5}), {0, 1}, 5, 2},
        {"a frequency that is not a number", coherenceWith({0.1, kNan, 0.3}, {4, 99, 5}), {0, 2}, 5, 2},
        {"PSD never above the floor", coherenceWith({0.1, 0.2}, {0, 1e-12}), {0, 1}, 1e-9, 2},
        {"no bin at or below 0.5 Hz", coherenceWith({0.6, 0.7}, {10, 20}), {}, 1e-9, 0},
        {"empty spectrum", coherenceWith({}, {}), {}, 1e-9, 0},
        {"non-finite PSD values neither draw nor scale",
         coherenceWith({0.1, 0.2, 0.3}, {kInf, 7, kNan}),
         {0, 1, 2},
         7,
         1},
        {"negative PSD keeps the floor", coherenceWith({0.1}, {-3}), {0}, 1e-9, 1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(breathingChartBins(row.coherence), row.bins) << row.name;
        // Exact equality holds because the maximum is taken from the input values, not computed.
        EXPECT_DOUBLE_EQ(breathingPsdMaximum(row.coherence), row.maximum) << row.name;
        EXPECT_EQ(breathingChartPoints(row.coherence).size(), row.drawnPoints) << row.name;
    }
}

// The peak takes its frequency and slow flag from the metrics when present, and its power always
// from the coherence. A rate of 0 or NaN gives no peak, even with a coherence peak.
TEST(BreathingSpectrumLogicTest, PeakPrefersTheBreathingRateAndKeepsTheCoherencePower) {
    RespirationCoherence c = coherenceWith({0.1, 0.2}, {1, 2});
    c.respirationPeakFrequencyHz = 0.23;
    c.respirationPeakPower = 42;
    RespirationCoherence zeroPeak = c;
    zeroPeak.respirationPeakFrequencyHz = 0;

    struct Row {
        const char *name;
        ClinicalAnalysisReport report;
        std::optional<BreathingPeak> peak;
    };
    const Row rows[] = {
        {"rate of the metrics, power of the coherence", reportWith(metricsAt(0.25), c),
         BreathingPeak{0.25, 42, false}},
        {"slow-breathing flag from the metrics", reportWith(metricsAt(0.25, true), c),
         BreathingPeak{0.25, 42, true}},
        {"coherence peak without metrics", reportWith(std::nullopt, c), BreathingPeak{0.23, 42, false}},
        {"peak at 0 Hz draws nothing", reportWith(std::nullopt, zeroPeak), std::nullopt},
        {"metrics rate of 0 wins over the coherence peak", reportWith(metricsAt(0), c), std::nullopt},
        {"rate not a number", reportWith(metricsAt(kNan), c), std::nullopt},
        {"no coherence result", reportWith(metricsAt(0.25), std::nullopt), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(breathingSpectrumPeak(row.report), row.peak) << row.name;
    // 0.25 Hz is 15 breaths a minute.
    EXPECT_DOUBLE_EQ((BreathingPeak{0.25, 0, false}.rateCpm()), 15.0);
}

// Checks decide in this order: coherence with empty lists gives notStored whatever the metrics;
// otherwise metrics without coherence give unavailable; nothing at all gives noData.
TEST(BreathingSpectrumLogicTest, UnavailableTextSaysWhyInThisOrder) {
    const QString notStored =
        "The breathing spectrum is not stored in the R-R file; the summary above is preserved.";
    const QString unavailable = "Breathing spectrum unavailable for this recording.";
    const QString noData =
        "This document contains no breathing data (imported file, or recording without the strap).";
    const RespirationCoherence emptySpectra;
    EXPECT_EQ(breathingSpectrumUnavailableText(reportWith(std::nullopt, std::nullopt)), noData);
    EXPECT_EQ(breathingSpectrumUnavailableText(reportWith(metricsAt(0.25), std::nullopt)), unavailable);
    EXPECT_EQ(breathingSpectrumUnavailableText(reportWith(std::nullopt, emptySpectra)), notStored);
    EXPECT_EQ(breathingSpectrumUnavailableText(reportWith(metricsAt(0.25), emptySpectra)), notStored);
    // A spectrum needs bins; metrics alone do not make one, and one bin without metrics does.
    EXPECT_FALSE(hasBreathingSpectrum(reportWith(metricsAt(0.25), emptySpectra)));
    EXPECT_TRUE(hasBreathingSpectrum(reportWith(std::nullopt, coherenceWith({0.1}, {1}))));
}
