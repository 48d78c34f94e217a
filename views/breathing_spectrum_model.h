// What the breathing spectrum section draws, decided without a window: the bins on the 0–0.5 Hz
// axis, the top of the y scale, the breathing peak, and the line shown when there is no spectrum.
#pragma once

#include "model/clinical_analysis_report.h"
#include "model/respiration_coherence.h"

#include <QList>
#include <QString>

#include <optional>

namespace rythmora {

// The y scale never collapses to nothing.
inline constexpr double kBreathingPsdFloor = 1e-9;

// Indices of the bins at or below 0.5 Hz that have a PSD value, ascending. A frequency that is not a
// number is left out.
QList<qsizetype> breathingChartBins(const RespirationCoherence &coherence);

// The largest PSD over those bins, at least the floor. Values that are not finite (only a damaged
// file has them) are left out, so one of them cannot flatten or blow up the scale.
double breathingPsdMaximum(const RespirationCoherence &coherence);

// The (frequency, PSD) points drawn: the chart bins whose values are both finite.
QList<SpectralPoint> breathingChartPoints(const RespirationCoherence &coherence);

// The breathing rate when the report has breathing metrics, else the coherence peak; with the
// coherence peak power in both cases.
struct BreathingPeak {
    double frequencyHz = 0;
    double power = 0;
    bool isSlowBreathingBias = false;

    double rateCpm() const { return 60.0 * frequencyHz; }
    friend bool operator==(const BreathingPeak &, const BreathingPeak &) = default;
};
// None without a coherence result, or when the peak frequency is not above 0.
std::optional<BreathingPeak> breathingSpectrumPeak(const ClinicalAnalysisReport &report);

// True when the section draws its chart: a coherence result with a spectrum.
bool hasBreathingSpectrum(const ClinicalAnalysisReport &report);

// Why there is no chart, in one line.
QString breathingSpectrumUnavailableText(const ClinicalAnalysisReport &report);

} // namespace rythmora
