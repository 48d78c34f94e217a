// Artifact correction: artifact beats get values interpolated from the normal beats around them;
// at the automatic level missed beats are split and extra beats merged.
#include "artifacts.h"

#include "spline.h"

#include "spline_core.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace hrv {

namespace {

// Intervals at or below this, and NaN intervals (the comparison fails for NaN), still advance the
// beat clock by 100 ms, so the times stay strictly increasing and the spline knots never coincide
// for ordinary input.
constexpr double kTimeFloorMs = 100;
constexpr double kMergeFloorMs = 150;
constexpr double kSplitMedianFloorMs = 100;
// A merged pair must sum to within 1.5 times the larger of its two jump thresholds of the local
// median; e.g. median 800 and thresholds 100 and 120 accept sums from 620 to 980.
constexpr double kPairTolerance = 1.5;
// Below four intervals neither splitting nor merging happens, at any level.
constexpr std::size_t kMinimumForSplitOrMerge = 4;

// Beat times from the raw intervals; a tiny (or NaN) interval still moves time on by 0.1 s.
Vec<double> interpolation_times(const double *rr, std::size_t n) {
    Vec<double> t(n);
    double clock = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Cumulative seconds, e.g. rr = {800, 50, NaN} gives times 0.8, 0.9, 1.0.
        clock += (rr[k] > kTimeFloorMs ? rr[k] : kTimeFloorMs) / 1000;
        t[k] = clock;
    }
    return t;
}

// The series as recorded, with the given classes and the raw-interval times.
void fill_uncorrected(CorrectionResult &out, const double *rr, std::size_t n, const Vec<double> &times,
                      const Vec<int32_t> *classes) {
    // Raw and corrected values are the same here; with no classes, every beat is marked normal.
    out.corrected_rr.assign(rr, rr + n);
    out.beats.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        out.beats[k] = hrv_core_beat{static_cast<int64_t>(k), times[k], rr[k], rr[k],
                                     classes ? (*classes)[k] : HRV_CORE_BEAT_NORMAL};
}

// Parts of a missed interval: its length in local medians, rounded, between 2 and 5.
std::size_t split_parts(double rr, double median) {
    // The median is floored, and a NaN median also falls to 100, so a tiny or NaN median cannot
    // inflate the ratio. E.g. 2400 / 800 rounds to 3 parts, 1500 / 800 rounds to 2, 7000 / 800
    // rounds to 9 and is capped at 5, and a NaN ratio gives 2.
    const double r = std::round(rr / (median > kSplitMedianFloorMs ? median : kSplitMedianFloorMs));
    if (!(r >= 3)) return 2;
    if (r >= 5) return 5;
    return static_cast<std::size_t>(r);
}

} // namespace

namespace {

// `normals` must be ascending and `out` must hold n values. Normal beats and, when there is no
// normal beat at all, every beat keep their raw value from the copy below. Before the first normal
// the first normal's interval is used, after the last the last's, and in between the value is
// linear in time. E.g. normals at t = 1.6 s (800) and 4.0 s (1000) give an artifact at 2.4 s the
// value 800 + 200 × 0.8 / 2.4 ≈ 866.7.
void linear_over_normals_into(const double *times, const double *rr, std::size_t n,
                              const std::size_t *normals, std::size_t normal_count, double *out) {
    std::copy(rr, rr + n, out);
    std::size_t next_normal = 0; // index into normals of the first normal position >= k
    for (std::size_t k = 0; k < n; ++k) {
        // k only grows, so the cursor only moves forward and the whole pass is linear in n +
        // normal_count.
        while (next_normal < normal_count && normals[next_normal] < k)
            ++next_normal;
        if (next_normal < normal_count && normals[next_normal] == k) continue;
        const bool has_prev = next_normal > 0;
        const bool has_next = next_normal < normal_count;
        if (!has_prev && !has_next) continue;
        double v;
        if (has_prev && has_next) {
            const std::size_t p = normals[next_normal - 1], q = normals[next_normal];
            const double span = times[q] - times[p];
            // Coincident knot times would divide by zero, so the earlier normal's value is used
            // instead.
            v = span > 1e-9 ? rr[p] + (rr[q] - rr[p]) * (times[k] - times[p]) / span : rr[p];
        } else {
            v = has_prev ? rr[normals[next_normal - 1]] : rr[normals[next_normal]];
        }
        out[k] = clamp_replaced_interval(v);
    }
}

} // namespace

// An allocating wrapper; the result holds n values indexed by input position.
Vec<double> interpolate_linear_over_normals(const double *times, const double *rr, std::size_t n,
                                            const Vec<std::size_t> &normals) {
    Vec<double> out(n);
    linear_over_normals_into(times, rr, n, normals.data(), normals.size(), out.data());
    return out;
}

void count_artifacts(CorrectionResult &result) {
    // Counters are reset first, so calling this twice on the same result does not double them.
    result.ectopic_count = result.missed_count = result.extra_count = result.general_count = 0;
    for (const hrv_core_beat &beat : result.beats) {
        switch (beat.classification) {
        case HRV_CORE_BEAT_ECTOPIC:
            ++result.ectopic_count;
            break;
        case HRV_CORE_BEAT_MISSED:
            ++result.missed_count;
            break;
        case HRV_CORE_BEAT_EXTRA:
            ++result.extra_count;
            break;
        case HRV_CORE_BEAT_GENERAL_ARTIFACT:
            ++result.general_count;
            break;
        default:
            break;
        }
    }
    result.artifact_count =
        result.ectopic_count + result.missed_count + result.extra_count + result.general_count;
    // Normal and unrecognised classes count toward the beat total but not as artifacts; an empty
    // result gives 0 % instead of dividing by zero.
    result.artifact_percentage =
        result.beats.empty() ? 0 : static_cast<double>(result.artifact_count) / result.beats.size() * 100;
}

CorrectionResult correct_artifacts(const double *rr, std::size_t n, int32_t level) {
    CorrectionResult out;
    out.level = level;
    // Empty input returns a result with only the level set: no beats and all counts at their
    // defaults.
    if (n == 0) return out;
    out.raw_rr.assign(rr, rr + n);
    const Vec<double> times = interpolation_times(rr, n);
    // Any level outside automatic … very strong skips classification, and the series comes back
    // unchanged with every beat normal.
    const bool classifying = level >= HRV_CORE_LEVEL_AUTOMATIC && level <= HRV_CORE_LEVEL_VERY_STRONG;
    if (!classifying) {
        fill_uncorrected(out, rr, n, times, nullptr);
        out.total_beats = static_cast<int64_t>(n);
        count_artifacts(out);
        return out;
    }

    const BeatClassification cls = classify_beats(rr, n, level);
    std::size_t normal_count = 0;
    for (int32_t c : cls.classes)
        normal_count += c == HRV_CORE_BEAT_NORMAL ? 1 : 0;
    if (normal_count == 0) {
        // Nothing trustworthy to interpolate from: keep the recording as it is.
        fill_uncorrected(out, rr, n, times, &cls.classes);
        out.total_beats = static_cast<int64_t>(n);
        count_artifacts(out);
        return out;
    }
    Vec<std::size_t> normals;
    normals.reserve(normal_count);
    for (std::size_t k = 0; k < n; ++k)
        if (cls.classes[k] == HRV_CORE_BEAT_NORMAL) normals.push_back(k);

    // The value an artifact beat k takes: the single normal interval, the spline through the
    // normal beats (held at its end values before the first and after the last), or the linear
    // fallback.
    // Built on first need: a clean stretch, or one whose artifacts are all split or merged,
    // never pays for the spline.
    std::optional<CubicSpline> spline;
    Vec<double> linear;
    // With exactly one normal beat there is nothing to build, because every artifact takes that
    // beat's clamped interval.
    bool interpolation_ready = normals.size() < 2;
    auto replaced = [&](std::size_t k) {
        if (normals.size() == 1) return clamp_replaced_interval(rr[normals[0]]);
        if (!interpolation_ready) {
            interpolation_ready = true;
            Vec<double> knot_t(normals.size()), knot_rr(normals.size());
            for (std::size_t j = 0; j < normals.size(); ++j) {
                knot_t[j] = times[normals[j]];
                knot_rr[j] = rr[normals[j]];
            }
            // If the spline cannot be built, the linear values are computed once for all n beats
            // and indexed by input position.
            spline = build_cubic_spline(knot_t.data(), knot_rr.data(), normals.size());
            if (!spline) linear = interpolate_linear_over_normals(times.data(), rr, n, normals);
        }
        if (!spline) return linear[k];
        const double x = times[k];
        const double v = evaluate_cubic_spline(*spline, false, x);
        // Past the end knots the end value holds, as evaluated.
        if (!(x > spline->x[0] && x < spline->x[normals.size() - 1])) return clamp_replaced_interval(v);
        // Times strictly increase, so a time strictly inside the knot range puts k strictly
        // between the first and last normal position. The lower bound therefore satisfies
        // held_near_normals' need for 0 < after < count.
        const auto after = std::lower_bound(normals.begin(), normals.end(), k) - normals.begin();
        return held_near_normals(v, spline->a.data(), normals.size(), static_cast<std::size_t>(after));
    };

    // At the automatic level two short intervals around a spurious detection become the one real
    // interval, and an interval spanning undetected beats is shared equally among them.
    const bool reshape = level == HRV_CORE_LEVEL_AUTOMATIC && n >= kMinimumForSplitOrMerge;
    // Both intervals of the pair must be extra and at least 150 ms. A matched pair is consumed
    // whole, so in a run of three extras only the first two can merge. E.g. median 800 and
    // thresholds 100: 400 + 420 = 820 is within 150 of 800 and merges.
    auto merges = [&](std::size_t i) {
        return reshape && cls.classes[i] == HRV_CORE_BEAT_EXTRA && i + 1 < n &&
               cls.classes[i + 1] == HRV_CORE_BEAT_EXTRA && rr[i] >= kMergeFloorMs &&
               rr[i + 1] >= kMergeFloorMs &&
               std::fabs(rr[i] + rr[i + 1] - cls.median[i]) <=
                   kPairTolerance * std::max(cls.jump_threshold[i], cls.jump_threshold[i + 1]);
    };
    auto split_into = [&](std::size_t i) -> std::size_t {
        // The first and last intervals are never split; 0 means the interval is not split.
        if (!(reshape && cls.classes[i] == HRV_CORE_BEAT_MISSED && i > 0 && i + 1 < n)) return 0;
        return split_parts(rr[i], cls.median[i]);
    };

    // Counted first so that the outputs are allocated once, at their final size.
    std::size_t output_count = 0;
    // This count must make exactly the same merge and split decisions as the output loop below.
    for (std::size_t i = 0; i < n;) {
        if (merges(i)) {
            output_count += 1;
            i += 2;
        } else {
            const std::size_t parts = split_into(i);
            output_count += parts > 0 ? parts : 1;
            i += 1;
        }
    }
    out.beats.reserve(output_count);
    out.corrected_rr.reserve(output_count);

    // Output beat times restart from zero and accumulate the corrected values, not the floored raw
    // times used for interpolation.
    double clock = 0;
    auto emit = [&](double raw, double value, int32_t cls_code) {
        clock += value / 1000;
        out.beats.push_back(
            hrv_core_beat{static_cast<int64_t>(out.beats.size()), clock, raw, value, cls_code});
        out.corrected_rr.push_back(value);
    };
    for (std::size_t i = 0; i < n;) {
        if (merges(i)) {
            const double sum = rr[i] + rr[i + 1];
            // The merged beat records the pair's sum as its raw value and stays classed extra.
            emit(sum, clamp_replaced_interval(sum), HRV_CORE_BEAT_EXTRA);
            i += 2;
            continue;
        }
        if (const std::size_t parts = split_into(i); parts > 0) {
            // E.g. 2400 ms in 3 parts gives three beats of 800, each classed missed, each with 800
            // as its raw value.
            const double share = rr[i] / static_cast<double>(parts);
            for (std::size_t p = 0; p < parts; ++p)
                emit(share, clamp_replaced_interval(share), HRV_CORE_BEAT_MISSED);
        } else {
            const int32_t c = cls.classes[i];
            // Normal intervals pass through unclamped; only artifact values go through replaced().
            emit(rr[i], c == HRV_CORE_BEAT_NORMAL ? rr[i] : replaced(i), c);
        }
        i += 1;
    }
    out.total_beats = static_cast<int64_t>(out.beats.size());
    count_artifacts(out);
    return out;
}

// This follows the same decisions as correct_artifacts, but every array is taken from the scratch
// arrays; beat_count_ stays n whenever the input is kept as recorded.
CorrectionInto::CorrectionInto(const double *rr, std::size_t n, int32_t level, AnalysisScratch &scratch)
    : rr_(rr), n_(n), level_(level), scratch_(scratch) {
    beat_count_ = n;
    classifying_ = n > 0 && level >= HRV_CORE_LEVEL_AUTOMATIC && level <= HRV_CORE_LEVEL_VERY_STRONG;
    if (!classifying_) {
        fill_times();
        return;
    }

    const bool automatic = level == HRV_CORE_LEVEL_AUTOMATIC;
    int32_t *classes = scratch_.classes.get(n);
    // The thresholds are allocated only at the automatic level; merges reads them only when
    // reshape_ is set, and reshape_ needs that level.
    classify_into(rr, n, level,
                  {classes, scratch_.median.get(n), automatic ? scratch_.jump_threshold.get(n) : nullptr,
                   automatic ? scratch_.deviation_threshold.get(n) : nullptr,
                   scratch_.window.get(classification_window(n, level))});
    for (std::size_t k = 0; k < n; ++k)
        normal_count_ += classes[k] == HRV_CORE_BEAT_NORMAL ? 1 : 0;
    if (normal_count_ == 0) { // kept as recorded, with its classes
        fill_times();
        return;
    }
    std::size_t *normals = scratch_.normals.get(normal_count_);
    // Filled in ascending order, which the bisection and lower_bound in replaced() rely on.
    for (std::size_t k = 0, j = 0; k < n; ++k)
        if (classes[k] == HRV_CORE_BEAT_NORMAL) normals[j++] = k;

    reshape_ = automatic && n >= kMinimumForSplitOrMerge;
    // Recounted with the same merge and split decisions emit() makes, so emit() writes exactly
    // beat_count_ beats.
    beat_count_ = 0;
    for (std::size_t i = 0; i < n;) {
        if (merges(i)) {
            beat_count_ += 1;
            i += 2;
        } else {
            const std::size_t parts = split_into(i);
            beat_count_ += parts > 0 ? parts : 1;
            i += 1;
        }
    }
    // Called after beat_count_ is final, so the times array is sized for the larger of the input
    // and the corrected series.
    fill_times();
}

void CorrectionInto::fill_times() {
    // Room for every corrected beat: the analysis reuses the array for their times.
    double *times = scratch_.times.get(beat_count_ > n_ ? beat_count_ : n_);
    double clock = 0;
    for (std::size_t k = 0; k < n_; ++k) {
        // This is the same floored clock as interpolation_times, so knots and beat times agree
        // with the general path.
        clock += (rr_[k] > kTimeFloorMs ? rr_[k] : kTimeFloorMs) / 1000;
        times[k] = clock;
    }
}

bool CorrectionInto::keeps_input() const { return !classifying_ || normal_count_ == 0; }

// The scratch copy holds the corrected intervals only once emit() has run.
const double *CorrectionInto::corrected() const { return keeps_input() ? rr_ : scratch_.corrected.data(); }

// Null at every other level, and when nothing was classified.
const int32_t *CorrectionInto::medium_classes() const {
    return classifying_ && level_ == HRV_CORE_LEVEL_MEDIUM ? scratch_.classes.data() : nullptr;
}

// The same test as the merges lambda in correct_artifacts, reading the classification from
// scratch.
bool CorrectionInto::merges(std::size_t i) const {
    const int32_t *cls = scratch_.classes.data();
    const double *median = scratch_.median.data();
    const double *jump = scratch_.jump_threshold.data();
    return reshape_ && cls[i] == HRV_CORE_BEAT_EXTRA && i + 1 < n_ && cls[i + 1] == HRV_CORE_BEAT_EXTRA &&
           rr_[i] >= kMergeFloorMs && rr_[i + 1] >= kMergeFloorMs &&
           std::fabs(rr_[i] + rr_[i + 1] - median[i]) <= kPairTolerance * std::max(jump[i], jump[i + 1]);
}

std::size_t CorrectionInto::split_into(std::size_t i) const {
    const int32_t *cls = scratch_.classes.data();
    if (!(reshape_ && cls[i] == HRV_CORE_BEAT_MISSED && i > 0 && i + 1 < n_)) return 0;
    return split_parts(rr_[i], scratch_.median.data()[i]);
}

// Called only for non-normal beats, and only when at least one normal beat exists. The first call
// settles the interpolation mode and later calls reuse it.
double CorrectionInto::replaced(std::size_t k) {
    const std::size_t *normals = scratch_.normals.data();
    const double *times = scratch_.times.data();
    const std::size_t count = normal_count_;
    if (interpolation_ == Interpolation::unprepared) {
        // Only the second-order coefficients are kept; the others are derived per segment with the
        // same operations as the general spline, so the values are its values.
        interpolation_ = Interpolation::single;
        if (count >= 2) {
            double *knot_t = scratch_.knot_times.get(count), *knot_rr = scratch_.knot_values.get(count);
            for (std::size_t j = 0; j < count; ++j) {
                knot_t[j] = times[normals[j]];
                knot_rr[j] = rr_[normals[j]];
            }
            auto knot = [knot_t](std::size_t j) { return knot_t[j]; };
            // Knots that are not strictly increasing, or a failed coefficient solve, send every
            // artifact to the linear fallback.
            if (spline_core::increasing(knot, count) &&
                // Sized for the corrected series, whose analysis reuses both arrays.
                spline_core::second_order(knot, knot_rr, count,
                                          scratch_.spline_c.get(std::max(count, beat_count_)),
                                          scratch_.spline_v.get(std::max(count, beat_count_)))) {
                interpolation_ = Interpolation::spline;
            } else {
                // The linear values are indexed by input position, for all n_ beats.
                linear_over_normals_into(times, rr_, n_, normals, count, scratch_.per_beat.get(n_));
                interpolation_ = Interpolation::linear;
            }
        }
    }
    switch (interpolation_) {
    case Interpolation::single:
        return clamp_replaced_interval(rr_[normals[0]]);
    case Interpolation::linear:
        return scratch_.per_beat.data()[k];
    default:
        break;
    }
    const double *knot_t = scratch_.knot_times.data(), *knot_rr = scratch_.knot_values.data();
    const double *c = scratch_.spline_c.data();
    auto knot = [knot_t](std::size_t j) { return knot_t[j]; };
    // Before the first and after the last normal beat the end value holds: an end cubic carried
    // past its knots runs away within a few beats, and a correction must not invent variability.
    const double x = times[k];
    // Ties at an end knot also take the end value, so the bisection below always has lo < hi.
    if (x <= knot_t[0]) return clamp_replaced_interval(knot_rr[0]);
    if (x >= knot_t[count - 1]) return clamp_replaced_interval(knot_rr[count - 1]);
    std::size_t lo = 0, hi = count - 1;
    // Invariant: knot_t[lo] <= x < knot_t[hi]. E.g. with 5 knots and x between knots 2 and 3: mid
    // 2 gives lo = 2, mid 3 gives hi = 3, and the loop stops on segment 2.
    while (lo < hi - 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (x >= knot_t[mid])
            lo = mid;
        else
            hi = mid;
    }
    const std::size_t segment = lo;
    double b, d;
    // b and d are rebuilt for this segment only, from the stored second-order coefficients.
    spline_core::segment_coefficients(knot, knot_rr, c, segment, b, d);
    const double v = spline_core::segment_value(knot_rr[segment], b, c[segment], d, x - knot_t[segment]);
    // The bisection found the beat's gap, unless times collide far out in a series of huge intervals.
    std::size_t after = segment + 1;
    // If colliding times put the beat outside the found gap, the first normal position at or after
    // k is searched for directly.
    if (!(normals[segment] < k && k < normals[after]))
        after = static_cast<std::size_t>(std::lower_bound(normals, normals + count, k) - normals);
    return held_near_normals(v, knot_rr, count, after);
}

void CorrectionInto::emit(hrv_core_beat *beats) {
    const double *times = scratch_.times.data();
    const int32_t *cls = classifying_ ? scratch_.classes.data() : nullptr;
    // Out-of-range class codes are written as normal and are not counted as artifacts.
    auto code = [](int32_t c) { return c >= 0 && c <= 4 ? c : HRV_CORE_BEAT_NORMAL; };
    int64_t counts[5] = {};
    // Kept input uses the floored raw-interval times from fill_times, one beat per input interval.
    if (keeps_input()) {
        for (std::size_t k = 0; k < n_; ++k) {
            const int32_t c = cls ? cls[k] : HRV_CORE_BEAT_NORMAL;
            beats[k] = hrv_core_beat{static_cast<int64_t>(k), times[k], rr_[k], rr_[k], code(c)};
            if (c >= 1 && c <= 4) ++counts[c];
        }
    } else {
        // Sized beat_count_; the loop below makes the constructor's decisions, so `emitted` ends
        // at exactly beat_count_.
        double *corrected = scratch_.corrected.get(beat_count_);
        std::size_t emitted = 0;
        double clock = 0;
        auto put = [&](double raw, double value, int32_t c) {
            // As in correct_artifacts, output times accumulate the corrected values and restart at
            // zero.
            clock += value / 1000;
            beats[emitted] = hrv_core_beat{static_cast<int64_t>(emitted), clock, raw, value, code(c)};
            corrected[emitted] = value;
            if (c >= 1 && c <= 4) ++counts[c];
            ++emitted;
        };
        for (std::size_t i = 0; i < n_;) {
            if (merges(i)) {
                const double sum = rr_[i] + rr_[i + 1];
                put(sum, clamp_replaced_interval(sum), HRV_CORE_BEAT_EXTRA);
                i += 2;
                continue;
            }
            if (const std::size_t parts = split_into(i); parts > 0) {
                const double share = rr_[i] / static_cast<double>(parts);
                for (std::size_t p = 0; p < parts; ++p)
                    put(share, clamp_replaced_interval(share), HRV_CORE_BEAT_MISSED);
            } else {
                const int32_t c = cls[i];
                put(rr_[i], c == HRV_CORE_BEAT_NORMAL ? rr_[i] : replaced(i), c);
            }
            i += 1;
        }
    }
    // Only codes 1 … 4 are counted as artifacts; the percentage is taken over the output beats, so
    // 0 beats gives 0 %.
    artifact_count_ = counts[1] + counts[2] + counts[3] + counts[4];
    artifact_percentage_ =
        beat_count_ == 0 ? 0 : static_cast<double>(artifact_count_) / static_cast<double>(beat_count_) * 100;
}

} // namespace hrv
