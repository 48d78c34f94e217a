// Everything one analysis of one record produces. Reports are recomputed from a record's intervals
// and settings whenever needed, so they have no stored form.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/closed_range.h"
#include "model/demographic_profile.h"
#include "model/frequency_band_cutoffs.h"
#include "model/frequency_domain_metrics.h"
#include "model/normative_evaluation.h"
#include "model/processed_beat.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"
#include "model/signal_diagnostic_summary.h"
#include "model/time_domain_metrics.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace rythmora {

// A run of artifact beats with one normal beat on each side when there is one, drawn in the
// artifact colour.
struct RawArtifactSegment {
    int64_t id = 0; // the segment's number as the analysis numbers them
    QList<ProcessedBeat> beats;

    friend bool operator==(const RawArtifactSegment &, const RawArtifactSegment &) = default;
};

// The outline of one band's filled area under the spectrum.
struct SpectralBandSlice {
    QString id;                  // the band's name
    QString name;                // "VLF", "LF", "HF" or "VHF"
    QList<SpectralPoint> points; // ascending in frequency

    friend bool operator==(const SpectralBandSlice &, const SpectralBandSlice &) = default;
};

class ClinicalAnalysisReport {
  public:
    ClinicalAnalysisReport(QList<double> rawRRIntervals, ArtifactCorrectionLevel filterLevel,
                           DemographicProfile profile, QList<ProcessedBeat> beats, int64_t artifactCount,
                           double artifactPercentage, QList<RawArtifactSegment> rawArtifactSegments,
                           TimeDomainMetrics timeDomain, FrequencyDomainMetrics frequencyDomain,
                           QList<SpectralBandSlice> spectralBands, FrequencyBandCutoffs bandCutoffs,
                           QList<MetricNormativeEvaluation> demographicEvaluations, ClosedRange yAxisDomain,
                           double totalDurationSeconds,
                           std::optional<RespirationMetrics> respiration = std::nullopt,
                           std::optional<RespirationCoherence> respirationCoherence = std::nullopt);

    // A report without results: no beats, zero metrics, the zero spectrum (with standard cutoffs
    // whatever `bandCutoffs` is), a y range of 400…1400 ms.
    static ClinicalAnalysisReport empty(QList<double> rawRR, ArtifactCorrectionLevel filterLevel,
                                        DemographicProfile profile, FrequencyBandCutoffs bandCutoffs);
    // The neutral report, built once.
    static const ClinicalAnalysisReport &zero();

    const QList<double> &rawRRIntervals() const { return rawRRIntervals_; }
    ArtifactCorrectionLevel filterLevel() const { return filterLevel_; }
    const DemographicProfile &profile() const { return profile_; }
    const QList<ProcessedBeat> &beats() const { return beats_; }
    int64_t artifactCount() const { return artifactCount_; }
    double artifactPercentage() const { return artifactPercentage_; }
    const QList<RawArtifactSegment> &rawArtifactSegments() const { return rawArtifactSegments_; }
    const TimeDomainMetrics &timeDomain() const { return timeDomain_; }
    const FrequencyDomainMetrics &frequencyDomain() const { return frequencyDomain_; }
    const QList<SpectralBandSlice> &spectralBands() const { return spectralBands_; }
    const std::optional<RespirationMetrics> &respiration() const { return respiration_; }
    const std::optional<RespirationCoherence> &respirationCoherence() const { return respirationCoherence_; }
    // The cutoffs the analysis was asked for; the spectrum's own are frequencyDomain().cutoffs.
    const FrequencyBandCutoffs &bandCutoffs() const { return bandCutoffs_; }
    const QList<MetricNormativeEvaluation> &demographicEvaluations() const { return demographicEvaluations_; }
    ClosedRange yAxisDomain() const { return yAxisDomain_; } // ms
    double totalDurationSeconds() const { return totalDurationSeconds_; }

    QList<double> correctedRRMs() const;
    std::optional<SpectralPoint> lfPeakPoint() const { return frequencyDomain_.lfPeakPoint(); }
    std::optional<SpectralPoint> hfPeakPoint() const { return frequencyDomain_.hfPeakPoint(); }
    // Where the breathing rate sits on the spectrum, when there is a positive rate.
    std::optional<SpectralPoint> respirationPeakPoint() const;

    // The same report carrying the given breathing results in place of its own: they travel with
    // the record and are attached to every new analysis of it.
    ClinicalAnalysisReport withRespiration(std::optional<RespirationMetrics> respiration,
                                           std::optional<RespirationCoherence> coherence) const &;
    ClinicalAnalysisReport withRespiration(std::optional<RespirationMetrics> respiration,
                                           std::optional<RespirationCoherence> coherence) &&;

    // Breathing results take no part: they are handed over after the analysis and must not make
    // an otherwise unchanged report look new. Profile and beat identifiers are left out too.
    friend bool operator==(const ClinicalAnalysisReport &a, const ClinicalAnalysisReport &b);

  private:
    QList<double> rawRRIntervals_;
    ArtifactCorrectionLevel filterLevel_;
    DemographicProfile profile_;
    QList<ProcessedBeat> beats_;
    int64_t artifactCount_;
    double artifactPercentage_;
    QList<RawArtifactSegment> rawArtifactSegments_;
    TimeDomainMetrics timeDomain_;
    FrequencyDomainMetrics frequencyDomain_;
    QList<SpectralBandSlice> spectralBands_;
    std::optional<RespirationMetrics> respiration_;
    std::optional<RespirationCoherence> respirationCoherence_;
    FrequencyBandCutoffs bandCutoffs_;
    QList<MetricNormativeEvaluation> demographicEvaluations_;
    ClosedRange yAxisDomain_;
    double totalDurationSeconds_;
};

// A report with the signal diagnostic summary of the same run.
struct ClinicalAnalysisOutcome {
    ClinicalAnalysisReport report;
    SignalDiagnosticSummary diagnostic;

    friend bool operator==(const ClinicalAnalysisOutcome &, const ClinicalAnalysisOutcome &) = default;
};

} // namespace rythmora
