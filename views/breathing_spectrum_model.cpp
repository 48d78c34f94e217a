/*
 * Turns a report's coherence result into what the breathing chart draws: the bins on the axis, the
 * top of the y scale, the finite points, the peak, and the reason text when there is no chart.
 * breathingChartBins is the shared filter, so the scale and the curve cover the same bins. Each
 * function reads the report afresh and keeps no state.
 */
#include "views/breathing_spectrum_model.h"

#include "ui/formatting.h"

#include <algorithm>
#include <cmath>

namespace rythmora {

QList<qsizetype> breathingChartBins(const RespirationCoherence &coherence) {
    QList<qsizetype> bins;
    // Frequencies and PSD may differ in length; only indices valid in both lists are taken.
    const qsizetype count = std::min(coherence.frequencies.size(), coherence.respirationPsd.size());
    for (qsizetype i = 0; i < count; ++i)
        if (coherence.frequencies[i] <= kSpectrumTopFrequency) bins.append(i); // NaN fails the test
    return bins;
}

double breathingPsdMaximum(const RespirationCoherence &coherence) {
    // Starting at 0 also drops negative PSD values. Example: PSDs 0.002, NaN and 0.005 give 0.005;
    // no bins at all give the floor of 1e-9.
    double maximum = 0;
    for (qsizetype i : breathingChartBins(coherence)) {
        const double psd = coherence.respirationPsd[i];
        if (std::isfinite(psd)) maximum = std::max(maximum, psd);
    }
    return std::max(maximum, kBreathingPsdFloor);
}

QList<SpectralPoint> breathingChartPoints(const RespirationCoherence &coherence) {
    QList<SpectralPoint> points;
    for (qsizetype i : breathingChartBins(coherence)) {
        const double f = coherence.frequencies[i];
        const double psd = coherence.respirationPsd[i];
        if (std::isfinite(f) && std::isfinite(psd)) points.append({f, psd});
    }
    return points;
}

std::optional<BreathingPeak> breathingSpectrumPeak(const ClinicalAnalysisReport &report) {
    const std::optional<RespirationCoherence> &coherence = report.respirationCoherence();
    if (!coherence) return std::nullopt;
    const std::optional<RespirationMetrics> &metrics = report.respiration();
    BreathingPeak peak;
    // The rate from the breathing metrics wins over the coherence peak frequency. The
    // slow-breathing flag stays false without metrics. Example: a rate of 0.1 Hz gives rateCpm 6.
    peak.frequencyHz = metrics ? metrics->respirationRateHz : coherence->respirationPeakFrequencyHz;
    peak.power = coherence->respirationPeakPower;
    peak.isSlowBreathingBias = metrics && metrics->isSlowBreathingBias;
    // Also rejects NaN; an infinite rate could not be placed on the axis either.
    if (!(peak.frequencyHz > 0) || !std::isfinite(peak.frequencyHz)) return std::nullopt;
    return peak;
}

bool hasBreathingSpectrum(const ClinicalAnalysisReport &report) {
    return report.respirationCoherence() && !report.respirationCoherence()->frequencies.isEmpty();
}

QString breathingSpectrumUnavailableText(const ClinicalAnalysisReport &report) {
    // Three cases, checked in order: coherence stored without its spectrum, breathing metrics with
    // no coherence, and no breathing data at all.
    if (report.respirationCoherence())
        return localizedText(
            "The breathing spectrum is not stored in the R-R file; the summary above is preserved.");
    if (report.respiration()) return localizedText("Breathing spectrum unavailable for this recording.");
    return localizedText(
        "This document contains no breathing data (imported file, or recording without the strap).");
}

} // namespace rythmora
