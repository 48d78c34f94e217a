// What the breathing–R-R coherence card says: the verdict's symbol and texts, its help text and
// the three summary figures, decided without a window.
#pragma once

#include "model/clinical_analysis_report.h"
#include "model/respiration_coherence.h"

#include <QList>
#include <QString>

namespace rythmora {

QString coherenceVerdictIcon(RespirationSynthesis verdict);
QString coherenceVerdictHeadline(RespirationSynthesis verdict);
QString coherenceVerdictCaption(RespirationSynthesis verdict);
// Only a detected influence is drawn in the accent colour; every other verdict is secondary.
inline bool coherenceVerdictIsAccented(RespirationSynthesis verdict) {
    return verdict == RespirationSynthesis::respiratoryInfluence;
}
// Summary figures mean nothing for an inconclusive measurement.
inline bool coherenceShowsSummaryRows(RespirationSynthesis verdict) {
    return verdict != RespirationSynthesis::inconclusive;
}
inline bool coherenceShowsFootnote(const RespirationCoherence &c) { return c.isStale || c.segmentCount > 0; }

// The explanation behind the verdict.
QString coherenceDetailText(const RespirationCoherence &c);

// The card's help text: the explanation, and, when the report's LF band is not the one the
// coherence is measured in, which band the figures and the fixed "0.15 Hz" mean. The spectrum
// beside the card shades the report's own LF band, so the two can differ on one screen.
QString coherenceHelpText(const RespirationCoherence &c, const FrequencyBandCutoffs &reportCutoffs);
bool coherenceBandDiffersFrom(const FrequencyBandCutoffs &reportCutoffs);

struct CoherenceSummaryRow {
    QString label;
    QString value;

    friend bool operator==(const CoherenceSummaryRow &, const CoherenceSummaryRow &) = default;
};

// Breathing rate (from the breathing metrics, else the coherence peak), share of breathing energy
// in LF and the LF coherence. A figure that is not a finite number reads "—".
QList<CoherenceSummaryRow> breathingSummaryRows(const RespirationCoherence &c,
                                                const std::optional<RespirationMetrics> &metrics);

QString breathingRateRowText(double ratePerMinute, double rateHz);
QString breathingLfEnergyRowText(double ratio);
QString breathingLinkRowText(double coherenceLf);

} // namespace rythmora
