// Beat classification and the pieces of the artifact correction that tests reach directly.
#pragma once

#include "memory.h"
#include "scratch.h"
#include "steps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace hrv {

// d_0 = 0, d_i = x_i - x_{i-1}.
Vec<double> successive_differences(const double *x, std::size_t n);

// x mirrored about its end values (which are not repeated) by h values on each side.
// Lists of 0 or 1 values come back unchanged; callers keep h <= (n - 1) / 2.
Vec<double> pad_reflect(const double *x, std::size_t n, std::size_t h);

// Half-width of the centred window of nominal width w over n >= 4 values.
std::size_t centred_half_width(std::size_t n, std::size_t w);

Vec<double> running_median(const double *x, std::size_t n, std::size_t window);
// Half the spread between the truncated first and third quartile positions, at least 3.
Vec<double> running_quartile_deviation(const double *x, std::size_t n, std::size_t window);

// Orders NaN after every number, so that windows holding one still sort deterministically.
inline bool ordered_before(double a, double b) { return a < b || (b != b && a == a); }

struct BeatClassification {
    Vec<int32_t> classes;       // one per interval
    Vec<double> median;         // local median med_k (empty at level none)
    Vec<double> jump_threshold; // Th1_k, automatic level only
};

// Levels outside 1 … 5 classify nothing: every beat normal.
BeatClassification classify_beats(const double *rr, std::size_t n, int32_t level);

// Where classify_into writes: classes and median hold n values; the two thresholds n values at the
// automatic level (unused otherwise); window holds classification_window(n, level) values.
struct ClassificationStorage {
    int32_t *classes;
    double *median;
    double *jump_threshold;
    double *deviation_threshold;
    double *window;
};
std::size_t classification_window(std::size_t n, int32_t level);
// classify_beats into storage the caller keeps.
void classify_into(const double *rr, std::size_t n, int32_t level, const ClassificationStorage &storage);
// The pieces of a manual level's classification: the half-width of its running median over n >= 4
// values, and the rule walk from that median (which writes every class).
std::size_t manual_median_half_width(std::size_t n);
void classify_manual_walk(const double *rr, std::size_t n, int32_t level, const double *median,
                          int32_t *classes);
// Diagnostics of n >= 5 intervals from their classes at the medium level.
hrv_core_signal_diagnostics signal_diagnostics_from_classes(const double *rr, std::size_t n,
                                                            const int32_t *medium_classes);

// Class counts and the percentage from the result's beats.
void count_artifacts(CorrectionResult &result);

// Linear interpolation between the nearest normal beats around each artifact beat, clamped.
// `normals` holds the ascending positions of the normal beats.
Vec<double> interpolate_linear_over_normals(const double *times, const double *rr, std::size_t n,
                                            const Vec<std::size_t> &normals);

// correct_artifacts without its own storage: the working arrays live in the thread's scratch arrays and the
// beats are written where the caller wants them once their number is known.
class CorrectionInto {
  public:
    // Classifies; level codes as for correct_artifacts.
    CorrectionInto(const double *rr_ms, std::size_t n, int32_t level, AnalysisScratch &scratch);
    std::size_t beat_count() const { return beat_count_; }
    // Writes beat_count() beats to `beats` and their corrected intervals to corrected() (class codes
    // outside 0 … 4 written as 0), and counts the artifacts.
    void emit(hrv_core_beat *beats);
    // The input itself when no interval is replaced: no copy of it is made.
    const double *corrected() const;
    // After emit() the working arrays but the corrected intervals and the classes are free for
    // other use; `times` is one of them.
    int64_t artifact_count() const { return artifact_count_; }
    double artifact_percentage() const { return artifact_percentage_; }
    // The classes of the input at the medium level, when the level is medium.
    const int32_t *medium_classes() const;

  private:
    bool keeps_input() const; // every interval is kept as recorded
    void fill_times();
    bool merges(std::size_t i) const;
    std::size_t split_into(std::size_t i) const;
    double replaced(std::size_t k);

    const double *rr_;
    std::size_t n_;
    int32_t level_;
    AnalysisScratch &scratch_;
    bool classifying_ = false;
    bool reshape_ = false;
    std::size_t normal_count_ = 0;
    std::size_t beat_count_ = 0;
    // Interpolation over the normal beats, built on first need.
    enum class Interpolation {
        unprepared,
        single,
        spline,
        linear
    } interpolation_ = Interpolation::unprepared;
    int64_t artifact_count_ = 0;
    double artifact_percentage_ = 0;
};

// signal_diagnostics with its working storage in the scratch arrays; `medium_classes`, when given, are the
// classes of the same intervals at the medium level, already at hand.
hrv_core_signal_diagnostics signal_diagnostics(const double *rr_ms, std::size_t n, AnalysisScratch &scratch,
                                               const int32_t *medium_classes);

// The bounds of every interval the correction invents; NaN lands on the lower bound.
inline double clamp_replaced_interval(double v) {
    if (v > 3000) return 3000;
    return v >= 200 ? v : 200;
}

// A spline value for an artifact beat between normal beats, held near the normal intervals around
// its gap: the last two before it and the first two after (fewer where fewer exist) give lo and hi,
// and the value stays within [lo - (hi - lo), hi + (hi - lo)] before the usual clamp. Between
// alternating or unevenly spaced knots the spline swings far past them, and a correction must not
// make a record look more variable than its own neighbourhood. `after` is the index in knot_rr of
// the first normal beat after the artifact (0 < after < count).
inline double held_near_normals(double v, const double *knot_rr, std::size_t count, std::size_t after) {
    const std::size_t first = after >= 2 ? after - 2 : 0;
    const std::size_t last = after + 1 < count ? after + 1 : after;
    double lo = knot_rr[first], hi = knot_rr[first];
    for (std::size_t j = first + 1; j <= last; ++j) {
        lo = std::min(lo, knot_rr[j]);
        hi = std::max(hi, knot_rr[j]);
    }
    const double spread = hi - lo;
    return clamp_replaced_interval(std::min(std::max(v, lo - spread), hi + spread));
}

} // namespace hrv
