// The only caller of the analysis engine: fills its input records from model values, calls it
// synchronously and copies its results into model values, releasing every result exactly once.
#pragma once

#include "engine/hrv_core.h"
#include "model/artifact_correction_level.h"
#include "model/clinical_analysis_report.h"
#include "model/demographic_profile.h"
#include "model/frequency_band_cutoffs.h"
#include "model/normative_overrides.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace rythmora::HRVCoreBridge {

class BridgeError : public std::exception {
  public:
    enum class Kind { status, allocation };

    static BridgeError fromStatus(hrv_core_status status) { return BridgeError(Kind::status, status); }
    static BridgeError allocation() { return BridgeError(Kind::allocation, HRV_CORE_OK); }

    Kind kind() const { return kind_; }
    // The engine's non-zero status; meaningful for Kind::status.
    hrv_core_status status() const { return status_; }
    const char *what() const noexcept override;
    bool operator==(const BridgeError &other) const {
        return kind_ == other.kind_ && status_ == other.status_;
    }

  private:
    BridgeError(Kind kind, hrv_core_status status);
    Kind kind_;
    hrv_core_status status_;
    char description_[32];
};

struct AnalysisTexts {
    QString hfUnavailableReason;
    QString meanHRName;
    QString rmssdName;
    QString sdnnName;
    QString hfPowerName;
};

// Throws BridgeError. `sameSeries`, when given, is an earlier outcome of the very same intervals at
// the same level: the engine gives the same beats, segments and raw intervals for them, so those
// are taken over from it (beat identifiers included) instead of converted anew, which is what keeps
// a cutoff drag on a day-long record cheap.
ClinicalAnalysisOutcome analyze(const QList<double> &intervals, ArtifactCorrectionLevel filterLevel,
                                const DemographicProfile &profile, const FrequencyBandCutoffs &bandCutoffs,
                                const AnalysisTexts &texts,
                                const std::optional<NormativeOverrides> &overrides,
                                const ClinicalAnalysisOutcome *sameSeries = nullptr);

// Reads the result without releasing it. Throws BridgeError::allocation for an artifact segment
// outside the beat list. `sameSeries` as above; ignored when its counts do not match the result.
ClinicalAnalysisOutcome makeOutcome(const hrv_core_analysis_result &result, const DemographicProfile &profile,
                                    const ClinicalAnalysisOutcome *sameSeries = nullptr);

// The same doubles bit for bit (NaN and signed zeros included), which is how the engine tells series
// apart.
bool sameIntervals(const QList<double> &a, const QList<double> &b);

hrv_core_demographics demographicFields(const DemographicProfile &profile);

// The reference table's normal bounds for a profile; absent when the engine refuses.
std::optional<NormativeOverrides> defaultNormativeBounds(const DemographicProfile &profile);

// Throw BridgeError::status on a non-zero engine status.
RespirationMetrics respirationMetrics(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                      double durationSeconds);
RespirationCoherence respirationCoherence(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                          const QList<double> &intervals, double startSeconds,
                                          double sampleRateHz, double durationSeconds);

} // namespace rythmora::HRVCoreBridge
