// Breathing–R-R coherence: the steps behind hrv_core_respiration_coherence, exposed for tests.
// All may throw std::bad_alloc; the entry point turns that into HRV_CORE_ALLOCATION_FAILED.
#pragma once

#include "../hrv_core.h"
#include "memory.h"
#include "respiration.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace hrv {

// Segment-averaged one-sided auto- and cross-spectra of two series on one grid.
struct CrossSpectra {
    Vec<double> frequencies_hz;
    Vec<double> sxx;    // auto-spectrum of the first series
    Vec<double> syy;    // auto-spectrum of the second series
    Vec<double> sxy_re; // conj(X)·Y, real part
    Vec<double> sxy_im; // conj(X)·Y, imaginary part
    int64_t segment_count = 0;
    std::size_t segment_samples = 0;
    double segment_seconds = 0;
    double sample_rate_hz = 0;
    double bias_floor = 0;
    double significance_95 = 0;
    bool is_degraded = true;
};

// Welch estimate with a periodic Hann window and per-segment mean removal. The overlap fraction r
// sets the hop to floor(r·m) samples (0.5: half-overlapping segments); a hop of 0 means
// consecutive segments, and r of 1 or more is read as 0.5. Segment count 0 and
// no bins when the series are shorter than 2, of different lengths, or the rate, the segment
// length or the window are unusable.
CrossSpectra magnitude_squared_coherence(const double *x, std::size_t nx, const double *y, std::size_t ny,
                                         double fs, double segment_seconds, double overlap);
// |Sxy|² / (Sxx·Syy) per bin, within [0, 1]; 0 where either auto-spectrum is 0. Empty when the
// spectra have no bin or disagree in length.
Vec<double> coherence_from_cross_spectra(const CrossSpectra &spectra);
// Level that the coherence of K independent segments exceeds with probability 0.05.
double significance_level_95(int64_t segment_count);
// Trapezoidal integral of the linearly interpolated PSD from 0.04 Hz to upper_hz, at least 0.
double band_power_from(const double *frequencies_hz, const double *psd, std::size_t n, double upper_hz);

// The sample streams cut to the trailing window that both cover. Without a window, or where every
// sample lies within it, the spans are the caller's own arrays; otherwise they point into the kept
// copies, which move with the record.
struct CoherenceStreams {
    SampleSpan<hrv_core_acc_sample> acc;
    SampleSpan<hrv_core_ecg_sample> ecg;
    bool has_window = false;
    double window_start_seconds = 0;
    double window_end_seconds = 0;
    Vec<hrv_core_acc_sample> kept_acc;
    Vec<hrv_core_ecg_sample> kept_ecg;

    CoherenceStreams() = default;
    CoherenceStreams(CoherenceStreams &&) = default;
    CoherenceStreams(const CoherenceStreams &) = delete;
    CoherenceStreams &operator=(const CoherenceStreams &) = delete;
};
CoherenceStreams window_streams(const hrv_core_acc_sample *acc, std::size_t acc_count,
                                const hrv_core_ecg_sample *ecg, std::size_t ecg_count,
                                double duration_seconds);

// Each interval placed at the midpoint of its own span on the sample clock.
Vec<double> rr_midpoint_times(const double *rr_ms, std::size_t n, double start_seconds);

// The evenly spaced common grid lower + k / fs, k = 0 … intervals.
struct CoherenceGrid {
    double lower = 0;
    double upper = 0; // end of the common span; the last grid point lies at or before it
    double fs = 0;
    std::size_t intervals = 0; // n; the grid has n + 1 points
    std::size_t points() const { return intervals + 1; }
    double time(std::size_t k) const { return lower + static_cast<double>(k) / fs; }
};

// [lower, upper] covered by the R-R points and the streams; none when it is empty.
std::optional<std::pair<double, double>> common_span(const Vec<double> &rr_times,
                                                     const CoherenceStreams &streams);
// None when the grid would hold fewer than 16 points or more than the engine handles.
std::optional<CoherenceGrid> make_grid(double lower, double upper, double fs);

// Spline of the R-R values through the points within the grid's span, read on the grid.
// Empty when fewer than 4 points lie within the span or no spline can be built.
Vec<double> rr_on_grid(const double *rr_ms, const Vec<double> &rr_times, const CoherenceGrid &grid);
// Linear interpolation of a waveform whose times count from origin_seconds, held at its ends.
Vec<double> waveform_on_grid(const double *times, const double *values, std::size_t n, double origin_seconds,
                             const CoherenceGrid &grid);
// Welch segment length: 128 s when that gives at least 4 segments, else 64 s; never above n / fs.
double coherence_segment_seconds(const CoherenceGrid &grid);

// A breathing waveform chosen from one of the streams.
struct BreathingWaveform {
    int32_t method = HRV_CORE_RESPIRATION_NONE;
    const double *times = nullptr; // s from origin_seconds
    const double *values = nullptr;
    std::size_t time_count = 0;
    std::size_t value_count = 0;
    double origin_seconds = 0; // first sample of the chosen stream's window
};

// The result's figures (pointers left null) with the arrays still in engine lists.
struct CoherenceAnalysis {
    hrv_core_coherence_result figures{};
    Vec<double> frequencies_hz;
    Vec<double> rr_psd;
    Vec<double> resp_psd;
    Vec<double> coherence;
};

// From a chosen waveform to the figures: grid series, spectra, peak, LF figures.
void coherence_from_waveform(const double *rr_ms, const Vec<double> &rr_times, const CoherenceGrid &grid,
                             const BreathingWaveform &breathing, CoherenceAnalysis &out);
// The whole analysis; an early stop leaves the figures filled so far with is_degraded 1.
void analyze_coherence(const hrv_core_acc_sample *acc, std::size_t acc_count, const hrv_core_ecg_sample *ecg,
                       std::size_t ecg_count, const double *rr_ms, std::size_t rr_count, double start_seconds,
                       double fs, double duration_seconds, CoherenceAnalysis &out);

} // namespace hrv
