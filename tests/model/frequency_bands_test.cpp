/*
 * Checks band cutoffs and the frequency-domain results built on them. Cutoffs supplied by a user
 * are clamped into 0.02..0.48, rounded to two decimals and kept 0.02 apart. Read from JSON they
 * are taken as stored. Near-matches are recognised as named presets within a small tolerance. On
 * the metrics side, the tests cover PSD interpolation, band power looked up by name, peak points
 * limited to the LF or HF range, and the nearest-bin readout on the all-zero spectrum. Equality,
 * and hashing that agrees with it, is checked for both types.
 */
#include "model/frequency_band_cutoffs.h"
#include "model/frequency_domain_metrics.h"
#include "model/time_domain_metrics.h"

#include "model/json_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <limits>

using namespace rythmora;

TEST(FrequencyBandCutoffsTest, Clamping) {
    struct Row {
        const char *name;
        double in[3];
        double out[3];
    };
    // Worked rows: all zero becomes 0.02, 0.04, 0.06. All at 0.5 is held to 0.48 and pushed down
    // to 0.46 and 0.44. In the rounding row, 0.125 becomes 0.13 and 0.135 becomes 0.14, then is
    // raised to 0.15. A cutoff below the one before it is raised, so crossed 0.05 becomes 0.12; an
    // overly high one is held at 0.48.
    const Row rows[] = {
        {"standard unchanged", {0.04, 0.15, 0.40}, {0.04, 0.15, 0.40}},
        {"all zero", {0, 0, 0}, {0.02, 0.04, 0.06}},
        {"all at the top", {0.5, 0.5, 0.5}, {0.44, 0.46, 0.48}},
        {"half rounds away from zero", {0.045, 0.15, 0.4}, {0.05, 0.15, 0.4}},
        {"rounded then raised to keep the gap", {0.125, 0.135, 0.4}, {0.13, 0.15, 0.4}},
        {"crossed cutoffs", {0.10, 0.05, 0.60}, {0.10, 0.10 + 0.02, 0.48}},
        {"negative first cutoff", {-1, 0.3, 0.1}, {0.02, 0.3, 0.32}},
        {"infinities held at the limits",
         {-std::numeric_limits<double>::infinity(), 0.2, std::numeric_limits<double>::infinity()},
         {0.02, 0.2, 0.48}},
        // A NaN is replaced by the standard value so it never reaches stored state.
        {"NaN replaced", {std::numeric_limits<double>::quiet_NaN(), 0.2, 0.4}, {0.04, 0.2, 0.4}},
    };
    for (const Row &row : rows) {
        const auto c = FrequencyBandCutoffs::clamped(row.in[0], row.in[1], row.in[2]);
        // EXPECT_DOUBLE_EQ allows a few units of last-place difference, since 0.10 + 0.02 is not
        // exactly 0.12 in binary.
        EXPECT_DOUBLE_EQ(c.vlfLfCutoff, row.out[0]) << row.name;
        EXPECT_DOUBLE_EQ(c.lfHfCutoff, row.out[1]) << row.name;
        EXPECT_DOUBLE_EQ(c.hfVhfCutoff, row.out[2]) << row.name;
    }
}

TEST(FrequencyBandCutoffsTest, PresetRecognition) {
    struct Row {
        double c[3];
        FrequencyBandPreset expected;
    };
    // Matching to a preset tolerates about 0.0001 Hz: 0.04005 still counts as standard, while
    // 0.0402 is custom.
    const Row rows[] = {
        {{0.04, 0.11, 0.40}, FrequencyBandPreset::resonanceBreathing},
        {{0.04005, 0.15, 0.40}, FrequencyBandPreset::standard}, // within 0.0001 Hz
        {{0.0402, 0.15, 0.40}, FrequencyBandPreset::custom},
        {{0.04, 0.20, 0.40}, FrequencyBandPreset::custom}, // pediatric needs 0.45
        {{0.04, 0.20, 0.45}, FrequencyBandPreset::pediatric},
    };
    for (const Row &row : rows)
        EXPECT_EQ((FrequencyBandCutoffs{row.c[0], row.c[1], row.c[2]}.preset()), row.expected)
            << row.c[0] << " " << row.c[1] << " " << row.c[2];
    // The custom preset has no cutoffs of its own and maps to the standard ones.
    EXPECT_EQ(cutoffs(FrequencyBandPreset::custom), FrequencyBandCutoffs::taskForceStandard());
    EXPECT_EQ(FrequencyBandCutoffs::taskForceStandard().preset(), FrequencyBandPreset::standard);
    // Custom is skipped for recognition because its cutoffs are recognised as standard; stored
    // text must round-trip for every preset.
    for (FrequencyBandPreset preset : kAllFrequencyBandPresets) {
        if (preset != FrequencyBandPreset::custom) {
            EXPECT_EQ(cutoffs(preset).preset(), preset);
        }
        EXPECT_EQ(frequencyBandPresetFromStoredText(storedText(preset)), preset);
    }
    // Off by 0.00009 on two cutoffs is still the standard; 0.00011 off on one is not.
    EXPECT_TRUE((FrequencyBandCutoffs{0.04009, 0.15, 0.39991}.isTaskForceStandard()));
    EXPECT_FALSE((FrequencyBandCutoffs{0.04011, 0.15, 0.40}.isTaskForceStandard()));
}

TEST(FrequencyBandCutoffsTest, BandsAndTexts) {
    // VLF always starts at 0 and VHF always ends at 0.5 Hz; the three cutoffs set only the inner
    // edges.
    const FrequencyBandCutoffs c{0.05, 0.12, 0.35};
    EXPECT_EQ(c.vlfBand(), (FrequencyBand{"VLF", 0, 0.05}));
    EXPECT_EQ(c.lfBand(), (FrequencyBand{"LF", 0.05, 0.12}));
    EXPECT_EQ(c.hfBand(), (FrequencyBand{"HF", 0.12, 0.35}));
    EXPECT_EQ(c.vhfBand(), (FrequencyBand{"VHF", 0.35, 0.5}));
    EXPECT_EQ(displayTitle(FrequencyBandPreset::resonanceBreathing),
              QStringLiteral("Resonance / Slow Breathing (0.11 Hz)"));
    EXPECT_EQ(bandCutoffBoundaryFromStoredText(QStringLiteral("lfHf")), BandCutoffBoundary::lfHf);
    // Boundary names are matched case-sensitively.
    EXPECT_EQ(bandCutoffBoundaryFromStoredText(QStringLiteral("LfHf")), std::nullopt);
}

TEST(FrequencyBandCutoffsTest, JsonRoundTripAndFailures) {
    // Cutoffs are written under one key each, as plain numbers.
    const QJsonObject o = toJson(FrequencyBandCutoffs::taskForceStandard());
    EXPECT_EQ(o.value("vlfLfCutoff").toDouble(), 0.04);
    EXPECT_EQ(o.value("lfHfCutoff").toDouble(), 0.15);
    EXPECT_EQ(o.value("hfVhfCutoff").toDouble(), 0.4);
    // Through text, as the workspace file stores it.
    const QJsonDocument text = QJsonDocument::fromJson(QJsonDocument(o).toJson());
    EXPECT_EQ(frequencyBandCutoffsFromJson(text.object()), FrequencyBandCutoffs::taskForceStandard());

    // Stored values are taken as they are, not clamped.
    QJsonObject crossed = o;
    // A crossed stored value passes through unclamped, and the extra key is ignored.
    crossed.insert("lfHfCutoff", 0.01);
    crossed.insert("futureKey", "ignored");
    EXPECT_EQ(frequencyBandCutoffsFromJson(crossed), (FrequencyBandCutoffs{0.04, 0.01, 0.4}));

    // A missing key, a number held in a string, a null or a non-object all throw.
    QJsonObject missing = o;
    missing.remove("hfVhfCutoff");
    EXPECT_THROW(frequencyBandCutoffsFromJson(missing), json::JsonError);
    QJsonObject wrongType = o;
    wrongType.insert("vlfLfCutoff", "0.04");
    EXPECT_THROW(frequencyBandCutoffsFromJson(wrongType), json::JsonError);
    QJsonObject null = o;
    null.insert("lfHfCutoff", QJsonValue::Null);
    EXPECT_THROW(frequencyBandCutoffsFromJson(null), json::JsonError);
    EXPECT_THROW(frequencyBandCutoffsFromJson(QJsonValue(0.04)), json::JsonError);
    // Writing a non-finite cutoff throws, because JSON cannot hold one.
    EXPECT_THROW(toJson(FrequencyBandCutoffs{0.04, std::numeric_limits<double>::infinity(), 0.4}),
                 json::JsonError);
}

TEST(FrequencyBandCutoffsTest, HashFollowsEquality) {
    // 0.0 and -0.0 compare equal, so they must hash alike for the given seed.
    EXPECT_EQ(qHash(FrequencyBandCutoffs{0.0, 0.15, 0.4}, 5),
              qHash(FrequencyBandCutoffs{-0.0, 0.15, 0.4}, 5));
    EXPECT_EQ((FrequencyBandCutoffs{0.0, 0.15, 0.4}), (FrequencyBandCutoffs{-0.0, 0.15, 0.4}));
    EXPECT_EQ(qHash(FrequencyBand{"LF", 0.04, 0.15}), qHash(FrequencyBand{"LF", 0.04, 0.15}));
}

namespace {

// Four bins 0, 0.1, 0.2, 0.3 Hz with PSD 10, 20, 0, 40; LF peak at the 0.1 Hz bin.
FrequencyDomainMetrics smallSpectrum() {
    // Each band power is distinct (1 to 4), so a lookup by name shows which field was read.
    FrequencyDomainMetrics m;
    m.vlfPower = 1;
    m.lfPower = 2;
    m.hfPower = 3;
    m.vhfPower = 4;
    m.frequencies = {0.0, 0.1, 0.2, 0.3};
    m.powerSpectralDensity = {10, 20, 0, 40};
    m.cutoffs = {0.04, 0.15, 0.40};
    m.lfPeakFrequency = 0.1;
    m.hfPeakFrequency = 0.3;
    return m;
}

} // namespace

TEST(FrequencyDomainMetricsTest, PsdInterpolation) {
    const FrequencyDomainMetrics m = smallSpectrum();
    struct Row {
        double x;
        double psd;
    };
    // PSD is linear between bins and held at the ends: 0.05 Hz is halfway from 10 to 20, giving
    // 15; 0.15 Hz is halfway from 20 to 0, giving 10; NaN gives 0.
    for (const Row row : {Row{-1, 10}, Row{0, 10}, Row{0.05, 15}, Row{0.15, 10}, Row{0.3, 40}, Row{2, 40},
                          Row{std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_NEAR(m.psd(row.x), row.psd, 1e-9) << row.x;

    // Frequency and PSD arrays of unequal length, or empty ones, give 0 rather than a reading.
    FrequencyDomainMetrics mismatched = m;
    mismatched.powerSpectralDensity.removeLast();
    EXPECT_EQ(mismatched.psd(0.1), 0);
    EXPECT_EQ(FrequencyDomainMetrics{}.psd(0.1), 0);
}

TEST(FrequencyDomainMetricsTest, PowerByBandNameOnly) {
    const FrequencyDomainMetrics m = smallSpectrum();
    // The band's limits are ignored; only its name picks a stored power, and an unknown name gives
    // 0.
    EXPECT_EQ(m.power({"LF", 7, 9}), 2);
    EXPECT_EQ(m.power({"VHF", 0, 0}), 4);
    EXPECT_EQ(m.power({"Total", 0, 0.5}), 0);
}

TEST(FrequencyDomainMetricsTest, PeakPoints) {
    FrequencyDomainMetrics m = smallSpectrum();
    // Each peak point pairs the stored peak frequency with the PSD of its bin: LF 0.1 reads 20, HF
    // 0.3 reads 40.
    EXPECT_EQ(m.lfPeakPoint(), (SpectralPoint{0.1, 20}));
    EXPECT_EQ(m.hfPeakPoint(), (SpectralPoint{0.3, 40}));

    // The point keeps the peak's own frequency, not the bin's.
    EXPECT_EQ(m.peakPointHalfOpen(0.100005, 0.04, 0.15), (SpectralPoint{0.100005, 20}));

    // A peak exactly on the LF/HF cutoff: no LF point (half-open), an HF point (closed).
    m.frequencies = {0.0, 0.15, 0.150005, 0.3};
    m.powerSpectralDensity = {1, 5, 9, 1};
    m.lfPeakFrequency = 0.15;
    m.hfPeakFrequency = 0.15;
    EXPECT_EQ(m.lfPeakPoint(), std::nullopt);
    // The HF point takes the PSD of the bin at 0.15 (5), not the nearby 9 at 0.150005.
    EXPECT_EQ(m.hfPeakPoint(), (SpectralPoint{0.15, 5}));

    // Only the first matching bin counts, even if a later one within tolerance has power.
    m.powerSpectralDensity = {1, 0, 9, 1};
    // The first bin within tolerance is 0.15 with PSD 0, and a zero reading yields no point.
    EXPECT_EQ(m.hfPeakPoint(), std::nullopt);

    // Cutoffs read crossed from a hand-edited file give no point rather than a wrong one.
    m = smallSpectrum();
    // With LF running from 0.2 down to 0.05 the range is empty, so the 0.1 peak lies outside it.
    m.cutoffs = {0.2, 0.05, 0.4};
    EXPECT_EQ(m.lfPeakPoint(), std::nullopt);
}

TEST(FrequencyDomainMetricsTest, NearestBinOnTheZeroSpectrum) {
    // The zero spectrum has 513 bins spaced 1/256 Hz, from 0 to 2.0 Hz, under the standard
    // cutoffs.
    const FrequencyDomainMetrics &zero = FrequencyDomainMetrics::zero();
    ASSERT_EQ(zero.frequencies.size(), 513);
    EXPECT_EQ(zero.frequencies.last(), 2.0);
    struct Row {
        double pointer;
        double binFrequency;
        FrequencyBand band;
    };
    const Row rows[] = {
        {0.1, 26 / 256.0, {"LF", 0.04, 0.15}},
        {-1, 0, {"VLF", 0, 0.04}},
        {0.7, 0.5, {"VHF", 0.40, 0.5}}, // held at the top of the analysed spectrum
        {0.15, 38 / 256.0, {"LF", 0.04, 0.15}},
        {4.5 / 256.0, 4 / 256.0, {"VLF", 0, 0.04}}, // exactly halfway: the lower bin
    };
    for (const Row &row : rows) {
        const auto readout = zero.nearestBin(row.pointer);
        ASSERT_TRUE(readout) << row.pointer;
        EXPECT_EQ(readout->freq, row.binFrequency) << row.pointer;
        EXPECT_EQ(readout->psd, 0) << row.pointer;
        EXPECT_EQ(readout->band, row.band) << row.pointer;
        EXPECT_FALSE(readout->isPeak) << row.pointer;
        EXPECT_EQ(readout->peakName, std::nullopt) << row.pointer;
    }
    // NaN, or a spectrum with no bins, gives no readout.
    EXPECT_EQ(zero.nearestBin(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(FrequencyDomainMetrics{}.nearestBin(0.1), std::nullopt);
}

TEST(FrequencyDomainMetricsTest, NearestBinNamesPeaksWithinTolerance) {
    // Bins every 1/256 Hz; tolerance 1.05 bins.
    FrequencyDomainMetrics m = FrequencyDomainMetrics::zero();
    // Only these two bins get power, and the peak frequencies are set on them, so the readout has
    // something to name.
    m.powerSpectralDensity[26] = 5; // 0.1015625 Hz
    m.powerSpectralDensity[64] = 7; // 0.25 Hz
    m.lfPeakFrequency = 26 / 256.0;
    m.hfPeakFrequency = 0.25;

    const auto atPeak = m.nearestBin(0.1);
    ASSERT_TRUE(atPeak);
    EXPECT_EQ(atPeak->peakName, QStringLiteral("LF"));
    const auto nextBin = m.nearestBin(27 / 256.0);
    ASSERT_TRUE(nextBin);
    EXPECT_EQ(nextBin->peakName, QStringLiteral("LF")); // one bin away is within 1.05 bins
    // Bin 28 is two bins from the LF peak at bin 26, beyond the 1.05-bin tolerance.
    const auto twoAway = m.nearestBin(28 / 256.0);
    ASSERT_TRUE(twoAway);
    EXPECT_FALSE(twoAway->isPeak);
    const auto hf = m.nearestBin(0.25);
    ASSERT_TRUE(hf);
    EXPECT_TRUE(hf->isPeak);
    EXPECT_EQ(hf->peakName, QStringLiteral("HF"));
    // The reported band comes from the zero spectrum's standard cutoffs.
    EXPECT_EQ(hf->band, (FrequencyBand{"HF", 0.15, 0.40}));

    // A single bin uses 1.05/256 Hz as its tolerance.
    FrequencyDomainMetrics single;
    single.frequencies = {0.1};
    single.powerSpectralDensity = {3};
    single.lfPeakFrequency = 0.1;
    // The only bin is returned however far away the pointer is; it names LF because it sits on the
    // LF peak.
    const auto only = single.nearestBin(0.3);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->freq, 0.1);
    EXPECT_EQ(only->peakName, QStringLiteral("LF"));
}

TEST(FrequencyDomainMetricsTest, EqualityComparesSpectraAndHashFollows) {
    FrequencyDomainMetrics a = smallSpectrum();
    FrequencyDomainMetrics b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 1), qHash(b, 1));
    // Equality compares the arrays element by element, so one changed value breaks it.
    b.powerSpectralDensity[3] = 41;
    EXPECT_NE(a, b);
    b = a;
    // The degraded-resolution flag takes part in equality too.
    b.isDegradedResolution = true;
    EXPECT_NE(a, b);
    EXPECT_EQ(TimeDomainMetrics::zero(), TimeDomainMetrics{});
    // A leading -0.0 hashes like the 0 of a default-built value, in keeping with equality.
    EXPECT_EQ(qHash(TimeDomainMetrics{}), qHash(TimeDomainMetrics{-0.0, 0, 0, 0, 0, 0, 0}));
}
