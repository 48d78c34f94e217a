/*
 * hrv_core: the Rythmora analysis engine.
 *
 * Plain C records and functions. Every entry returns an hrv_core_status:
 *   HRV_CORE_OK (0)                 the result is filled and owned by the caller's record;
 *   HRV_CORE_INVALID_ARGUMENT (1)   an argument is unusable; the result was not touched;
 *   HRV_CORE_ALLOCATION_FAILED (2)  memory ran out; the result is already released and zeroed.
 *
 * A filled result owns every array and text it points to; release it only with its matching
 * free function (hrv_core_free, hrv_core_respiration_free, hrv_core_respiration_coherence_free),
 * which zero-fills the record. Releasing a null or zero-filled record does nothing.
 * Arrays with zero elements may be null: read by the count.
 * Enumerations cross as int32 codes; out-of-range codes are read as the neutral case.
 * Calls may run concurrently on different records.
 *
 * What the engine keeps between calls of hrv_core_analyze (the results are the same as without):
 * - the part of an analysis that the band cutoffs, the demographics, the normative overrides and
 *   the display texts do not change (corrected beats, artifact segments, chart axis, time domain,
 *   power spectral density, signal diagnostics), for the last 4 analysed series and at most 64 MiB,
 *   least recently used first out. It is found only for the same intervals, compared bit for bit,
 *   at the same effective correction level (0 for codes outside 1 … 5); the diagnostics also serve
 *   another level of the same intervals. A call with other cutoffs, subject, overrides or texts
 *   recomputes only the bands, peaks, band slices and evaluations. Shared by all threads under a
 *   lock; released at exit.
 * - per calling thread, the working arrays of the last analysis (15 to 30 MB for a day-long
 *   record), so that the next one does not pay for fresh memory; a thread keeps at most 64 MiB and
 *   releases them when it ends.
 * - two helper threads, started by the first analysis of 16,384 intervals or more and joined at
 *   exit, to which such analyses hand independent parts of their work. A call returns only when all
 *   of its work is done, and never waits for a helper busy with another call.
 */
#ifndef HRV_CORE_H
#define HRV_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define HRV_CORE_API __attribute__((visibility("default")))
#else
#define HRV_CORE_API
#endif

typedef uint32_t hrv_core_status;
#define HRV_CORE_OK ((hrv_core_status)0)
#define HRV_CORE_INVALID_ARGUMENT ((hrv_core_status)1)
#define HRV_CORE_ALLOCATION_FAILED ((hrv_core_status)2)

/* Correction levels. */
#define HRV_CORE_LEVEL_NONE 0
#define HRV_CORE_LEVEL_AUTOMATIC 1
#define HRV_CORE_LEVEL_LOW 2
#define HRV_CORE_LEVEL_MEDIUM 3
#define HRV_CORE_LEVEL_STRONG 4
#define HRV_CORE_LEVEL_VERY_STRONG 5

/* Beat classes. */
#define HRV_CORE_BEAT_NORMAL 0
#define HRV_CORE_BEAT_ECTOPIC 1
#define HRV_CORE_BEAT_MISSED 2
#define HRV_CORE_BEAT_EXTRA 3
#define HRV_CORE_BEAT_GENERAL_ARTIFACT 4

/* Normative status. */
#define HRV_CORE_STATUS_BELOW_NORMAL 0
#define HRV_CORE_STATUS_NORMAL 1
#define HRV_CORE_STATUS_ABOVE_NORMAL 2

/* Breathing source. */
#define HRV_CORE_RESPIRATION_NONE 0
#define HRV_CORE_RESPIRATION_ACCELEROMETER 1
#define HRV_CORE_RESPIRATION_EDR 2

typedef struct hrv_core_demographics {
    int32_t age_bracket; /* 0 "18-24" … 6 "75+"; anything else is read as 2 */
    int32_t age;         /* years; echoed only */
    int32_t is_female;   /* 1 female, anything else male */
} hrv_core_demographics;

typedef struct hrv_core_band_cutoffs {
    double vlf_lf_hz;
    double lf_hf_hz;
    double hf_vhf_hz;
} hrv_core_band_cutoffs;

typedef struct hrv_core_normative_overrides {
    int32_t has_overrides;
    double mean_hr_lower, mean_hr_upper;   /* bpm */
    double rmssd_lower, rmssd_upper;       /* ms */
    double sdnn_lower, sdnn_upper;         /* ms */
    double hf_power_lower, hf_power_upper; /* ms² */
} hrv_core_normative_overrides;

typedef struct hrv_core_analysis_input {
    const double *rr_ms;
    uint64_t rr_count;
    int32_t correction_level;
    hrv_core_demographics demographics;
    hrv_core_band_cutoffs cutoffs;
    const char *hf_unavailable_reason;
    const char *mean_hr_name;
    const char *rmssd_name;
    const char *sdnn_name;
    const char *hf_power_name;
    hrv_core_normative_overrides overrides;
} hrv_core_analysis_input;

typedef struct hrv_core_beat {
    int64_t index;
    double time_seconds;
    double raw_rr_ms;
    double corrected_rr_ms;
    int32_t classification;
} hrv_core_beat;

typedef struct hrv_core_artifact_segment {
    int64_t id;
    int64_t first_beat;
    int64_t last_beat; /* inclusive */
} hrv_core_artifact_segment;

typedef struct hrv_core_band_slice {
    char *id;
    char *name;
    double *frequencies_hz;
    double *psd;
    uint64_t count;
} hrv_core_band_slice;

typedef struct hrv_core_metric_evaluation {
    char *name;
    char *identifier; /* "meanHR", "rmssd", "sdnn", "hfPower" */
    double measured_value;
    char *unit;
    double expected_mean;
    double expected_sd;
    double lower_normal_bound;
    double upper_normal_bound;
    double z_score;
    int32_t status;
    double gauge_position;
    int32_t is_available;
    char *unavailability_reason; /* null when there is none */
} hrv_core_metric_evaluation;

typedef struct hrv_core_time_domain {
    double mean_rr_ms;
    double mean_hr_bpm;
    double sdnn_ms;
    double rmssd_ms;
    double pnn50_percent;
    int64_t nn50;
    int64_t total_beats;
} hrv_core_time_domain;

typedef struct hrv_core_frequency_domain {
    double vlf_power, lf_power, hf_power, vhf_power, total_power; /* ms² */
    double lf_hf_ratio;
    double lf_nu, hf_nu; /* % */
    double lf_peak_hz, hf_peak_hz;
    double *frequencies_hz;
    double *psd; /* ms²/Hz */
    uint64_t bin_count;
    hrv_core_band_cutoffs cutoffs;
    int32_t is_degraded_resolution;
} hrv_core_frequency_domain;

typedef struct hrv_core_signal_diagnostics {
    int64_t total_beats;
    int64_t artifact_beats;
    double artifact_percentage;
    int64_t extreme_dropout_count;
    double max_interval_ms;
    int64_t ectopic_count, missed_count, extra_count, unclassified_count;
    int32_t suggested_level;
} hrv_core_signal_diagnostics;

typedef struct hrv_core_analysis_result {
    double *raw_rr_ms;
    uint64_t raw_rr_count;
    int32_t correction_level;
    hrv_core_demographics demographics;
    hrv_core_beat *beats;
    uint64_t beat_count;
    int64_t artifact_count;
    double artifact_percentage;
    hrv_core_artifact_segment *segments;
    uint64_t segment_count;
    hrv_core_time_domain time_domain;
    hrv_core_frequency_domain frequency_domain;
    hrv_core_band_slice *band_slices;
    uint64_t band_slice_count;
    hrv_core_band_cutoffs band_cutoffs;
    hrv_core_metric_evaluation *evaluations;
    uint64_t evaluation_count;
    double y_axis_lower_ms, y_axis_upper_ms;
    double total_duration_seconds;
    hrv_core_signal_diagnostics diagnostics;
} hrv_core_analysis_result;

typedef struct hrv_core_acc_sample {
    uint64_t timestamp_ns;
    int16_t x, y, z;
} hrv_core_acc_sample;

typedef struct hrv_core_ecg_sample {
    uint64_t timestamp_ns;
    int32_t microvolts;
} hrv_core_ecg_sample;

typedef struct hrv_core_respiration_input {
    const hrv_core_acc_sample *acc_samples;
    uint64_t acc_count;
    const hrv_core_ecg_sample *ecg_samples;
    uint64_t ecg_count;
    double duration_seconds; /* trailing window; <= 0 means all samples */
} hrv_core_respiration_input;

typedef struct hrv_core_respiration_result {
    int32_t method;
    double rate_cpm;
    double rate_hz;
    double amplitude;
    int32_t slow_breathing_bias;
    int32_t apnea_detected;
    int32_t sigh_detected;
    double *waveform_time_seconds;
    double *waveform_values;
    uint64_t waveform_count;
    double temporal_rate_cpm;
    double spectral_temporal_delta_cpm; /* -1 when there is no temporal rate */
    int32_t selected_axis;              /* -1 unless the method is accelerometer */
    double peak_power;
    double peak_prominence;
    double band_power;
    double snr_db;
    double analyzed_seconds;
    int32_t truncated;
} hrv_core_respiration_result;

typedef struct hrv_core_coherence_input {
    const hrv_core_acc_sample *acc_samples;
    uint64_t acc_count;
    const hrv_core_ecg_sample *ecg_samples;
    uint64_t ecg_count;
    const double *rr_ms;
    uint64_t rr_count;
    double start_seconds;  /* sample clock time at which the first interval begins */
    double sample_rate_hz; /* must be > 0 */
    double duration_seconds;
} hrv_core_coherence_input;

typedef struct hrv_core_coherence_result {
    int32_t method;
    double segment_seconds;
    int64_t segment_count;
    double bias_floor;
    double significance_95;
    int32_t is_degraded;
    int32_t has_coherence;
    double resp_lf_power;
    double resp_total_power;
    double resp_lf_ratio;
    double coherence_lf;
    double coherence_lf_max;
    double coherence_lf_max_hz;
    double resp_peak_hz;
    double resp_peak_power;
    double analyzed_seconds;
    double *frequencies_hz;
    double *rr_psd;
    double *resp_psd;
    double *coherence; /* null unless has_coherence */
    uint64_t bin_count;
} hrv_core_coherence_result;

/* Analyses an R-R series. Statuses 0, 1 (null input/result, or a count with a null array), 2.
 * The caller zero-fills *result beforehand and releases it with hrv_core_free after status 0.
 * Repeating a call with only other cutoffs (a band being dragged) reuses the kept part above. */
HRV_CORE_API hrv_core_status hrv_core_analyze(const hrv_core_analysis_input *input,
                                              hrv_core_analysis_result *result);

/* Releases every array and text of an analysis result and zero-fills it. Null is ignored. */
HRV_CORE_API void hrv_core_free(hrv_core_analysis_result *result);

/* Writes (lower, upper) of the built-in normal ranges for mean HR (bpm), RMSSD (ms), SDNN (ms)
 * and HF power (ms²). Status 1 and nothing written when any pointer is null. */
HRV_CORE_API hrv_core_status hrv_core_normative_bounds_for(hrv_core_demographics demographics,
                                                           double *mean_hr, double *rmssd, double *sdnn,
                                                           double *hf_power);

/* Breathing rate from accelerometer and/or ECG samples. Statuses 0, 1, 2 as above;
 * release with hrv_core_respiration_free. Too little data gives method 0, not an error. */
HRV_CORE_API hrv_core_status hrv_core_respiration_analyze(const hrv_core_respiration_input *input,
                                                          hrv_core_respiration_result *result);
HRV_CORE_API void hrv_core_respiration_free(hrv_core_respiration_result *result);

/* Breathing–R-R coherence. Status 1 also for a sample rate not greater than 0.
 * Release with hrv_core_respiration_coherence_free. Too short a span is degraded, not an error. */
HRV_CORE_API hrv_core_status hrv_core_respiration_coherence(const hrv_core_coherence_input *input,
                                                            hrv_core_coherence_result *result);
HRV_CORE_API void hrv_core_respiration_coherence_free(hrv_core_coherence_result *result);

#ifdef __cplusplus
}
#endif

#endif /* HRV_CORE_H */
