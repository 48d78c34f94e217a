// The steps of the R-R analysis pipeline, each implemented in its own file.
// All may throw std::bad_alloc; the entry points turn that into HRV_CORE_ALLOCATION_FAILED.
#pragma once

#include "../hrv_core.h"
#include "memory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace hrv {

using String = std::basic_string<char, std::char_traits<char>, EngineAllocator<char>>;

// ---- Artifact correction (artifacts.cpp) ----
struct CorrectionResult {
    int32_t level = 0;
    Vec<double> raw_rr;
    Vec<double> corrected_rr; // one per output beat
    Vec<hrv_core_beat> beats;
    int64_t total_beats = 0;
    int64_t artifact_count = 0;
    double artifact_percentage = 0;
    int64_t ectopic_count = 0, missed_count = 0, extra_count = 0, general_count = 0;
};
// Levels outside 1 … 5 mean no correction.
CorrectionResult correct_artifacts(const double *rr_ms, std::size_t n, int32_t level);

// ---- Signal diagnostics (diagnostics.cpp), on the raw intervals ----
hrv_core_signal_diagnostics signal_diagnostics(const double *rr_ms, std::size_t n);

// ---- Detrending options shared by time domain and spectrum ----
enum DetrendMethod : int32_t { kDetrendMean = 0, kDetrendSmoothnessPriors = 1, kDetrendNone = 2 };
struct DetrendOptions {
    int32_t method = kDetrendSmoothnessPriors;
    double lambda = 500;
};

// ---- Time domain (time_domain.cpp) ----
Vec<double> detrended_rr_with_mean(const double *rr_ms, std::size_t n);
hrv_core_time_domain compute_time_domain(const double *rr_ms, std::size_t n, DetrendOptions options,
                                         const Vec<double> *detrended);
// The same with the ready series as an array of detrended_count values (null for none).
hrv_core_time_domain compute_time_domain(const double *rr_ms, std::size_t n, DetrendOptions options,
                                         const double *detrended, std::size_t detrended_count);

// ---- Welch spectrum (spectrum.cpp) ----
struct SpectrumResult {
    double vlf_power = 0, lf_power = 0, hf_power = 0, vhf_power = 0, total_power = 0;
    double lf_hf_ratio = 0, lf_nu = 0, hf_nu = 0, lf_peak_hz = 0, hf_peak_hz = 0;
    Vec<double> frequencies_hz;
    Vec<double> psd;
    hrv_core_band_cutoffs cutoffs{};
    bool is_degraded_resolution = false;
    bool computed = false; // false for empty_frequency_domain, whose band values are not read from it
};
SpectrumResult empty_frequency_domain(hrv_core_band_cutoffs cutoffs);
SpectrumResult welch_psd(const double *rr_ms, std::size_t n, double fs, DetrendOptions options,
                         hrv_core_band_cutoffs cutoffs);

// ---- Drawing aids (drawing.cpp) ----
struct BandSlice {
    String id;
    String name;
    Vec<double> frequencies_hz;
    Vec<double> psd;
};
Vec<BandSlice> build_band_slices(const Vec<double> &frequencies_hz, const Vec<double> &psd,
                                 hrv_core_band_cutoffs cutoffs, double upper_hz);
// The same in two steps for arrays held elsewhere: which bands have a slice (at most four), with the
// number of points of each, then one slice's points written into arrays of that size.
struct BandSliceSpan {
    const char *text;
    double lower, end;
    std::size_t points;      // the two edges and the bins strictly inside
    std::size_t first, last; // the first and last bin inside; first == bins when there is none
};
std::size_t band_slice_spans(const double *frequencies_hz, std::size_t bins, hrv_core_band_cutoffs cutoffs,
                             double upper_hz, BandSliceSpan (&spans)[4]);
void fill_band_slice(const BandSliceSpan &span, const double *frequencies_hz, const double *psd,
                     std::size_t bins, double *frequencies_out, double *psd_out);
Vec<hrv_core_artifact_segment> build_artifact_segments(const Vec<hrv_core_beat> &beats);
Vec<hrv_core_artifact_segment> build_artifact_segments(const hrv_core_beat *beats, std::size_t n);
std::pair<double, double> rr_axis_domain(const Vec<hrv_core_beat> &beats);
std::pair<double, double> rr_axis_domain(const hrv_core_beat *beats, std::size_t n);

// ---- Normative evaluation (norms.cpp) ----
struct MetricEvaluation {
    String name;
    String identifier;
    double measured_value = 0;
    String unit;
    double expected_mean = 0, expected_sd = 0;
    double lower_normal_bound = 0, upper_normal_bound = 0;
    double z_score = 0;
    int32_t status = HRV_CORE_STATUS_NORMAL;
    double gauge_position = 0;
    bool is_available = true;
    String unavailability_reason;
};
struct NormNames {
    const char *mean_hr = "";
    const char *rmssd = "";
    const char *sdnn = "";
    const char *hf_power = "";
};
// Mean heart rate, RMSSD, SDNN, HF power, in that order.
Vec<MetricEvaluation> evaluate_norms(hrv_core_demographics demographics,
                                     const hrv_core_normative_overrides &overrides, const NormNames &names,
                                     double mean_hr_bpm, double rmssd_ms, double sdnn_ms, double hf_power);
MetricEvaluation make_unavailable_evaluation(const MetricEvaluation &evaluation, const char *reason);
// (lower, upper) of the built-in range of metric 0 … 3 (mean HR bpm, RMSSD, SDNN, HF power).
std::pair<double, double> norm_bounds(int metric, hrv_core_demographics demographics);

} // namespace hrv
