/*
 * Builds and queries the result of one analysis. Every field is set once by the constructor; the
 * only later change is withRespiration, which returns a report with new breathing results. empty
 * and zero give reports without results, zero being a shared instance built on first use. Equality
 * compares the analysis results but not the breathing results, so attaching breathing results does
 * not by itself make two reports differ.
 */
#include "model/clinical_analysis_report.h"

#include <utility>

namespace rythmora {

// Members are initialised in their declaration order, which this list follows: the respiration
// fields sit between the spectral bands and the cutoffs.
ClinicalAnalysisReport::ClinicalAnalysisReport(
    QList<double> rawRRIntervals, ArtifactCorrectionLevel filterLevel, DemographicProfile profile,
    QList<ProcessedBeat> beats, int64_t artifactCount, double artifactPercentage,
    QList<RawArtifactSegment> rawArtifactSegments, TimeDomainMetrics timeDomain,
    FrequencyDomainMetrics frequencyDomain, QList<SpectralBandSlice> spectralBands,
    FrequencyBandCutoffs bandCutoffs, QList<MetricNormativeEvaluation> demographicEvaluations,
    ClosedRange yAxisDomain, double totalDurationSeconds, std::optional<RespirationMetrics> respiration,
    std::optional<RespirationCoherence> respirationCoherence)
    : rawRRIntervals_(std::move(rawRRIntervals)), filterLevel_(filterLevel), profile_(std::move(profile)),
      beats_(std::move(beats)), artifactCount_(artifactCount), artifactPercentage_(artifactPercentage),
      rawArtifactSegments_(std::move(rawArtifactSegments)), timeDomain_(timeDomain),
      frequencyDomain_(std::move(frequencyDomain)), spectralBands_(std::move(spectralBands)),
      respiration_(std::move(respiration)), respirationCoherence_(std::move(respirationCoherence)),
      bandCutoffs_(bandCutoffs), demographicEvaluations_(std::move(demographicEvaluations)),
      yAxisDomain_(yAxisDomain), totalDurationSeconds_(totalDurationSeconds) {}

ClinicalAnalysisReport ClinicalAnalysisReport::empty(QList<double> rawRR, ArtifactCorrectionLevel filterLevel,
                                                     DemographicProfile profile,
                                                     FrequencyBandCutoffs bandCutoffs) {
    // The beat, segment, band and evaluation lists are empty, and the counts, percentage and
    // duration are zero. Only the raw intervals, level, profile and requested cutoffs are kept.
    return ClinicalAnalysisReport(std::move(rawRR), filterLevel, std::move(profile), {}, 0, 0.0, {},
                                  TimeDomainMetrics::zero(), FrequencyDomainMetrics::zero(), {}, bandCutoffs,
                                  {}, ClosedRange{400, 1400}, 0.0);
}

const ClinicalAnalysisReport &ClinicalAnalysisReport::zero() {
    // A function-local static is built once, on the first call, and the language guards its
    // initialisation against concurrent callers; every caller shares the same object by reference.
    static const ClinicalAnalysisReport value =
        empty({}, ArtifactCorrectionLevel::none, DemographicProfile::defaultProfile(),
              FrequencyBandCutoffs::taskForceStandard());
    return value;
}

QList<double> ClinicalAnalysisReport::correctedRRMs() const {
    QList<double> values;
    // One value per beat, in beat order, so index i matches beats()[i].
    values.reserve(beats_.size());
    for (const ProcessedBeat &beat : beats_)
        values.push_back(beat.correctedRRMs);
    return values;
}

std::optional<SpectralPoint> ClinicalAnalysisReport::respirationPeakPoint() const {
    // The negated test also turns away a NaN rate, as well as zero and negative ones. The point's
    // height is the spectrum's density at that rate.
    if (!respiration_ || !(respiration_->respirationRateHz > 0)) return std::nullopt;
    const double rate = respiration_->respirationRateHz;
    return SpectralPoint{rate, frequencyDomain_.psd(rate)};
}

ClinicalAnalysisReport
ClinicalAnalysisReport::withRespiration(std::optional<RespirationMetrics> respiration,
                                        std::optional<RespirationCoherence> coherence) const & {
    // Copies this report and hands the copy to the rvalue overload, leaving the original
    // untouched.
    return ClinicalAnalysisReport(*this).withRespiration(std::move(respiration), std::move(coherence));
}

ClinicalAnalysisReport
ClinicalAnalysisReport::withRespiration(std::optional<RespirationMetrics> respiration,
                                        std::optional<RespirationCoherence> coherence) && {
    // Only the two breathing fields change; the moved-from report is returned by value.
    respiration_ = std::move(respiration);
    respirationCoherence_ = std::move(coherence);
    return std::move(*this);
}

bool operator==(const ClinicalAnalysisReport &a, const ClinicalAnalysisReport &b) {
    // The two breathing members are the only ones not listed here, and a new member counts for
    // equality only once it is added to this list.
    return a.rawRRIntervals_ == b.rawRRIntervals_ && a.filterLevel_ == b.filterLevel_ &&
           a.profile_ == b.profile_ && a.beats_ == b.beats_ && a.artifactCount_ == b.artifactCount_ &&
           a.artifactPercentage_ == b.artifactPercentage_ &&
           a.rawArtifactSegments_ == b.rawArtifactSegments_ && a.timeDomain_ == b.timeDomain_ &&
           a.frequencyDomain_ == b.frequencyDomain_ && a.spectralBands_ == b.spectralBands_ &&
           a.bandCutoffs_ == b.bandCutoffs_ && a.demographicEvaluations_ == b.demographicEvaluations_ &&
           a.yAxisDomain_ == b.yAxisDomain_ && a.totalDurationSeconds_ == b.totalDurationSeconds_;
}

} // namespace rythmora
