/*
 * Decides, without any widget, what the coherence card says: the symbol name, headline and caption
 * for each verdict, the longer explanation used as help text, and the formatted summary figures.
 * The verdict functions list every verdict and fall through to the inconclusive text after the
 * switch, so a value outside the enum also reads as inconclusive. Numeric rows pass a finiteness
 * check that replaces NaN or infinity with the shared missing-value text.
 */
#include "views/coherence_card_model.h"

#include "ui/formatting.h"

#include <cmath>

namespace rythmora {

namespace {

// True for an empty list. Used to guard each formatted figure.
bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

QString coherenceVerdictIcon(RespirationSynthesis verdict) {
    switch (verdict) {
    case RespirationSynthesis::noRespiratoryInfluence:
        return QStringLiteral("wind");
    case RespirationSynthesis::respiratoryInfluence:
        return QStringLiteral("link");
    case RespirationSynthesis::energyWithoutLinearLink:
        return QStringLiteral("questionmark.circle");
    case RespirationSynthesis::inconclusive:
        break;
    }
    return QStringLiteral("info.circle");
}

QString coherenceVerdictHeadline(RespirationSynthesis verdict) {
    switch (verdict) {
    case RespirationSynthesis::noRespiratoryInfluence:
        return localizedText("No detectable breathing influence in the LF band");
    case RespirationSynthesis::respiratoryInfluence:
        return localizedText("Breathing influence detected in the LF band");
    case RespirationSynthesis::energyWithoutLinearLink:
        return localizedText("Breathing energy present in LF, no detectable linear link");
    case RespirationSynthesis::inconclusive:
        break;
    }
    return localizedText("Measurement inconclusive");
}

QString coherenceVerdictCaption(RespirationSynthesis verdict) {
    switch (verdict) {
    case RespirationSynthesis::noRespiratoryInfluence:
        return localizedText("Breathing stays above 0.15 Hz.");
    case RespirationSynthesis::respiratoryInfluence:
        return localizedText("Breathing energy in LF is linearly coupled to the R-R.");
    case RespirationSynthesis::energyWithoutLinearLink:
        return localizedText("No linear coupling detected in LF.");
    case RespirationSynthesis::inconclusive:
        break;
    }
    return localizedText("Not enough averaged segments. Record at least three minutes.");
}

// The checks run in priority order: staleness first, then a degraded or missing measurement. A
// stale result therefore never shows a coupling explanation, even if its numbers would pass.
QString coherenceDetailText(const RespirationCoherence &c) {
    if (c.isStale)
        return localizedText(
            "These values were produced by an earlier version of the algorithm. Re-analyse the recording to "
            "refresh them.");
    if (c.isDegraded || !c.hasCoherence)
        return localizedText(
            "Not enough averaged segments to publish a coherence measurement. Record at least three "
            "minutes.");
    // With enough breathing energy in LF, coupling is judged against the 95 % significance level.
    // The comparison is strict, so a coherence equal to the level counts as not coupled.
    if (c.respirationLfPowerRatio >= RespirationCoherence::lfEnergyPresenceThreshold) {
        if (c.coherenceLf > c.significanceLevel95)
            return localizedText(
                "Part of the breathing energy falls in the LF band and the R-R fluctuations there are "
                "linearly "
                "coupled to it.");
        return localizedText(
            "Part of the breathing energy falls in the LF band, but the R-R fluctuations there are not "
            "linearly coupled to it. A non-linear or indirect influence is not ruled out.");
    }
    return localizedText(
        "Breathing is above 0.15 Hz and almost no breathing energy falls in the LF band: the LF power cannot "
        "be attributed to the respiratory fundamental.");
}

bool coherenceBandDiffersFrom(const FrequencyBandCutoffs &reportCutoffs) {
    // The tolerance the presets are recognised with; a NaN cutoff differs too.
    constexpr double tolerance = 1e-4;
    // Written as a negated conjunction so that a NaN cutoff, whose comparisons are all false,
    // counts as different. A cutoff 5e-5 away from the coherence bound still matches; one 2e-4
    // away differs.
    return !(std::fabs(reportCutoffs.vlfLfCutoff - RespirationCoherence::coherenceLfLowHz) < tolerance &&
             std::fabs(reportCutoffs.lfHfCutoff - RespirationCoherence::coherenceLfHighHz) < tolerance);
}

QString coherenceHelpText(const RespirationCoherence &c, const FrequencyBandCutoffs &reportCutoffs) {
    QString text = coherenceDetailText(c);
    // The band note is appended after a blank line, only when the report's cutoffs are not the
    // coherence LF bounds.
    if (coherenceBandDiffersFrom(reportCutoffs))
        text +=
            QStringLiteral("\n\n") +
            localizedText(
                "The breathing–R-R figures use the standard LF band (0.04 – 0.15 Hz), not the band cutoffs "
                "chosen for this record.");
    return text;
}

QString breathingRateRowText(double ratePerMinute, double rateHz) {
    if (!allFinite({ratePerMinute, rateHz})) return kMissingValueText;
    // The rate per minute is given with one decimal and the frequency with three. The row reads as
    // missing if either value is not finite.
    return fixedText(ratePerMinute, 1) + QStringLiteral(" /min · ") + fixedText(rateHz, 3) +
           QStringLiteral(" Hz");
}

QString breathingLfEnergyRowText(double ratio) {
    // The scaled product is checked, not the ratio, so a ratio that overflows when multiplied by
    // 100 also reads as missing. A ratio of 0.25 shows as "25 %".
    if (!allFinite({100.0 * ratio})) return kMissingValueText;
    return fixedText(100.0 * ratio, 0) + QStringLiteral(" %");
}

QString breathingLinkRowText(double coherenceLf) {
    if (!allFinite({coherenceLf})) return kMissingValueText;
    return fixedText(coherenceLf, 2);
}

QList<CoherenceSummaryRow> breathingSummaryRows(const RespirationCoherence &c,
                                                const std::optional<RespirationMetrics> &metrics) {
    // When breathing metrics exist, both rate figures come from them. Otherwise both come from the
    // coherence spectrum peak; for example, a 0.25 Hz peak gives 15 per minute.
    const double perMinute = metrics ? metrics->respirationRateCpm : 60.0 * c.respirationPeakFrequencyHz;
    const double hz = metrics ? metrics->respirationRateHz : c.respirationPeakFrequencyHz;
    return {
        {localizedText("Breathing"), breathingRateRowText(perMinute, hz)},
        {localizedText("Breathing energy in LF"), breathingLfEnergyRowText(c.respirationLfPowerRatio)},
        {localizedText("Breathing–RR link in LF"), breathingLinkRowText(c.coherenceLf)},
    };
}

} // namespace rythmora
