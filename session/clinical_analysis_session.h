// The analysis state of one opened record: its intervals, the choices that shape the analysis,
// the breathing results that travel with the record, and the latest report.
//
// Publishes: analysisRange, filterLevel, profile, confoundingFactors, markers, bandCutoffs,
// spectralInteraction, report, respirationMetrics and respirationCoherence. Every assignment to
// one of them, an equal value included, stores the value and then sends changed(property), so a
// subscriber reads the new value from the getter; each operation makes its assignments in a fixed
// order that the workspace relies on to save the record.
//
// The analysis runs synchronously on the GUI thread at creation and again when the correction
// level, the profile, the band cutoffs or the analysis window change, at every pointer update of a
// cutoff drag, when breathing results are handed over, and 250 ms after the last change of the
// preferences' normative overrides or seed when the new pair differs. Confounding factors and
// markers never re-run it. Each run publishes exactly one report.
#pragma once

#include "model/artifact_correction_level.h"
#include "model/chronogram_marker.h"
#include "model/clinical_analysis_report.h"
#include "model/confounding_factors.h"
#include "model/demographic_profile.h"
#include "model/frequency_band_cutoffs.h"
#include "model/normative_overrides.h"
#include "model/respiration_coherence.h"
#include "model/respiration_metrics.h"
#include "model/signal_diagnostic_summary.h"
#include "model/spectral_interaction_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace rythmora {

class AnalysisPreferences;

// A half-open run of interval indices, lower … upper − 1. Empty when upper ≤ lower.
struct IntervalRange {
    int64_t lower = 0;
    int64_t upper = 0;

    bool isEmpty() const { return upper <= lower; }
    friend bool operator==(const IntervalRange &, const IntervalRange &) = default;
};

// What a session's creator may give; anything absent comes from the preferences or the defaults.
// Breathing results given here are part of the first analysis, so a record that carries them is
// analysed once, not once more for each.
struct SessionInitialSettings {
    std::optional<ArtifactCorrectionLevel> filterLevel = std::nullopt;
    std::optional<DemographicProfile> profile = std::nullopt;
    std::optional<ConfoundingFactors> confoundingFactors = std::nullopt;
    std::optional<FrequencyBandCutoffs> cutoffs = std::nullopt;
    QList<ChronogramMarker> markers = {};
    std::optional<RespirationMetrics> respirationMetrics = std::nullopt;
    std::optional<RespirationCoherence> respirationCoherence = std::nullopt;
};

class ClinicalAnalysisSession : public QObject {
    Q_OBJECT

  public:
    enum class Property {
        analysisRange,
        filterLevel,
        profile,
        confoundingFactors,
        markers,
        bandCutoffs,
        spectralInteraction,
        report,
        respirationMetrics,
        respirationCoherence,
    };
    Q_ENUM(Property)

    using InitialSettings = SessionInitialSettings;

    static constexpr std::chrono::milliseconds normativeOverrideDebounce{250};
    // Edited and dragged cutoffs: step, lowest VLF/LF, highest HF/VHF.
    static constexpr double cutoffStep = 0.01;
    static constexpr double lowestVlfLfCutoff = 0.02;
    static constexpr double highestHfVhfCutoff = 0.48;
    static constexpr double respirationHoverEnter = 0.018; // Hz
    static constexpr double respirationHoverStay = 0.025;  // Hz
    static constexpr double exportMarkerTolerance = 0.5;   // s

    // Runs the first analysis before it returns. The preferences must outlive the session.
    ClinicalAnalysisSession(QList<double> rawRR, AnalysisPreferences &preferences,
                            InitialSettings initial = {}, QObject *parent = nullptr);
    ~ClinicalAnalysisSession() override;

    // Element i is the end of interval i: the running sum of the intervals, each counted as at
    // least 100 ms (NaN too) so the time axis always moves forward, in seconds. Exact to the
    // millisecond for whole-millisecond intervals.
    static QList<double> beatTimes(const QList<double> &intervals);
    // Prior rest set, everything else clear.
    static ConfoundingFactors defaultConfoundingFactors();
    // Halves away from zero, to the cutoff step.
    static double roundedCutoff(double frequency);

    const QList<double> &rawRRIntervals() const { return rawRRIntervals_; }
    const QList<double> &beatTimesSeconds() const { return beatTimesSeconds_; }
    const std::optional<IntervalRange> &analysisRange() const { return analysisRange_; }
    ArtifactCorrectionLevel filterLevel() const { return filterLevel_; }
    const DemographicProfile &profile() const { return profile_; }
    const ConfoundingFactors &confoundingFactors() const { return confoundingFactors_; }
    const QList<ChronogramMarker> &markers() const { return markers_; }
    const FrequencyBandCutoffs &bandCutoffs() const { return bandCutoffs_; }
    const SpectralInteractionState &spectralInteraction() const { return spectralInteraction_; }
    const ClinicalAnalysisReport &report() const { return report_; }
    const std::optional<RespirationMetrics> &respirationMetrics() const { return respirationMetrics_; }
    const std::optional<RespirationCoherence> &respirationCoherence() const { return respirationCoherence_; }
    // Kept from the latest successful run; a failed run leaves it alone.
    const SignalDiagnosticSummary &signalDiagnostic() const { return signalDiagnostic_; }
    AnalysisPreferences &preferences() const { return preferences_; }
    // The overrides and seed the session follows (not published).
    const std::optional<NormativeOverrides> &normativeOverrides() const { return normativeOverrides_; }
    const std::optional<NormativeOverrideSeed> &normativeOverrideSeed() const {
        return normativeOverrideSeed_;
    }
    bool hasNormativeOverride() const { return normativeOverrides_.has_value(); }

    // A changed level (automatic included), profile (identifier ignored) or cutoff triple re-runs.
    void setFilterLevel(ArtifactCorrectionLevel level);
    void setProfile(const DemographicProfile &profile);
    void setBandCutoffs(const FrequencyBandCutoffs &cutoffs);
    // Never re-run. A marker without an identifier (the nil UUID) is given a new one, here as at
    // creation, so that every marker can be stored.
    void setConfoundingFactors(const ConfoundingFactors &factors);
    void setMarkers(const QList<ChronogramMarker> &markers);

    // Stores the value and re-runs, also when it is unchanged.
    void setRespirationMetrics(const std::optional<RespirationMetrics> &metrics);
    void setRespirationCoherence(const std::optional<RespirationCoherence> &coherence);

    // One analysis with these cutoffs and the other current inputs; publishes the report.
    void runAnalysis(const FrequencyBandCutoffs &cutoffs);

    // The intervals the next run analyses: all, or those of a non-empty range.
    QList<double> effectiveRawRR() const;
    // The stored overrides, rescaled from the seed's profile to the current one when both
    // reference bounds are known.
    std::optional<NormativeOverrides> effectiveNormativeOverrides() const;

    // Analysis window.
    // The intervals that lie in the window (either order): those ending after its start and no
    // later than its end. The interval ending exactly at the start is the one before the window,
    // so an applied range's window maps back to that same range. None below two beats.
    std::optional<IntervalRange> beatRange(double startSeconds, double endSeconds) const;
    // Clamps into the record and puts the bounds in order (a range given upside down means the
    // same intervals), then stores and re-runs unless the range is unchanged.
    void setAnalysisRange(std::optional<IntervalRange> range);
    void setAnalysisTimeWindow(double startSeconds, double endSeconds);
    void resetAnalysisRange();
    double analysisStartSeconds() const;
    std::optional<std::pair<double, double>> analysisWindowSeconds() const;

    // Band cutoffs. An absent value leaves that cutoff as it is; given ones are rounded and kept
    // in order with the smallest gap.
    void setCutoffs(std::optional<double> vlfLf, std::optional<double> lfHf, std::optional<double> hfVhf);
    void applyPreset(FrequencyBandPreset preset);
    void resetCutoffs();

    // Pointer over the spectrum; an absent frequency means the pointer left the plot.
    void handleSpectralHover(std::optional<double> frequency);
    void handleSpectralDragStart(double frequency);
    void handleSpectralDragUpdate(double frequency);
    void handleSpectralDragEnd(std::optional<double> frequency);

    // Markers.
    ChronogramMarker addMarker(double timeSeconds, const QString &label);
    void updateMarkerLabel(const QUuid &id, const QString &label);
    void moveMarker(const QUuid &id, double timeSeconds);
    void removeMarker(const QUuid &id);
    // The markers within the analysed window (with a tolerance), on the window's own time axis.
    QList<ChronogramMarker> reportMarkers() const;

  signals:
    void changed(rythmora::ClinicalAnalysisSession::Property property);

  private:
    template <class T> void publish(Property property, T &field, T value);
    void setSpectralInteraction(SpectralInteractionState state);
    void observeNormativeOverrides();
    void applyNormativeOverrides(const std::optional<NormativeOverrides> &overrides,
                                 const std::optional<NormativeOverrideSeed> &seed);
    double lastBeatTime() const { return beatTimesSeconds_.isEmpty() ? 0.0 : beatTimesSeconds_.last(); }
    void sortMarkersByTime();

    const QList<double> rawRRIntervals_;
    const QList<double> beatTimesSeconds_;
    std::optional<IntervalRange> analysisRange_;
    ArtifactCorrectionLevel filterLevel_;
    DemographicProfile profile_;
    ConfoundingFactors confoundingFactors_;
    QList<ChronogramMarker> markers_;
    FrequencyBandCutoffs bandCutoffs_;
    SpectralInteractionState spectralInteraction_;
    ClinicalAnalysisReport report_;
    std::optional<RespirationMetrics> respirationMetrics_;
    std::optional<RespirationCoherence> respirationCoherence_;
    SignalDiagnosticSummary signalDiagnostic_;
    // The latest successful run with the intervals and level it had: a run that changes neither
    // takes its beats over (HRVCoreBridge::analyze).
    struct LastRun {
        QList<double> intervals;
        ArtifactCorrectionLevel filterLevel;
        ClinicalAnalysisOutcome outcome;
    };
    std::optional<LastRun> lastRun_;
    AnalysisPreferences &preferences_;
    std::optional<NormativeOverrides> normativeOverrides_;
    std::optional<NormativeOverrideSeed> normativeOverrideSeed_;

    // Debounced override delivery; a member, so a pending delivery ends with the session.
    QTimer overrideDebounce_;
    std::optional<NormativeOverrides> pendingOverrides_;
    std::optional<NormativeOverrideSeed> pendingSeed_;
};

} // namespace rythmora
