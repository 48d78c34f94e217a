/*
 * Connects the app's model values with the C analysis engine. analyze fills an input record from
 * the intervals, correction level, demographics, band cutoffs, optional bound overrides and UTF-8
 * label copies, calls hrv_core_analyze, and hands the result to makeOutcome. makeOutcome copies
 * beats, segments, metrics, spectra, evaluations and diagnostics into a ClinicalAnalysisOutcome.
 * respirationMetrics and respirationCoherence do the same with accelerometer and ECG samples
 * packed into engine vectors. Each engine result sits in a ResultOwner that releases it only after
 * a successful call, also when conversion throws, and a non-OK status is thrown as
 * BridgeError::fromStatus.
 */
#include "session/hrv_core_bridge.h"

#include <QByteArray>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace rythmora::HRVCoreBridge {

namespace {

// Copies count elements of a C array into a QList. A null array or a zero count gives an empty
// list, so result arrays the engine left unset read as empty. The caller must make sure the array
// really holds count elements.
template <class T> QList<T> listFrom(const T *array, uint64_t count) {
    QList<T> out;
    if (!array || count == 0) return out;
    // Reserving once keeps long spectra and raw interval lists from regrowing during the append
    // loop.
    out.reserve(static_cast<qsizetype>(count));
    for (uint64_t i = 0; i < count; ++i)
        out.append(array[i]);
    return out;
}

// A null engine string becomes a null QString instead of being dereferenced; anything else is
// decoded as UTF-8.
QString textFrom(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// The engine's 32-bit flags count any non-zero value as true, so 1 and -1 both map to true.
bool flag(int32_t value) { return value != 0; }

// Ages beyond the engine's 32-bit field are clamped: the engine only echoes it.
int32_t engineAge(int64_t age) {
    // Example: an age of 3 000 000 000 is above 2 147 483 647 and is sent as 2 147 483 647; values
    // in range pass unchanged.
    if (age > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (age < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(age);
}

// Any code other than the two listed, unknown ones included, maps to none rather than failing.
RespirationExtractionMethod methodFromCode(int32_t code) {
    switch (code) {
    case HRV_CORE_RESPIRATION_ACCELEROMETER:
        return RespirationExtractionMethod::accelerometer;
    case HRV_CORE_RESPIRATION_EDR:
        return RespirationExtractionMethod::edr;
    default:
        return RespirationExtractionMethod::none;
    }
}

// Packs the samples contiguously so the engine can read them through one pointer and a count. The
// brace list follows the field order of hrv_core_acc_sample.
std::vector<hrv_core_acc_sample> engineSamples(const QList<AccSample> &samples) {
    std::vector<hrv_core_acc_sample> out;
    out.reserve(static_cast<size_t>(samples.size()));
    for (const AccSample &s : samples)
        out.push_back({s.timestampNs, s.x, s.y, s.z});
    return out;
}

// Same packing for ECG: each engine sample takes the timestamp and then the microvolt value.
std::vector<hrv_core_ecg_sample> engineSamples(const QList<EcgSample> &samples) {
    std::vector<hrv_core_ecg_sample> out;
    out.reserve(static_cast<size_t>(samples.size()));
    for (const EcgSample &s : samples)
        out.push_back({s.timestampNs, s.microvolts});
    return out;
}

// Beat identifiers cost one random UUID per analysis instead of one per beat (a day holds about
// 100 000 beats): beat i's is the analysis's own with i mixed into its last 56 bits. They are
// unique within the analysis, new with every analysis, and never nil, as the version bits are
// left alone.
QUuid beatIdentifier(const QUuid &analysisBase, uint64_t index) {
    // Starting from the per-analysis base leaves data1, data2, data3 and data4[0] shared by every
    // beat, which keeps the version and variant bits intact.
    QUuid id = analysisBase;
    // Walks from data4[7] down to data4[1], XORing one byte of the index into each, least
    // significant byte first. Example: index 0x0102 flips data4[7] by 0x02 and data4[6] by 0x01
    // and leaves the rest alone; index 0 yields the base itself. Bits above the lowest 56 are
    // shifted away unused.
    for (int byte = 7; byte >= 1; --byte) {
        id.data4[byte] ^= static_cast<uchar>(index & 0xff);
        index >>= 8;
    }
    return id;
}

// position is the beat's place in the result array and seeds the identifier. The engine's own
// b.index is copied separately and plays no part in it.
ProcessedBeat beatFrom(const hrv_core_beat &b, const QUuid &analysisBase, uint64_t position) {
    ProcessedBeat beat;
    beat.id = beatIdentifier(analysisBase, position);
    beat.index = b.index;
    beat.timeSeconds = b.time_seconds;
    beat.rawRRMs = b.raw_rr_ms;
    beat.correctedRRMs = b.corrected_rr_ms;
    beat.classification = beatClassificationFromEngineCode(b.classification);
    return beat;
}

// Each conversion gives the evaluation a fresh random id, so converting the same result twice
// yields different ids. The reason stays absent when the engine's pointer is null and is present
// otherwise.
MetricNormativeEvaluation evaluationFrom(const hrv_core_metric_evaluation &e) {
    std::optional<QString> reason;
    if (e.unavailability_reason) reason = textFrom(e.unavailability_reason);
    return {.id = QUuid::createUuid(),
            .metricName = textFrom(e.name),
            .metricIdentifier = textFrom(e.identifier),
            .measuredValue = e.measured_value,
            .unit = textFrom(e.unit),
            .expectedMean = e.expected_mean,
            .expectedSD = e.expected_sd,
            .lowerNormalBound = e.lower_normal_bound,
            .upperNormalBound = e.upper_normal_bound,
            .zScore = e.z_score,
            .status = normativeStatusFromEngineCode(e.status),
            .normalizedGaugePosition = normativeGaugePosition(e.gauge_position),
            .isAvailable = flag(e.is_available),
            .unavailabilityReason = reason};
}

// Holds an engine result that came back filled and releases it exactly once, also when the
// conversion throws.
template <class Result, void (*Release)(Result *)> struct ResultOwner {
    // Zeroed in the constructor, so the record is cleared before the engine writes into it.
    Result result;
    // The caller sets this only after the engine returned OK. While it is false the destructor
    // releases nothing, so a result from a failed call never reaches Release.
    bool filled = false;
    ResultOwner() { std::memset(&result, 0, sizeof result); }
    // Copying is deleted so each result has a single owner and Release runs at most once.
    ResultOwner(const ResultOwner &) = delete;
    ResultOwner &operator=(const ResultOwner &) = delete;
    ~ResultOwner() {
        if (filled) Release(&result);
    }
};
using AnalysisResultOwner = ResultOwner<hrv_core_analysis_result, hrv_core_free>;
using RespirationResultOwner = ResultOwner<hrv_core_respiration_result, hrv_core_respiration_free>;
using CoherenceResultOwner = ResultOwner<hrv_core_coherence_result, hrv_core_respiration_coherence_free>;

} // namespace

// Formats into a fixed 32-byte buffer so what() needs no allocation; snprintf truncates rather
// than overflowing. Example: status 7 gives "status(7)".
BridgeError::BridgeError(Kind kind, hrv_core_status status) : kind_(kind), status_(status) {
    if (kind == Kind::status)
        std::snprintf(description_, sizeof description_, "status(%u)", static_cast<unsigned>(status));
    else
        std::snprintf(description_, sizeof description_, "allocation");
}

// The returned text lives inside the error object and stays valid as long as that object does.
const char *BridgeError::what() const noexcept { return description_; }

// The age bracket goes across as its enum's numeric value, so the model's enumerator values must
// agree with the engine's bracket codes. Any sex other than female is sent as 0.
hrv_core_demographics demographicFields(const DemographicProfile &profile) {
    hrv_core_demographics d{};
    d.age_bracket = static_cast<int32_t>(profile.ageBracket());
    d.age = engineAge(profile.age());
    d.is_female = profile.sex() == BiologicalSex::female ? 1 : 0;
    return d;
}

// The caller's intervals are read through a pointer, so the list must stay unchanged until the
// call returns.
ClinicalAnalysisOutcome analyze(const QList<double> &intervals, ArtifactCorrectionLevel filterLevel,
                                const DemographicProfile &profile, const FrequencyBandCutoffs &bandCutoffs,
                                const AnalysisTexts &texts,
                                const std::optional<NormativeOverrides> &overrides,
                                const ClinicalAnalysisOutcome *sameSeries) {
    // UTF-8 copies that live until the engine returns.
    const QByteArray reason = texts.hfUnavailableReason.toUtf8();
    // Taking constData() of a temporary toUtf8() instead would leave the input pointing at freed
    // memory.
    const QByteArray meanHR = texts.meanHRName.toUtf8();
    const QByteArray rmssd = texts.rmssdName.toUtf8();
    const QByteArray sdnn = texts.sdnnName.toUtf8();
    const QByteArray hfPower = texts.hfPowerName.toUtf8();

    hrv_core_analysis_input input{};
    // The engine reads the caller's doubles in place; nothing is copied for the intervals.
    input.rr_ms = intervals.constData();
    input.rr_count = static_cast<uint64_t>(intervals.size());
    input.correction_level = engineCode(filterLevel);
    input.demographics = demographicFields(profile);
    input.cutoffs = {bandCutoffs.vlfLfCutoff, bandCutoffs.lfHfCutoff, bandCutoffs.hfVhfCutoff};
    input.hf_unavailable_reason = reason.constData();
    input.mean_hr_name = meanHR.constData();
    input.rmssd_name = rmssd.constData();
    input.sdnn_name = sdnn.constData();
    input.hf_power_name = hfPower.constData();
    // The leading 1 marks the overrides as present; without overrides the zero-initialised input
    // leaves that marker 0. The bounds follow as lower then upper for mean HR, RMSSD, SDNN and HF
    // power, matching the record's field order.
    if (overrides) {
        input.overrides = {1,
                           overrides->meanHR.lower,
                           overrides->meanHR.upper,
                           overrides->rmssd.lower,
                           overrides->rmssd.upper,
                           overrides->sdnn.lower,
                           overrides->sdnn.upper,
                           overrides->hfPower.lower,
                           overrides->hfPower.upper};
    }

    // Declared before the call so that, if makeOutcome throws, the destructor still releases a
    // filled result.
    AnalysisResultOwner owner;
    const hrv_core_status status = hrv_core_analyze(&input, &owner.result);
    // On failure filled stays false, so nothing is released for a result the engine did not report
    // as filled.
    if (status != HRV_CORE_OK) throw BridgeError::fromStatus(status);
    owner.filled = true;
    // makeOutcome copies everything it keeps, so releasing the result when owner leaves scope on
    // return is safe for the outcome.
    return makeOutcome(owner.result, profile, sameSeries);
}

// Compares sizes first, then shared storage, then raw bytes. Because memcmp looks at bits, two
// identical NaNs match while 0.0 and -0.0 do not, the reverse of what == gives. Two empty lists
// compare equal.
bool sameIntervals(const QList<double> &a, const QList<double> &b) {
    if (a.size() != b.size()) return false;
    return a.constData() == b.constData() ||
           std::memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size()) * sizeof(double)) == 0;
}

ClinicalAnalysisOutcome makeOutcome(const hrv_core_analysis_result &r, const DemographicProfile &profile,
                                    const ClinicalAnalysisOutcome *sameSeries) {
    // A guard against being handed the wrong outcome: what the engine counts must agree.
    if (sameSeries) {
        // A reused outcome must agree with the result on beat, segment and raw interval counts,
        // with null arrays counting as zero, and on correction level. Example: a kept report with
        // 3 beats against a result with 4 fails, so sameSeries becomes null and everything is
        // converted anew.
        const ClinicalAnalysisReport &kept = sameSeries->report;
        const bool matches =
            static_cast<uint64_t>(kept.beats().size()) == (r.beats ? r.beat_count : 0) &&
            static_cast<uint64_t>(kept.rawArtifactSegments().size()) == (r.segments ? r.segment_count : 0) &&
            static_cast<uint64_t>(kept.rawRRIntervals().size()) == (r.raw_rr_ms ? r.raw_rr_count : 0) &&
            kept.filterLevel() == artifactCorrectionLevelFromEngineCode(r.correction_level);
        if (!matches) sameSeries = nullptr;
    }

    QList<ProcessedBeat> beats;
    QList<RawArtifactSegment> segments;
    QList<double> rawRR;
    // Reuse keeps the earlier beat identifiers, so beats and the segments that hold them match the
    // previous outcome exactly.
    if (sameSeries) {
        beats = sameSeries->report.beats();
        segments = sameSeries->report.rawArtifactSegments();
        rawRR = sameSeries->report.rawRRIntervals();
    } else {
        // Without reuse the raw intervals come from the result; a null array gives an empty list.
        rawRR = listFrom(r.raw_rr_ms, r.raw_rr_count);
    }
    if (!sameSeries && r.beats && r.beat_count > 0) {
        beats.reserve(static_cast<qsizetype>(r.beat_count));
        // One random UUID covers the whole analysis; beatIdentifier derives each beat's id from it
        // and the beat's position.
        const QUuid analysisBase = QUuid::createUuid();
        for (uint64_t i = 0; i < r.beat_count; ++i)
            beats.append(beatFrom(r.beats[i], analysisBase, i));
    }

    if (!sameSeries && r.segments && r.segment_count > 0) {
        for (uint64_t i = 0; i < r.segment_count; ++i) {
            const hrv_core_artifact_segment &s = r.segments[i];
            // Checked against the beats just converted. first_beat must be non-negative and at
            // most last_beat, and last_beat must be below the beat count. Example: with 10 beats,
            // first 2 and last 4 pass, while last 10 throws. With a null beat array every segment
            // throws.
            if (s.first_beat < 0 || s.first_beat > s.last_beat || s.last_beat >= beats.size())
                throw BridgeError::allocation();
            RawArtifactSegment segment;
            segment.id = s.id;
            // mid takes last - first + 1 beats, so first 2 and last 4 give beats 2, 3 and 4.
            segment.beats =
                beats.mid(static_cast<qsizetype>(s.first_beat),
                          static_cast<qsizetype>(s.last_beat) - static_cast<qsizetype>(s.first_beat) + 1);
            segments.append(std::move(segment));
        }
    }

    TimeDomainMetrics time;
    time.meanRR = r.time_domain.mean_rr_ms;
    time.meanHR = r.time_domain.mean_hr_bpm;
    time.sdnn = r.time_domain.sdnn_ms;
    time.rmssd = r.time_domain.rmssd_ms;
    time.pNN50 = r.time_domain.pnn50_percent;
    time.nn50 = r.time_domain.nn50;
    time.totalBeats = r.time_domain.total_beats;

    const hrv_core_frequency_domain &fd = r.frequency_domain;
    FrequencyDomainMetrics frequency;
    frequency.vlfPower = fd.vlf_power;
    frequency.lfPower = fd.lf_power;
    frequency.hfPower = fd.hf_power;
    frequency.vhfPower = fd.vhf_power;
    frequency.totalPower = fd.total_power;
    frequency.lfHfRatio = fd.lf_hf_ratio;
    frequency.lfNu = fd.lf_nu;
    frequency.hfNu = fd.hf_nu;
    frequency.lfPeakFrequency = fd.lf_peak_hz;
    frequency.hfPeakFrequency = fd.hf_peak_hz;
    // Both lists use bin_count; a null frequency or PSD array leaves that list empty.
    frequency.frequencies = listFrom(fd.frequencies_hz, fd.bin_count);
    frequency.powerSpectralDensity = listFrom(fd.psd, fd.bin_count);
    frequency.cutoffs = {fd.cutoffs.vlf_lf_hz, fd.cutoffs.lf_hf_hz, fd.cutoffs.hf_vhf_hz};
    frequency.isDegradedResolution = flag(fd.is_degraded_resolution);

    QList<SpectralBandSlice> slices;
    if (r.band_slices) {
        for (uint64_t i = 0; i < r.band_slice_count; ++i) {
            const hrv_core_band_slice &s = r.band_slices[i];
            SpectralBandSlice slice;
            slice.id = textFrom(s.id);
            slice.name = textFrom(s.name);
            const QList<double> freq = listFrom(s.frequencies_hz, s.count);
            const QList<double> psd = listFrom(s.psd, s.count);
            // Points are paired up to the shorter list. Both lists share s.count, so they differ
            // only when one array is null, which gives a slice with no points.
            const qsizetype n = std::min(freq.size(), psd.size());
            slice.points.reserve(n);
            for (qsizetype k = 0; k < n; ++k)
                slice.points.append({freq[k], psd[k]});
            slices.append(std::move(slice));
        }
    }

    QList<MetricNormativeEvaluation> evaluations;
    // With a null evaluation array the loop is skipped whatever evaluation_count says.
    if (r.evaluations) {
        for (uint64_t i = 0; i < r.evaluation_count; ++i)
            evaluations.append(evaluationFrom(r.evaluations[i]));
    }

    // The report carries the bracket's representative age, not the caller's own.
    const DemographicProfile reportProfile(QUuid::createUuid(), profile.ageBracket(), profile.sex());
    // The report's correction level and band cutoffs are read back from the result, not taken from
    // the caller's request.
    ClinicalAnalysisReport report(
        std::move(rawRR), artifactCorrectionLevelFromEngineCode(r.correction_level), reportProfile,
        std::move(beats), r.artifact_count, r.artifact_percentage, std::move(segments), time,
        std::move(frequency), std::move(slices),
        FrequencyBandCutoffs{r.band_cutoffs.vlf_lf_hz, r.band_cutoffs.lf_hf_hz, r.band_cutoffs.hf_vhf_hz},
        std::move(evaluations), ClosedRange{r.y_axis_lower_ms, r.y_axis_upper_ms}, r.total_duration_seconds);

    const hrv_core_signal_diagnostics &d = r.diagnostics;
    SignalDiagnosticSummary summary;
    summary.totalBeats = d.total_beats;
    summary.artifactBeatsCount = d.artifact_beats;
    summary.artifactPercentage = d.artifact_percentage;
    summary.extremeDropoutCount = d.extreme_dropout_count;
    summary.maxIntervalMs = d.max_interval_ms;
    summary.ectopicCount = d.ectopic_count;
    summary.missedCount = d.missed_count;
    summary.extraCount = d.extra_count;
    summary.unclassifiedCount = d.unclassified_count;
    // The engine's suggested correction level goes through the same mapping as the report's level.
    summary.suggestedFilterLevel = artifactCorrectionLevelFromEngineCode(d.suggested_level);

    return ClinicalAnalysisOutcome{std::move(report), summary};
}

std::optional<NormativeOverrides> defaultNormativeBounds(const DemographicProfile &profile) {
    // Each pair receives the lower then the upper bound. On a non-OK status the arrays are ignored
    // and the bounds are absent.
    double meanHR[2] = {0, 0}, rmssd[2] = {0, 0}, sdnn[2] = {0, 0}, hfPower[2] = {0, 0};
    if (hrv_core_normative_bounds_for(demographicFields(profile), meanHR, rmssd, sdnn, hfPower) !=
        HRV_CORE_OK)
        return std::nullopt;
    return NormativeOverrides{
        {meanHR[0], meanHR[1]}, {rmssd[0], rmssd[1]}, {sdnn[0], sdnn[1]}, {hfPower[0], hfPower[1]}};
}

RespirationMetrics respirationMetrics(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                      double durationSeconds) {
    const auto accSamples = engineSamples(acc);
    const auto ecgSamples = engineSamples(ecg);
    hrv_core_respiration_input input{};
    // An empty vector is passed as nullptr with count 0 rather than whatever data() returns for
    // it. The vectors are locals, so they outlive the engine call.
    input.acc_samples = accSamples.empty() ? nullptr : accSamples.data();
    input.acc_count = accSamples.size();
    input.ecg_samples = ecgSamples.empty() ? nullptr : ecgSamples.data();
    input.ecg_count = ecgSamples.size();
    input.duration_seconds = durationSeconds;

    RespirationResultOwner owner;
    const hrv_core_status status = hrv_core_respiration_analyze(&input, &owner.result);
    // Same ownership steps as analyze: the result counts as filled only after an OK status.
    if (status != HRV_CORE_OK) throw BridgeError::fromStatus(status);
    owner.filled = true;
    const hrv_core_respiration_result &r = owner.result;

    RespirationMetrics m;
    m.method = methodFromCode(r.method);
    m.respirationRateCpm = r.rate_cpm;
    m.respirationRateHz = r.rate_hz;
    m.peakToPeakAmplitude = r.amplitude;
    m.isSlowBreathingBias = flag(r.slow_breathing_bias);
    m.apneaDetected = flag(r.apnea_detected);
    m.sighDetected = flag(r.sigh_detected);
    // The waveform is built only when the count is positive and both arrays are present; otherwise
    // it stays empty.
    if (r.waveform_count > 0 && r.waveform_time_seconds && r.waveform_values) {
        m.waveformPoints.reserve(static_cast<qsizetype>(r.waveform_count));
        for (uint64_t i = 0; i < r.waveform_count; ++i)
            m.waveformPoints.append({r.waveform_time_seconds[i], r.waveform_values[i]});
    }
    m.temporalRateCpm = r.temporal_rate_cpm;
    m.spectralTemporalDeltaCpm = r.spectral_temporal_delta_cpm;
    m.selectedAxis = r.selected_axis;
    m.peakPower = r.peak_power;
    m.peakProminence = r.peak_prominence;
    m.bandPower = r.band_power;
    m.snrDb = r.snr_db;
    m.analyzedSeconds = r.analyzed_seconds;
    m.truncated = flag(r.truncated);
    return m;
}

RespirationCoherence respirationCoherence(const QList<AccSample> &acc, const QList<EcgSample> &ecg,
                                          const QList<double> &intervals, double startSeconds,
                                          double sampleRateHz, double durationSeconds) {
    const auto accSamples = engineSamples(acc);
    const auto ecgSamples = engineSamples(ecg);
    hrv_core_coherence_input input{};
    input.acc_samples = accSamples.empty() ? nullptr : accSamples.data();
    input.acc_count = accSamples.size();
    input.ecg_samples = ecgSamples.empty() ? nullptr : ecgSamples.data();
    input.ecg_count = ecgSamples.size();
    // Empty intervals are passed as nullptr with count 0, like the sample vectors.
    input.rr_ms = intervals.isEmpty() ? nullptr : intervals.constData();
    input.rr_count = static_cast<uint64_t>(intervals.size());
    input.start_seconds = startSeconds;
    input.sample_rate_hz = sampleRateHz;
    input.duration_seconds = durationSeconds;

    CoherenceResultOwner owner;
    const hrv_core_status status = hrv_core_respiration_coherence(&input, &owner.result);
    if (status != HRV_CORE_OK) throw BridgeError::fromStatus(status);
    owner.filled = true;
    const hrv_core_coherence_result &r = owner.result;

    RespirationCoherence c;
    c.method = methodFromCode(r.method);
    c.segmentSeconds = r.segment_seconds;
    c.segmentCount = r.segment_count;
    c.coherenceBiasFloor = r.bias_floor;
    c.significanceLevel95 = r.significance_95;
    c.isDegraded = flag(r.is_degraded);
    c.hasCoherence = flag(r.has_coherence);
    c.respirationLfPower = r.resp_lf_power;
    c.respirationTotalPower = r.resp_total_power;
    c.respirationLfPowerRatio = r.resp_lf_ratio;
    c.coherenceLf = r.coherence_lf;
    c.coherenceLfMax = r.coherence_lf_max;
    c.coherenceLfMaxFrequencyHz = r.coherence_lf_max_hz;
    c.respirationPeakFrequencyHz = r.resp_peak_hz;
    c.respirationPeakPower = r.resp_peak_power;
    c.analyzedSeconds = r.analyzed_seconds;
    // A coherence computed just now is never marked stale.
    c.isStale = false;
    // With no bins the four spectra stay empty. Otherwise all four use bin_count, and a null array
    // gives an empty list.
    if (r.bin_count > 0) {
        c.frequencies = listFrom(r.frequencies_hz, r.bin_count);
        c.rrPsd = listFrom(r.rr_psd, r.bin_count);
        c.respirationPsd = listFrom(r.resp_psd, r.bin_count);
        c.coherence = listFrom(r.coherence, r.bin_count);
    }
    return c;
}

} // namespace rythmora::HRVCoreBridge
