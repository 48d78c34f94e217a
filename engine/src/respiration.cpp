// hrv_core_respiration_analyze: breathing rate from the strap's accelerometer or ECG.
#include "respiration.h"
#include "../hrv_core.h"
#include "memory.h"
#include "respiration_extraction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace hrv {

namespace {

constexpr double kBandLowHz = 0.06;
constexpr double kBandHighHz = 0.5;
constexpr double kAccRateHz = 25.0;
constexpr double kEdrRateHz = 10.0;
constexpr std::size_t kMinWaveform = 32;

} // namespace

SampleWindow respiration_window(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                double duration_seconds) {
    SampleWindow w;
    if (acc_count == 0 && ecg_count == 0) return w;
    if (!(duration_seconds > 0)) return w; // NaN too: everything is analysed
    uint64_t end = UINT64_MAX;
    if (acc_count > 0) end = acc[acc_count - 1].timestamp_ns;
    if (ecg_count > 0) end = std::min(end, ecg[ecg_count - 1].timestamp_ns);
    w.end = end;
    // Settled in floating point: a huge or infinite duration reaches back to 0 instead of wrapping.
    const double span_ns = duration_seconds * 1e9;
    if (span_ns >= static_cast<double>(end)) {
        w.start = 0;
    } else {
        const uint64_t span = static_cast<uint64_t>(span_ns);
        w.start = span >= end ? 0 : end - span;
    }
    return w;
}

double zero_crossing_rate_cpm(const double *t, const double *x, std::size_t n) {
    if (n < 2) return 0;
    double mean = 0;
    for (std::size_t i = 0; i < n; ++i)
        mean += x[i];
    mean /= static_cast<double>(n);
    double ss = 0;
    for (std::size_t i = 0; i < n; ++i)
        ss += (x[i] - mean) * (x[i] - mean);
    const double h = 0.1 * std::sqrt(ss / static_cast<double>(n - 1));

    bool armed = x[0] < -h;
    bool have_previous = false;
    double previous = 0, interval_sum = 0;
    std::size_t intervals = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (armed && x[i] > h) {
            const double crossing = t[i - 1] + (t[i] - t[i - 1]) * (0 - x[i - 1]) / (x[i] - x[i - 1]);
            if (have_previous) {
                const double interval = crossing - previous;
                if (interval >= 1.8 && interval <= 18) {
                    interval_sum += interval;
                    ++intervals;
                }
            }
            previous = crossing;
            have_previous = true;
            armed = false;
        } else if (x[i] < -h) {
            armed = true;
        }
    }
    return intervals == 0 ? 0 : 60 / (interval_sum / static_cast<double>(intervals));
}

RespirationOutcome combine_extractions(bool acc_ok, AccRespiration &acc, bool ecg_ok, EcgRespiration &ecg) {
    RespirationOutcome r;
    r.apnea = acc_ok && acc.apnea;
    r.sigh = acc_ok && acc.sigh;

    bool use_acc;
    if (acc_ok && acc.amplitude > 8 && acc.amplitude < 150)
        use_acc = true;
    else if (ecg_ok && ecg.amplitude > 20)
        use_acc = false;
    else if (acc_ok)
        use_acc = true;
    else if (ecg_ok)
        use_acc = false;
    else
        return r;

    double rate;
    if (use_acc) {
        r.method = HRV_CORE_RESPIRATION_ACCELEROMETER;
        r.selected_axis = acc.selected_axis;
        r.amplitude = acc.amplitude;
        r.times = std::move(acc.times);
        r.values = std::move(acc.values);
        rate = kAccRateHz;
    } else {
        r.method = HRV_CORE_RESPIRATION_EDR;
        r.amplitude = ecg.amplitude;
        r.times = std::move(ecg.times);
        r.values = std::move(ecg.values);
        rate = kEdrRateHz;
    }
    // Times and values travel as a pair; never read past the shorter one.
    const std::size_t n = std::min(r.times.size(), r.values.size());
    if (n < kMinWaveform) return r;

    r.temporal_rate_cpm = zero_crossing_rate_cpm(r.times.data(), r.values.data(), n);
    const SpectralPeakResult peak =
        use_acc ? acc.peak
                : spectral_peak(r.values.data(), r.values.size(), kEdrRateHz, kBandLowHz, kBandHighHz);
    r.rate_hz = peak.peak_frequency;
    r.rate_cpm = 60 * r.rate_hz;
    r.peak_power = peak.peak_power;
    r.peak_prominence = peak.prominence;
    r.band_power = peak.band_power;
    r.snr_db = peak.snr_db;
    r.analyzed_seconds = static_cast<double>(peak.samples_used) / rate;
    r.truncated = peak.truncated;
    r.slow_breathing_bias = r.rate_hz < 0.15;
    r.spectral_temporal_delta_cpm =
        r.temporal_rate_cpm > 0 ? std::fabs(r.rate_cpm - r.temporal_rate_cpm) : -1;
    return r;
}

RespirationOutcome analyze_respiration(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                       const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                       double duration_seconds) {
    const SampleWindow window = respiration_window(acc, acc_count, ecg, ecg_count, duration_seconds);
    Vec<hrv_core_acc_sample> acc_kept;
    Vec<hrv_core_ecg_sample> ecg_kept;
    const SampleSpan<hrv_core_acc_sample> acc_in = samples_within(acc, acc_count, window, acc_kept);
    const SampleSpan<hrv_core_ecg_sample> ecg_in = samples_within(ecg, ecg_count, window, ecg_kept);

    AccRespiration acc_out;
    EcgRespiration ecg_out;
    const bool acc_ok = accelerometer_respiration(acc_in.data, acc_in.size, kBandLowHz, kBandHighHz, acc_out);
    const bool ecg_ok = ecg_derived_respiration(ecg_in.data, ecg_in.size, kBandLowHz, kBandHighHz, ecg_out);
    return combine_extractions(acc_ok, acc_out, ecg_ok, ecg_out);
}

} // namespace hrv

using namespace hrv;

namespace {

hrv_core_status fill_result(const hrv_core_respiration_input &input, hrv_core_respiration_result &r) {
    RespirationOutcome o = analyze_respiration(input.acc_samples, input.acc_count, input.ecg_samples,
                                               input.ecg_count, input.duration_seconds);
    r.method = o.method;
    r.rate_cpm = o.rate_cpm;
    r.rate_hz = o.rate_hz;
    r.amplitude = o.amplitude;
    r.slow_breathing_bias = o.slow_breathing_bias ? 1 : 0;
    r.apnea_detected = o.apnea ? 1 : 0;
    r.sigh_detected = o.sigh ? 1 : 0;
    r.temporal_rate_cpm = o.temporal_rate_cpm;
    r.spectral_temporal_delta_cpm = o.spectral_temporal_delta_cpm;
    r.selected_axis = o.selected_axis;
    r.peak_power = o.peak_power;
    r.peak_prominence = o.peak_prominence;
    r.band_power = o.band_power;
    r.snr_db = o.snr_db;
    r.analyzed_seconds = o.analyzed_seconds;
    r.truncated = o.truncated ? 1 : 0;

    const std::size_t n = std::min(o.times.size(), o.values.size());
    if (n == 0) return HRV_CORE_OK;
    r.waveform_count = n;
    r.waveform_time_seconds = copy_double_array(o.times.data(), n);
    r.waveform_values = copy_double_array(o.values.data(), n);
    if (!r.waveform_time_seconds || !r.waveform_values) return HRV_CORE_ALLOCATION_FAILED;
    return HRV_CORE_OK;
}

} // namespace

extern "C" {

hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *input,
                                             hrv_core_respiration_result *result) {
    if (!input || !result || (input->acc_count > 0 && !input->acc_samples) ||
        (input->ecg_count > 0 && !input->ecg_samples))
        return HRV_CORE_INVALID_ARGUMENT;
    std::memset(result, 0, sizeof(*result));
    hrv_core_status status;
    try {
        status = fill_result(*input, *result);
    } catch (const std::bad_alloc &) {
        status = HRV_CORE_ALLOCATION_FAILED;
    } catch (const std::length_error &) {
        status = HRV_CORE_ALLOCATION_FAILED;
    }
    if (status != HRV_CORE_OK) hrv_core_respiration_free(result);
    return status;
}

void hrv_core_respiration_free(hrv_core_respiration_result *result) {
    if (!result) return;
    engine_release(result->waveform_time_seconds);
    engine_release(result->waveform_values);
    std::memset(result, 0, sizeof(*result));
}

} // extern "C"
