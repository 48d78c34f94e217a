/*
 * Holds one record's RR intervals and the user's analysis choices, and re-runs the HRV analysis
 * through HRVCoreBridge whenever an input that shapes it changes. Each change is stored and then
 * announced through publish. Each run takes the windowed intervals from effectiveRawRR and the
 * rescaled overrides from effectiveNormativeOverrides, and stores the report and diagnostic
 * together. The spectrum pointer handlers drive a SpectralInteractionState: a drag moves
 * provisional cutoffs and re-runs with them, and the release commits them through setBandCutoffs.
 * Preference override changes arrive through a single-shot debounce timer, and markers are kept
 * sorted by time within the record.
 */
#include "session/clinical_analysis_session.h"

#include "model/text_format.h"
#include "session/analysis_preferences.h"
#include "session/hrv_core_bridge.h"
#include "session/session_log.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace rythmora {

namespace {

using Interaction = SpectralInteractionState;

// Floor for each interval in beatTimes. Every step is at least 100 ms, so beat times increase
// strictly, which the binary searches in beatRange rely on.
constexpr double kMinimumBeatStepMs = 100;
// Pointer frequencies below this get a leading annotation, those above kTrailingAlignmentAbove a
// trailing one, and the rest a centred one.
constexpr double kLeadingAlignmentBelow = 0.05;  // Hz
constexpr double kTrailingAlignmentAbove = 0.45; // Hz
// applyPreset takes only a preset's LF/HF and HF/VHF cutoffs and pins VLF/LF to this value.
constexpr double kPresetVlfLfCutoff = 0.04;      // Hz

// Example: with no level given and a preference default of automatic, the record opens at none. A
// given automatic level is mapped to none the same way.
ArtifactCorrectionLevel initialLevel(std::optional<ArtifactCorrectionLevel> given,
                                     const AnalysisPreferences &prefs) {
    const ArtifactCorrectionLevel level = given.value_or(prefs.defaultFilterLevel());
    // A record opens without automatic correction; the user turns it on explicitly.
    return level == ArtifactCorrectionLevel::automatic ? ArtifactCorrectionLevel::none : level;
}

// A new profile gets a fresh UUID together with the preference defaults for age bracket and
// biological sex.
DemographicProfile initialProfile(const std::optional<DemographicProfile> &given,
                                  const AnalysisPreferences &prefs) {
    if (given) return *given;
    return DemographicProfile(QUuid::createUuid(), prefs.defaultAgeBracket(), prefs.defaultBiologicalSex());
}

// Only nil identifiers are replaced; existing ones are kept as they are, and duplicates between
// markers are not checked.
QList<ChronogramMarker> identifiedMarkers(QList<ChronogramMarker> markers) {
    for (ChronogramMarker &marker : markers)
        if (marker.id.isNull()) marker.id = QUuid::createUuid();
    return markers;
}

// Used only by the constructor: each marker's time is replaced by its resolvedTimeSeconds against
// the record's beat times before the identifiers are filled in. setMarkers does not do this step.
QList<ChronogramMarker> resolvedMarkers(QList<ChronogramMarker> markers, const QList<double> &beatTimes) {
    for (ChronogramMarker &marker : markers)
        marker.timeSeconds = marker.resolvedTimeSeconds(beatTimes);
    return identifiedMarkers(std::move(markers));
}

// Only the provisional cutoffs are carried over; every other field (drag target, hover,
// inspection, affordance, respiration hover) takes its default.
Interaction restingState(const FrequencyBandCutoffs &provisional) {
    return {.provisionalCutoffs = provisional};
}

// Keeps every other field of the state, including an ongoing drag.
Interaction withProvisionalCutoffs(Interaction s, const FrequencyBandCutoffs &provisional) {
    s.provisionalCutoffs = provisional;
    return s;
}

// The boundary closest to a frequency, and the absolute distance to it in Hz.
struct NearestCutoff {
    BandCutoffBoundary boundary;
    double distance;
};

// On a tie the lower cutoff wins.
NearestCutoff nearestCutoff(const FrequencyBandCutoffs &c, double frequency) {
    const double d1 = std::fabs(frequency - c.vlfLfCutoff);
    const double d2 = std::fabs(frequency - c.lfHfCutoff);
    const double d3 = std::fabs(frequency - c.hfVhfCutoff);
    // Example with cutoffs 0.04/0.15/0.40 and f = 0.10: d1 = 0.06, d2 = 0.05, d3 = 0.30, so lfHf
    // at 0.05 is returned. A NaN frequency makes every comparison false and yields hfVhf with a
    // NaN distance.
    double m = d1;
    if (d2 < m) m = d2;
    if (d3 < m) m = d3;
    if (m == d1) return {BandCutoffBoundary::vlfLf, d1};
    if (m == d2) return {BandCutoffBoundary::lfHf, d2};
    return {BandCutoffBoundary::hfVhf, d3};
}

HRVCoreBridge::AnalysisTexts analysisTexts() {
    // Looked up at every run so that a change of language shows in the next report.
    return {localizedText("Normative percentiles require standard Task Force bounds (0.15–0.40 Hz)."),
            localizedText("Heart Rate"), localizedText("RMSSD"), localizedText("SDNN"),
            localizedText("HF Power")};
}

// Logs through sessionLog with noquote, so the error text appears unquoted in the warning.
void printAnalysisFailure(const char *error) {
    qCWarning(sessionLog).noquote() << QStringLiteral("⚠️ [HRVCoreBridge] analyze a échoué : ") +
                                           QString::fromUtf8(error) +
                                           QStringLiteral(" — rapport neutre fourni");
}

} // namespace

// Members are initialised in declaration order. rawRRIntervals_ precedes beatTimesSeconds_, which
// precedes markers_, and bandCutoffs_ precedes spectralInteraction_, so each initialiser here
// reads a value that is already set.
ClinicalAnalysisSession::ClinicalAnalysisSession(QList<double> rawRR, AnalysisPreferences &preferences,
                                                 InitialSettings initial, QObject *parent)
    : QObject(parent), rawRRIntervals_(std::move(rawRR)), beatTimesSeconds_(beatTimes(rawRRIntervals_)),
      filterLevel_(initialLevel(initial.filterLevel, preferences)),
      profile_(initialProfile(initial.profile, preferences)),
      confoundingFactors_(initial.confoundingFactors.value_or(defaultConfoundingFactors())),
      markers_(resolvedMarkers(std::move(initial.markers), beatTimesSeconds_)),
      bandCutoffs_(initial.cutoffs.value_or(FrequencyBandCutoffs::taskForceStandard())),
      spectralInteraction_(restingState(bandCutoffs_)), report_(ClinicalAnalysisReport::zero()),
      respirationMetrics_(std::move(initial.respirationMetrics)),
      respirationCoherence_(std::move(initial.respirationCoherence)),
      signalDiagnostic_(SignalDiagnosticSummary::zero()), preferences_(preferences),
      normativeOverrides_(preferences.normativeOverrides()),
      normativeOverrideSeed_(preferences.normativeOverrideSeed()) {
    // The changed(report) emitted here reaches no outside slot, since nothing can be connected to
    // the session yet; observers read the first report through report().
    runAnalysis(bandCutoffs_);
    // Subscribes only after the first run, so that run uses the override snapshot taken in the
    // initialiser list.
    observeNormativeOverrides();
}

ClinicalAnalysisSession::~ClinicalAnalysisSession() = default;

// Example: intervals 800, 50, 1000 give totals of 800, 900 (the 50 is floored to 100) and 1900 ms,
// so times 0.8, 0.9 and 1.9 s. The output has one element per interval, and an empty input gives
// an empty list.
QList<double> ClinicalAnalysisSession::beatTimes(const QList<double> &intervals) {
    QList<double> times;
    times.reserve(intervals.size());
    // Summed in milliseconds and divided once: whole-millisecond intervals then give times that a
    // marker line's three decimals carry exactly, so a marker tied to a beat reads back unchanged.
    double totalMs = 0;
    for (double interval : intervals) {
        // std::max keeps the floor for NaN, which compares false.
        totalMs += std::max(kMinimumBeatStepMs, interval);
        times.append(totalMs / 1000.0);
    }
    return times;
}

ConfoundingFactors ClinicalAnalysisSession::defaultConfoundingFactors() {
    ConfoundingFactors factors;
    factors.priorRest = true;
    return factors;
}

// Example: 0.137 → 13.7 → 14 → 0.14 Hz. Rounding to a hundredth matches cutoffStep.
double ClinicalAnalysisSession::roundedCutoff(double frequency) { return std::round(frequency * 100) / 100; }

// Never compares values, so every call emits. Setters that must act only on a real change capture
// the previous value first, as setFilterLevel does.
template <class T> void ClinicalAnalysisSession::publish(Property property, T &field, T value) {
    field = std::move(value);
    emit changed(property);
}

void ClinicalAnalysisSession::setSpectralInteraction(SpectralInteractionState state) {
    publish(Property::spectralInteraction, spectralInteraction_, std::move(state));
}

// --- Inputs and the analysis run ---------------------------------------------------------------

void ClinicalAnalysisSession::setFilterLevel(ArtifactCorrectionLevel level) {
    // The previous level is taken before publish overwrites the field. The signal goes out even
    // for an equal level, but the run happens only on a change.
    const ArtifactCorrectionLevel previous = filterLevel_;
    publish(Property::filterLevel, filterLevel_, std::move(level));
    if (filterLevel_ != previous) runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::setProfile(const DemographicProfile &profile) {
    const DemographicProfile previous = profile_;
    publish(Property::profile, profile_, DemographicProfile(profile));
    // DemographicProfile exposes only ==, so the change test negates it.
    if (!(profile_ == previous)) runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::setBandCutoffs(const FrequencyBandCutoffs &cutoffs) {
    const FrequencyBandCutoffs previous = bandCutoffs_;
    publish(Property::bandCutoffs, bandCutoffs_, FrequencyBandCutoffs(cutoffs));
    // An equal triple has been announced but neither moves the provisional cutoffs nor re-runs.
    if (bandCutoffs_ == previous) return;
    // A drag keeps showing its own cutoffs until it ends.
    if (!spectralInteraction_.isDragging())
        setSpectralInteraction(withProvisionalCutoffs(spectralInteraction_, bandCutoffs_));
    // Runs with the committed cutoffs even during a drag. The next drag update runs with its
    // provisional ones again.
    runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::setConfoundingFactors(const ConfoundingFactors &factors) {
    publish(Property::confoundingFactors, confoundingFactors_, ConfoundingFactors(factors));
}

void ClinicalAnalysisSession::setMarkers(const QList<ChronogramMarker> &markers) {
    // Identifiers are filled in, but times are taken as given, with no clamping, resolving or
    // sorting.
    publish(Property::markers, markers_, identifiedMarkers(markers));
}

void ClinicalAnalysisSession::setRespirationMetrics(const std::optional<RespirationMetrics> &metrics) {
    publish(Property::respirationMetrics, respirationMetrics_, std::optional<RespirationMetrics>(metrics));
    // Re-runs because the breathing results are attached to the report only inside runAnalysis,
    // through withRespiration.
    runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::setRespirationCoherence(const std::optional<RespirationCoherence> &coherence) {
    publish(Property::respirationCoherence, respirationCoherence_,
            std::optional<RespirationCoherence>(coherence));
    runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::runAnalysis(const FrequencyBandCutoffs &cutoffs) {
    const QList<double> intervals = effectiveRawRR();
    // The previous outcome is handed to analyze only when the last run succeeded with the same
    // correction level and intervals that sameIntervals accepts. Cutoffs, profile and overrides
    // may differ between the two runs.
    const bool sameSeries = lastRun_ && lastRun_->filterLevel == filterLevel_ &&
                            HRVCoreBridge::sameIntervals(lastRun_->intervals, intervals);
    std::optional<ClinicalAnalysisOutcome> outcome;
    // Any exception from analyze is logged and swallowed. The session then falls back to an empty
    // report instead of propagating the error.
    try {
        outcome =
            HRVCoreBridge::analyze(intervals, filterLevel_, profile_, cutoffs, analysisTexts(),
                                   effectiveNormativeOverrides(), sameSeries ? &lastRun_->outcome : nullptr);
    } catch (const std::exception &error) {
        printAnalysisFailure(error.what());
    } catch (...) {
        printAnalysisFailure("unknown");
    }

    if (!outcome) {
        // Clearing lastRun_ keeps a later run from taking over beats from a run older than this
        // failure.
        lastRun_.reset();
        // Neither the breathing results nor the diagnostic of a failed run can be trusted to
        // match; the previous diagnostic stays.
        publish(Property::report, report_,
                ClinicalAnalysisReport::empty(intervals, filterLevel_, profile_, cutoffs));
        return;
    }
    // The outcome is copied into lastRun_ before its report is moved out below; reversing the two
    // lines would store a moved-from report for reuse.
    lastRun_ = LastRun{intervals, filterLevel_, *outcome};
    // The report and its diagnostic are both stored before the one announcement: an observer of
    // the report (the filter bar's artifact badge reads both) never sees a new report beside the
    // previous run's diagnostic, nor the reverse.
    // Breathing results are computed once per recording and travel with the record.
    report_ = std::move(outcome->report).withRespiration(respirationMetrics_, respirationCoherence_);
    signalDiagnostic_ = outcome->diagnostic;
    emit changed(Property::report);
}

// The fallbacks, in order: no overrides gives none; no seed gives the stored overrides unchanged;
// unknown default bounds for the seed's profile or the current one also give them unchanged. Only
// when both bounds are known are the overrides derived from seed to target.
std::optional<NormativeOverrides> ClinicalAnalysisSession::effectiveNormativeOverrides() const {
    if (!normativeOverrides_) return std::nullopt;
    if (!normativeOverrideSeed_) return normativeOverrides_;
    const std::optional<NormativeOverrides> seedBounds =
        HRVCoreBridge::defaultNormativeBounds(normativeOverrideSeed_->asProfile());
    if (!seedBounds) return normativeOverrides_;
    const std::optional<NormativeOverrides> targetBounds = HRVCoreBridge::defaultNormativeBounds(profile_);
    if (!targetBounds) return normativeOverrides_;
    return normativeOverrides_->derived(*seedBounds, *targetBounds);
}

// Called once, from the constructor; each call would add two more connections.
void ClinicalAnalysisSession::observeNormativeOverrides() {
    overrideDebounce_.setSingleShot(true);
    // Precise, so a delivery never comes before the quiet period has passed.
    overrideDebounce_.setTimerType(Qt::PreciseTimer);
    overrideDebounce_.setInterval(normativeOverrideDebounce);
    connect(&overrideDebounce_, &QTimer::timeout, this,
            [this] { applyNormativeOverrides(pendingOverrides_, pendingSeed_); });
    // The session is the context: its connections end with it.
    connect(&preferences_, &AnalysisPreferences::changed, this, [this](PreferenceProperty property) {
        if (property != PreferenceProperty::normativeOverrides &&
            property != PreferenceProperty::normativeOverrideSeed)
            return;
        // The values are read when the preference signal arrives, and the timer later delivers the
        // latest pair.
        pendingOverrides_ = preferences_.normativeOverrides();
        pendingSeed_ = preferences_.normativeOverrideSeed();
        // start() restarts a running single-shot timer, so a burst of changes yields one delivery,
        // normativeOverrideDebounce after the last of them.
        overrideDebounce_.start();
    });
}

void ClinicalAnalysisSession::applyNormativeOverrides(const std::optional<NormativeOverrides> &overrides,
                                                      const std::optional<NormativeOverrideSeed> &seed) {
    // An unchanged pair neither stores nor runs, so a burst that ends where it began costs no
    // analysis.
    if (overrides == normativeOverrides_ && seed == normativeOverrideSeed_) return;
    normativeOverrides_ = overrides;
    normativeOverrideSeed_ = seed;
    runAnalysis(bandCutoffs_);
}

// --- Analysis window ---------------------------------------------------------------------------

QList<double> ClinicalAnalysisSession::effectiveRawRR() const {
    // Example: range {2, 5} selects intervals 2, 3 and 4. setAnalysisRange clamps both bounds into
    // the record, so mid stays within the list.
    if (!analysisRange_ || analysisRange_->isEmpty()) return rawRRIntervals_;
    return rawRRIntervals_.mid(static_cast<qsizetype>(analysisRange_->lower),
                               static_cast<qsizetype>(analysisRange_->upper - analysisRange_->lower));
}

std::optional<IntervalRange> ClinicalAnalysisSession::beatRange(double startSeconds,
                                                                double endSeconds) const {
    const QList<double> &t = beatTimesSeconds_;
    // A NaN bound or a record without beats yields no range.
    if (t.isEmpty() || std::isnan(startSeconds) || std::isnan(endSeconds)) return std::nullopt;
    const double lo = std::min(startSeconds, endSeconds);
    const double hi = std::max(startSeconds, endSeconds);
    // A window lying wholly before the first beat or after the last one touches no interval.
    if (t.last() < lo || hi < t.first()) return std::nullopt;
    // Beat times increase strictly, so both searches are binary. A window starts where the
    // interval before it ends (analysisWindowSeconds), so that interval is not in it: otherwise
    // an edge that is not dragged would move one beat earlier on every resize.
    const auto first = std::upper_bound(t.cbegin(), t.cend(), lo);
    const auto pastLast = std::upper_bound(t.cbegin(), t.cend(), hi);
    const int64_t j = first - t.cbegin();
    const int64_t i = pastLast - t.cbegin();
    // Fewer than two intervals yield no range. Example: 0.9 to 1.7 s over the times above gives j
    // = 1 and i = 2.
    if (i - j < 2) return std::nullopt;
    return IntervalRange{j, i};
}

void ClinicalAnalysisSession::setAnalysisRange(std::optional<IntervalRange> range) {
    std::optional<IntervalRange> target;
    // A record without intervals has no window to restrict to.
    if (range && !rawRRIntervals_.isEmpty()) {
        const int64_t n = rawRRIntervals_.size();
        // Example with n = 10 and range {12, 4}: a = 10 and b = 4, stored as {4, 10}. A range such
        // as {3, 3} is stored but counts as empty, so the whole record is analysed.
        const int64_t a = std::clamp<int64_t>(range->lower, 0, n);
        const int64_t b = std::clamp<int64_t>(range->upper, 0, n);
        // Stored upside down, the range would analyse the whole record while its window, start
        // and exported markers followed the bounds.
        target = IntervalRange{std::min(a, b), std::max(a, b)};
    }
    // Compares the optionals, bounds included, so a cleared range compared with a cleared range
    // returns early.
    if (target == analysisRange_) return;
    publish(Property::analysisRange, analysisRange_, std::move(target));
    runAnalysis(bandCutoffs_);
}

void ClinicalAnalysisSession::setAnalysisTimeWindow(double startSeconds, double endSeconds) {
    // A window too narrow for two intervals gives nullopt, which clears the range and analyses the
    // whole record.
    setAnalysisRange(beatRange(startSeconds, endSeconds));
}

void ClinicalAnalysisSession::resetAnalysisRange() { setAnalysisRange(std::nullopt); }

// Returns the end time of the interval just before the range, or 0 when lower is 0. Unlike
// analysisWindowSeconds, it does not check whether the range is empty.
double ClinicalAnalysisSession::analysisStartSeconds() const {
    if (!analysisRange_) return 0;
    const int64_t lower = analysisRange_->lower;
    if (lower < 1 || lower > beatTimesSeconds_.size()) return 0;
    return beatTimesSeconds_[static_cast<qsizetype>(lower - 1)];
}

std::optional<std::pair<double, double>> ClinicalAnalysisSession::analysisWindowSeconds() const {
    if (!analysisRange_ || analysisRange_->isEmpty()) return std::nullopt;
    const IntervalRange &r = *analysisRange_;
    // A non-empty stored range has upper ≥ 1 and upper ≤ n after clamping, so both indices fall
    // inside beatTimesSeconds_.
    const double start = r.lower == 0 ? 0.0 : beatTimesSeconds_[static_cast<qsizetype>(r.lower - 1)];
    return std::pair{start, beatTimesSeconds_[static_cast<qsizetype>(r.upper - 1)]};
}

// --- Band cutoffs ------------------------------------------------------------------------------

void ClinicalAnalysisSession::setCutoffs(std::optional<double> vlfLf, std::optional<double> lfHf,
                                         std::optional<double> hfVhf) {
    // Each limit uses values settled just before it: v is bounded by the old LF/HF, l by the new v
    // and the old HF/VHF, and h by the new l. Example from 0.04/0.15/0.40 with vlfLf = 0.3: v
    // becomes 0.15 − gap.
    constexpr double gap = FrequencyBandCutoffs::minBandWidth;
    const FrequencyBandCutoffs &c = bandCutoffs_;
    // Each limit uses the cutoffs already settled; the upper limit wins when they cross.
    const double v = vlfLf ? std::min(c.lfHfCutoff - gap, std::max(lowestVlfLfCutoff, roundedCutoff(*vlfLf)))
                           : c.vlfLfCutoff;
    const double l =
        lfHf ? std::min(c.hfVhfCutoff - gap, std::max(v + gap, roundedCutoff(*lfHf))) : c.lfHfCutoff;
    const double h =
        hfVhf ? std::min(highestHfVhfCutoff, std::max(l + gap, roundedCutoff(*hfVhf))) : c.hfVhfCutoff;
    setBandCutoffs(FrequencyBandCutoffs{v, l, h});
}

void ClinicalAnalysisSession::applyPreset(FrequencyBandPreset preset) {
    const FrequencyBandCutoffs presetCutoffs = cutoffs(preset);
    // Committed as given, with no rounding or clamping, unlike setCutoffs and drags.
    setBandCutoffs(
        FrequencyBandCutoffs{kPresetVlfLfCutoff, presetCutoffs.lfHfCutoff, presetCutoffs.hfVhfCutoff});
}

// Goes through setBandCutoffs, so a session already at the standard cutoffs only re-announces them
// and does not run.
void ClinicalAnalysisSession::resetCutoffs() { setBandCutoffs(FrequencyBandCutoffs::taskForceStandard()); }

// --- Spectrum pointer --------------------------------------------------------------------------

void ClinicalAnalysisSession::handleSpectralHover(std::optional<double> frequency) {
    const Interaction &s = spectralInteraction_;
    // During a drag the drag handlers own the state, and hover input is ignored.
    if (s.isDragging()) return;
    if (!frequency) {
        // When the pointer leaves a state that is already at rest, nothing is published.
        if (!s.hoveredCutoff && !s.cursorInspection &&
            s.cursorAffordance == Interaction::CursorAffordance::defaultArrow && !s.isHoveringRespiration)
            return;
        setSpectralInteraction(restingState(s.provisionalCutoffs));
        return;
    }
    const double f = *frequency;

    // Measured against the provisional cutoffs, which are the ones drawn, using the hover
    // tolerance rather than the grab tolerance.
    const NearestCutoff nearest = nearestCutoff(s.provisionalCutoffs, f);
    std::optional<BandCutoffBoundary> hovered;
    if (nearest.distance <= Interaction::cutoffHoverTolerance) hovered = nearest.boundary;

    std::optional<SpectralCursorInspection> inspection;
    const FrequencyDomainMetrics &spectrum = report_.frequencyDomain();
    // Reads the latest report's spectrum. Without a nearest bin the inspection stays empty.
    if (const std::optional<SpectrumBinReadout> bin = spectrum.nearestBin(f))
        inspection = SpectralCursorInspection(bin->freq, bin->psd, bin->band, spectrum.power(bin->band),
                                              bin->isPeak, bin->peakName);

    Interaction::AnnotationAlignment alignment = Interaction::AnnotationAlignment::center;
    if (f < kLeadingAlignmentBelow)
        alignment = Interaction::AnnotationAlignment::leading;
    else if (f > kTrailingAlignmentAbove)
        alignment = Interaction::AnnotationAlignment::trailing;

    // Hysteresis, so the marker's label does not flicker at the edge.
    bool hoveringRespiration = false;
    if (const std::optional<SpectralPoint> breathing = report_.respirationPeakPoint()) {
        // Example: at 0.02 Hz from the breathing peak, a pointer that was outside stays outside
        // (0.02 > 0.018), and one already inside stays inside (0.02 ≤ 0.025).
        const double tolerance = s.isHoveringRespiration ? respirationHoverStay : respirationHoverEnter;
        hoveringRespiration = std::fabs(f - breathing->freq) <= tolerance;
    }

    // Builds a complete state: any field not named here returns to its default.
    setSpectralInteraction({
        .dragTarget = s.dragTarget,
        .hoveredCutoff = hovered,
        .cursorAffordance = hovered ? Interaction::CursorAffordance::horizontalResize
                                    : Interaction::CursorAffordance::defaultArrow,
        .cursorInspection = std::move(inspection),
        .cursorAlignment = alignment,
        .provisionalCutoffs = s.provisionalCutoffs,
        .isHoveringRespiration = hoveringRespiration,
    });
}

void ClinicalAnalysisSession::handleSpectralDragStart(double frequency) {
    const NearestCutoff nearest = nearestCutoff(spectralInteraction_.provisionalCutoffs, frequency);
    // Written as a negated ≤ so that a NaN distance also falls through to hover instead of
    // grabbing.
    if (!(nearest.distance <= Interaction::cutoffGrabTolerance)) {
        handleSpectralHover(frequency);
        return;
    }
    // Starting a drag runs no analysis and clears the cursor inspection.
    setSpectralInteraction({
        .dragTarget = Interaction::DragTarget::cutoff(nearest.boundary),
        .hoveredCutoff = nearest.boundary,
        .cursorAffordance = Interaction::CursorAffordance::horizontalResize,
        .provisionalCutoffs = spectralInteraction_.provisionalCutoffs,
    });
}

void ClinicalAnalysisSession::handleSpectralDragUpdate(double frequency) {
    const Interaction &s = spectralInteraction_;
    if (!s.isDragging()) {
        handleSpectralHover(frequency);
        return;
    }
    constexpr double gap = FrequencyBandCutoffs::minBandWidth;
    const double r = roundedCutoff(frequency);
    // Relies on a dragging state carrying a cutoff boundary, as handleSpectralDragStart sets it.
    const BandCutoffBoundary dragged = *s.dragTarget.boundary();
    FrequencyBandCutoffs moved = s.provisionalCutoffs;
    const FrequencyBandCutoffs &p = s.provisionalCutoffs;
    switch (dragged) {
    case BandCutoffBoundary::vlfLf:
        moved.vlfLfCutoff = std::min(p.lfHfCutoff - gap, std::max(lowestVlfLfCutoff, r));
        break;
    case BandCutoffBoundary::lfHf:
        // Same limits as setCutoffs, but against the provisional neighbours. Example: dragging
        // LF/HF to 0.5 Hz with HF/VHF at 0.40 leaves it at 0.40 − gap.
        moved.lfHfCutoff = std::min(p.hfVhfCutoff - gap, std::max(p.vlfLfCutoff + gap, r));
        break;
    case BandCutoffBoundary::hfVhf:
        moved.hfVhfCutoff = std::min(highestHfVhfCutoff, std::max(p.lfHfCutoff + gap, r));
        break;
    }
    setSpectralInteraction({
        .dragTarget = s.dragTarget,
        .hoveredCutoff = dragged,
        .cursorAffordance = Interaction::CursorAffordance::horizontalResize,
        .provisionalCutoffs = moved,
    });
    // Every pointer update re-runs, moved or not: the spectrum follows the hand.
    runAnalysis(moved);
}

void ClinicalAnalysisSession::handleSpectralDragEnd(std::optional<double> frequency) {
    if (!spectralInteraction_.isDragging()) {
        handleSpectralHover(frequency);
        return;
    }
    if (frequency)
        handleSpectralDragUpdate(*frequency <= 0 ? 0.0 : std::min(*frequency, kSpectrumTopFrequency));
    const FrequencyBandCutoffs provisional = spectralInteraction_.provisionalCutoffs;
    // Returns to rest before committing, so setBandCutoffs is not held back by the drag and
    // refreshes the provisional cutoffs.
    setSpectralInteraction(restingState(provisional));
    // Compared before the commit, because setBandCutoffs does not run when the triple is equal.
    const bool unchanged = bandCutoffs_ == provisional;
    setBandCutoffs(provisional);
    // A release always leaves a fresh report, also when the drag came back to where it began.
    if (unchanged) runAnalysis(bandCutoffs_);
    // Restores hover and inspection at the release point, read from the fresh report.
    if (frequency) handleSpectralHover(frequency);
}

// --- Markers -----------------------------------------------------------------------------------

void ClinicalAnalysisSession::sortMarkersByTime() {
    QList<ChronogramMarker> sorted = markers_;
    // A stable sort keeps the earlier order among markers with equal times. The result is
    // published even when nothing moved.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChronogramMarker &a, const ChronogramMarker &b) {
        return a.timeSeconds < b.timeSeconds;
    });
    publish(Property::markers, markers_, std::move(sorted));
}

ChronogramMarker ClinicalAnalysisSession::addMarker(double timeSeconds, const QString &label) {
    ChronogramMarker marker;
    marker.id = QUuid::createUuid();
    // Clamped to 0…last beat time, so an empty record puts every new marker at 0. The label is
    // stored untrimmed, unlike updateMarkerLabel.
    marker.timeSeconds = std::min(lastBeatTime(), std::max(0.0, timeSeconds));
    marker.label = label;
    QList<ChronogramMarker> appended = markers_;
    appended.append(marker);
    publish(Property::markers, markers_, std::move(appended));
    sortMarkersByTime();
    // Returns the marker as built, and not the copy held in markers_.
    return marker;
}

void ClinicalAnalysisSession::updateMarkerLabel(const QUuid &id, const QString &label) {
    const auto it =
        std::find_if(markers_.cbegin(), markers_.cend(), [&](const auto &m) { return m.id == id; });
    if (it == markers_.cend()) return;
    const QString trimmed = label.trimmed();
    // An unknown identifier or an unchanged trimmed label publishes nothing.
    if (it->label == trimmed) return;
    QList<ChronogramMarker> updated = markers_;
    updated[it - markers_.cbegin()].label = trimmed;
    publish(Property::markers, markers_, std::move(updated));
}

void ClinicalAnalysisSession::moveMarker(const QUuid &id, double timeSeconds) {
    const auto it =
        std::find_if(markers_.cbegin(), markers_.cend(), [&](const auto &m) { return m.id == id; });
    if (it == markers_.cend()) return;
    const qsizetype index = it - markers_.cbegin();
    const double time = std::min(lastBeatTime(), std::max(0.0, timeSeconds));
    // Compares the clamped time, so a move past the end onto a marker already at the last beat
    // publishes nothing.
    if (markers_[index].timeSeconds == time) return;

    QList<ChronogramMarker> moved = markers_;
    moved[index].timeSeconds = time;
    publish(Property::markers, markers_, std::move(moved));
    // A moved marker no longer sits on its beat.
    QList<ChronogramMarker> untied = markers_;
    // Keeps the index found before publishing, which holds because neither publish reorders the
    // list before the sort.
    untied[index].beatIndex.reset();
    publish(Property::markers, markers_, std::move(untied));
    sortMarkersByTime();
}

void ClinicalAnalysisSession::removeMarker(const QUuid &id) {
    QList<ChronogramMarker> remaining = markers_;
    remaining.removeIf([&](const ChronogramMarker &m) { return m.id == id; });
    // Publishes even when no marker has that identifier.
    publish(Property::markers, markers_, std::move(remaining));
}

QList<ChronogramMarker> ClinicalAnalysisSession::reportMarkers() const {
    // The window is measured on the recording's own time axis, like the markers. The report's
    // duration would not do: correction can shorten the analysed series and drop the last markers.
    double start = 0;
    // Without a window, the export spans 0 to the last beat time.
    double duration = lastBeatTime();
    if (const auto window = analysisWindowSeconds()) {
        start = window->first;
        duration = window->second - window->first;
    }
    QList<ChronogramMarker> exported;
    for (const ChronogramMarker &marker : markers_) {
        const double offset = marker.timeSeconds - start;
        // Example with a window of 10 to 70 s: a marker at 9.7 s is kept at 0, one at 70.4 s is
        // kept at 60, and one at 71 s is dropped. A NaN time fails both tests and is dropped.
        if (!(offset >= -exportMarkerTolerance && offset <= duration + exportMarkerTolerance)) continue;
        ChronogramMarker copy = marker;
        copy.timeSeconds = std::min(duration, std::max(0.0, offset));
        exported.append(std::move(copy));
    }
    return exported;
}

} // namespace rythmora
