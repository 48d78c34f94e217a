/*
 * Tests the pure functions behind the coherence card, which turn a RespirationCoherence
 * measurement into a verdict, an icon, a headline and caption, help and footnote texts, and
 * summary rows. measured() builds a measurement that passes the quality checks. The verdict table
 * then varies staleness, quality, the LF energy ratio and the coherence against the significance
 * threshold, including boundaries and NaN. The help constants are shared by the verdict table and
 * the band test.
 */
#include "views/coherence_card_model.h"

#include "tests/views/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;

namespace {

// Stands for a figure that is not a number, to check how each text handles it.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// A measurement good enough for a verdict: enough segments, a coherence value, current algorithm.
RespirationCoherence measured(double ratio, double coherenceLf, double threshold) {
    // Only these fields are set; the stale and degraded flags and the breathing peak keep the
    // struct's defaults.
    RespirationCoherence c;
    c.hasCoherence = true;
    c.segmentCount = 5;
    c.segmentSeconds = 64;
    c.respirationLfPowerRatio = ratio;
    c.coherenceLf = coherenceLf;
    c.significanceLevel95 = threshold;
    return c;
}

const QString kStaleHelp =
    "These values were produced by an earlier version of the algorithm. Re-analyse the "
    "recording to refresh them.";
const QString kTooFewHelp =
    "Not enough averaged segments to publish a coherence measurement. Record at least three minutes.";
const QString kCoupledHelp =
    "Part of the breathing energy falls in the LF band and the R-R fluctuations there "
    "are linearly coupled to it.";
const QString kUncoupledHelp = "Part of the breathing energy falls in the LF band, but the R-R fluctuations "
                               "there are not linearly coupled "
                               "to it. A non-linear or indirect influence is not ruled out.";
const QString kAboveHelp =
    "Breathing is above 0.15 Hz and almost no breathing energy falls in the LF band: the "
    "LF power cannot be attributed to the respiratory fundamental.";

} // namespace

TEST(CoherenceCardLogicTest, VerdictSymbolsTextsAndHelp) {
    // The figures alone would give a linked verdict; staleness overrides them.
    RespirationCoherence stale = measured(0.5, 0.9, 0.3);
    stale.isStale = true;
    RespirationCoherence noCoherence = measured(0.5, 0.9, 0.3);
    noCoherence.hasCoherence = false;
    // No coherence value, with only three segments, reads as too few segments.
    noCoherence.segmentCount = 3;
    RespirationCoherence degraded = measured(0.5, 0.9, 0.3);
    degraded.isDegraded = true;

    struct Row {
        const char *name;
        RespirationCoherence c;
        RespirationSynthesis verdict;
        const char *icon;
        QString help;
    };
    // Rules traced from the rows: a measurement that is stale, degraded or without coherence is
    // inconclusive. Otherwise a ratio under 0.1, or NaN, means no influence. At 0.1 or more the
    // verdict is a link only when the coherence is strictly above the threshold, so 0.30 against
    // 0.30 and a NaN coherence both give energy without a link.
    const Row rows[] = {
        {"stale whatever the rest", stale, RespirationSynthesis::inconclusive, "info.circle", kStaleHelp},
        {"no coherence", noCoherence, RespirationSynthesis::inconclusive, "info.circle", kTooFewHelp},
        {"degraded", degraded, RespirationSynthesis::inconclusive, "info.circle", kTooFewHelp},
        {"ratio exactly 0.1 with a link", measured(0.1, 0.50, 0.30),
         RespirationSynthesis::respiratoryInfluence, "link", kCoupledHelp},
        {"coherence equal to the threshold is no link", measured(0.25, 0.30, 0.30),
         RespirationSynthesis::energyWithoutLinearLink, "questionmark.circle", kUncoupledHelp},
        {"ratio just below 0.1", measured(0.099, 0.9, 0.3), RespirationSynthesis::noRespiratoryInfluence,
         "wind", kAboveHelp},
        {"ratio not a number", measured(kNan, 0.9, 0.3), RespirationSynthesis::noRespiratoryInfluence, "wind",
         kAboveHelp},
        {"coherence not a number", measured(0.4, kNan, 0.3), RespirationSynthesis::energyWithoutLinearLink,
         "questionmark.circle", kUncoupledHelp},
    };
    for (const Row &row : rows) {
        const RespirationSynthesis verdict = row.c.synthesis();
        EXPECT_EQ(verdict, row.verdict) << row.name;
        EXPECT_EQ(coherenceVerdictIcon(verdict), QString::fromLatin1(row.icon)) << row.name;
        EXPECT_EQ(coherenceDetailText(row.c), row.help) << row.name;
        // Only a detected influence is accented, and every verdict but inconclusive shows the
        // summary rows.
        EXPECT_EQ(coherenceVerdictIsAccented(verdict), verdict == RespirationSynthesis::respiratoryInfluence);
        EXPECT_EQ(coherenceShowsSummaryRows(verdict), verdict != RespirationSynthesis::inconclusive)
            << row.name;
    }
    EXPECT_EQ(coherenceVerdictHeadline(RespirationSynthesis::inconclusive), "Measurement inconclusive");
    EXPECT_EQ(coherenceVerdictCaption(RespirationSynthesis::inconclusive),
              "Not enough averaged segments. Record at least three minutes.");
    EXPECT_EQ(coherenceVerdictHeadline(RespirationSynthesis::noRespiratoryInfluence),
              "No detectable breathing influence in the LF band");
    EXPECT_EQ(coherenceVerdictCaption(RespirationSynthesis::noRespiratoryInfluence),
              "Breathing stays above 0.15 Hz.");
    EXPECT_EQ(coherenceVerdictHeadline(RespirationSynthesis::respiratoryInfluence),
              "Breathing influence detected in the LF band");
    EXPECT_EQ(coherenceVerdictCaption(RespirationSynthesis::respiratoryInfluence),
              "Breathing energy in LF is linearly coupled to the R-R.");
    EXPECT_EQ(coherenceVerdictHeadline(RespirationSynthesis::energyWithoutLinearLink),
              "Breathing energy present in LF, no detectable linear link");
    EXPECT_EQ(coherenceVerdictCaption(RespirationSynthesis::energyWithoutLinearLink),
              "No linear coupling detected in LF.");
}

TEST(CoherenceCardLogicTest, FootnoteWhenStaleOrSegmented) {
    RespirationCoherence c;
    EXPECT_FALSE(coherenceShowsFootnote(c)); // not stale, no segment
    // Three segments alone show the footnote, without staleness.
    c.segmentCount = 3;
    EXPECT_TRUE(coherenceShowsFootnote(c));
    c.segmentCount = 0;
    // Staleness alone shows it, with no segments.
    c.isStale = true;
    EXPECT_TRUE(coherenceShowsFootnote(c));
}

TEST(CoherenceCardLogicTest, SummaryRowsWithTheBreathingRateFallback) {
    // 0.426 prints as 43 % (a rounded percentage) and 0.4567 as 0.46 (two decimals).
    RespirationCoherence c = measured(0.426, 0.4567, 0.3);
    c.respirationPeakFrequencyHz = 0.105;
    RespirationMetrics metrics;
    metrics.respirationRateCpm = 6.0;
    metrics.respirationRateHz = 0.1;

    const QList<CoherenceSummaryRow> withMetrics = breathingSummaryRows(c, metrics);
    // The rate row prints the rate per minute to one decimal and the frequency to three.
    const QList<CoherenceSummaryRow> expected{{"Breathing", "6.0 /min · 0.100 Hz"},
                                              {"Breathing energy in LF", "43 %"},
                                              {"Breathing–RR link in LF", "0.46"}};
    EXPECT_EQ(withMetrics, expected);
    // Without breathing metrics the coherence peak stands in: 60 × 0.105 = 6.3 per minute.
    EXPECT_EQ(breathingSummaryRows(c, std::nullopt)[0].value, "6.3 /min · 0.105 Hz");
}

TEST(CoherenceCardLogicTest, FiguresThatAreNotNumbersReadAsADash) {
    EXPECT_EQ(breathingLfEnergyRowText(kNan), "—"); // never "nan %"
    // Infinity is treated like NaN.
    EXPECT_EQ(breathingLfEnergyRowText(std::numeric_limits<double>::infinity()), "—");
    EXPECT_EQ(breathingLinkRowText(kNan), "—");
    // The rate row needs both figures; either one not being a number makes the whole row a dash.
    EXPECT_EQ(breathingRateRowText(kNan, 0.1), "—");
    EXPECT_EQ(breathingRateRowText(6, kNan), "—");
    // 0 and 1 map to the two ends of the percentage scale.
    EXPECT_EQ(breathingLfEnergyRowText(0), "0 %");
    EXPECT_EQ(breathingLfEnergyRowText(1), "100 %");
}

TEST(CoherenceCardLogicTest, HelpNamesTheCoherenceBandWhenTheRecordUsesAnother) {
    const RespirationCoherence c = measured(0.05, 0.1, 0.3);
    // With the standard LF band of 0.04–0.15 Hz, the help is exactly the verdict's text.
    EXPECT_EQ(coherenceHelpText(c, {0.04, 0.15, 0.40}), kAboveHelp);
    EXPECT_EQ(coherenceHelpText(c, {0.04, 0.15, 0.45}), kAboveHelp) << "only the LF band matters";
    // A different lower or upper LF bound, or a NaN bound, appends a note naming the 0.04 – 0.15
    // Hz band.
    for (const FrequencyBandCutoffs &other :
         {FrequencyBandCutoffs{0.04, 0.11, 0.40}, FrequencyBandCutoffs{0.05, 0.15, 0.40},
          FrequencyBandCutoffs{kNan, 0.15, 0.40}}) {
        const QString help = coherenceHelpText(c, other);
        EXPECT_TRUE(help.startsWith(kAboveHelp));
        EXPECT_TRUE(help.contains("0.04 – 0.15 Hz")) << help.toStdString();
    }
}
