/*
 * Table tests for the spectrum's text formatters. They cover the cursor read-out numbers, with one
 * decimal below 100 and locale-grouped integers above, and the axis labels, peak and respiration
 * labels and cutoff tags. They also cover the band editor's power figures, which are ungrouped
 * integers with non-finite or huge values shown as a dash.
 */
#include "views/spectrum_texts.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Fixed locales make the grouping separators deterministic: a comma in English and a dot in
// German.
const FormatLocale kEnglish{"en_US", "UTC"};
const FormatLocale kGerman{"de_DE", "UTC"};
} // namespace

TEST(SpectrumTextsTest, CursorReadOutNumbers) {
    struct Row {
        const char *name;
        double value;
        const char *psd;
        const char *bandPower;
    };
    // The form is chosen from the unrounded value. 99.96 is under 100, so it takes one decimal and
    // rounds to "100.0", while 100.4 takes the integer form. The band power always takes the
    // integer form, so 0.4 becomes "0". NaN and infinity both give a dash.
    const Row rows[] = {
        {"just under 100 rounds up in one decimal", 99.96, "100.0", "100"},
        {"100.4 loses its decimal", 100.4, "100", "100"},
        {"small value", 12.34, "12.3", "12"},
        {"half rounds away from zero", 1234.5, "1,235", "1,235"},
        {"large value grouped", 1234567.4, "1,234,567", "1,234,567"},
        {"band power under a half", 0.4, "0.4", "0"},
        {"zero", 0, "0.0", "0"},
        {"not a number", kNan, "—", "—"},
        {"infinite", kInf, "—", "—"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(cursorPSDText(row.value, kEnglish), QString::fromUtf8(row.psd)) << row.name;
        EXPECT_EQ(cursorBandPowerText(row.value, kEnglish), QString::fromUtf8(row.bandPower)) << row.name;
    }
    // The grouping follows the locale; the one-decimal form never does.
    EXPECT_EQ(cursorPSDText(1234.5, kGerman), "1.235");
    EXPECT_EQ(cursorPSDText(12.34, kGerman), "12.3");
    EXPECT_EQ(cursorFrequencyText(0.1234), "0.12 Hz");
    EXPECT_EQ(peakBadgeText("LF"), "LF PEAK");
}

TEST(SpectrumTextsTest, ChartLabels) {
    // The six axis marks run from 0 to 0.5 Hz in steps of 0.1, each labelled with two decimals and
    // the unit. A NaN position has no label.
    const double marks[] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5};
    const char *labels[] = {"0.00 Hz", "0.10 Hz", "0.20 Hz", "0.30 Hz", "0.40 Hz", "0.50 Hz"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kFrequencyAxisMarks[i], marks[i]);
        EXPECT_EQ(frequencyAxisLabel(marks[i]), QString::fromLatin1(labels[i]));
    }
    EXPECT_EQ(frequencyAxisLabel(kNan), std::nullopt);
    EXPECT_EQ(spectralPeakLabelText("LF Peak", 0.1), "LF Peak 0.10 Hz");
    EXPECT_EQ(respirationRateLabelText(0.25, 15), "Resp 0.25 Hz (15.0 cpm)");
    EXPECT_EQ(respirationRateSymbolName(false), "wind");
    EXPECT_EQ(respirationRateSymbolName(true), "exclamationmark.triangle.fill");
    EXPECT_EQ(cutoffTagText(0.15), "0.15 Hz");
}

TEST(SpectrumTextsTest, BandEditorFigures) {
    struct Row {
        double power;
        const char *text;
    };
    // Band and total power share one format: rounded integer, no grouping, and negatives clamped
    // to "0" (-0.4). 1e30 is treated like a non-finite value and shows a dash.
    const Row rows[] = {{1234.5, "1235 ms²"},       {1234.49, "1234 ms²"}, {0, "0 ms²"}, {-0.4, "0 ms²"},
                        {12345678, "12345678 ms²"}, {kNan, "—"},           {1e30, "—"},  {-kInf, "—"}};
    for (const Row &row : rows) {
        EXPECT_EQ(bandPowerText(row.power), QString::fromUtf8(row.text)) << row.power;
        EXPECT_EQ(totalPowerText(row.power), QString::fromUtf8(row.text)) << row.power;
    }
    EXPECT_EQ(cutoffValueText(0.04), "0.04 Hz");
    EXPECT_EQ(cutoffValueText(0.4), "0.40 Hz");
    EXPECT_EQ(bandRangeText(0.04, 0.15), "0.04 – 0.15 Hz");
}
