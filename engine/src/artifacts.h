// Beat classification and the pieces of the artifact correction that tests reach directly.
#pragma once

#include "memory.h"
#include "steps.h"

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

// Class counts and the percentage from the result's beats.
void count_artifacts(CorrectionResult &result);

// Linear interpolation between the nearest normal beats around each artifact beat, clamped.
// `normals` holds the ascending positions of the normal beats.
Vec<double> interpolate_linear_over_normals(const double *times, const double *rr, std::size_t n,
                                            const Vec<std::size_t> &normals);

// The bounds of every interval the correction invents; NaN lands on the lower bound.
inline double clamp_replaced_interval(double v) {
    if (v > 3000) return 3000;
    return v >= 200 ? v : 200;
}

} // namespace hrv
