// Field-by-field comparison of two analysis results, numbers bit for bit (so a NaN equals a NaN
// of the same bits, and 0 and -0 differ), texts by content. Padding is not compared.
#pragma once

#include "hrv_core.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace result_equality {

// Holds only the first mismatch found. Every check returns at once while a difference is already
// held, so the message names the earliest differing field in call order, and later checks cost one
// test each.
class Comparison {
  public:
    // Empty when the results are the same, else where they first differ.
    const std::string &difference() const { return difference_; }

    // Compares the eight bytes of each double instead of using ==. Two NaNs with the same bits
    // therefore count as equal, while 0.0 and -0.0 differ. Precision 17 gives enough significant
    // digits that two different doubles print differently; 0 and -0 still print as "0 vs -0".
    void number(const char *what, double a, double b) {
        if (!difference_.empty() || std::memcmp(&a, &b, sizeof a) == 0) return;
        std::ostringstream s;
        s.precision(17);
        s << what << ": " << a << " vs " << b;
        difference_ = s.str();
    }
    // Callers widen unsigned counts with static_cast so that one signed overload serves every
    // integer field. For example, a beat count of 12 against 13 gives "beat_count: 12 vs 13".
    void integer(const char *what, int64_t a, int64_t b) {
        if (!difference_.empty() || a == b) return;
        difference_ = std::string(what) + ": " + std::to_string(a) + " vs " + std::to_string(b);
    }
    void text(const char *what, const char *a, const char *b) {
        if (!difference_.empty()) return;
        // Two null pointers count as equal. A single null counts as a difference, and the message
        // reads "null vs text" whichever side is null.
        if (!a || !b) {
            if (a != b) difference_ = std::string(what) + ": null vs text";
            return;
        }
        // Non-null texts are compared by content with strcmp, so equal strings at different
        // addresses match.
        if (std::strcmp(a, b) != 0) difference_ = std::string(what) + ": \"" + a + "\" vs \"" + b + "\"";
    }
    // The element's name is built only for the first difference: the fuzz targets compare often,
    // and there a comparison per element costs each a traced call.
    void numbers(const char *what, const double *a, const double *b, uint64_t n) {
        // When n is 0, the method returns before memcmp, so the arrays are never read. Equal
        // blocks are settled by one memcmp, and only a mismatching block is walked element by
        // element.
        if (!difference_.empty() || n == 0 || std::memcmp(a, b, n * sizeof *a) == 0) return;
        // The loop stops as soon as number() records something. Only the first differing element
        // has its name built, for example "psd[3]".
        for (uint64_t i = 0; i < n && difference_.empty(); ++i) {
            if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0)
                number((std::string(what) + "[" + std::to_string(i) + "]").c_str(), a[i], b[i]);
        }
    }

  private:
    // An empty string means no difference has been seen yet. This one value is both the result and
    // the flag that turns every later check into a no-op.
    std::string difference_;
};

// Checks the fields in a fixed order and returns the message for the first mismatch, or an empty
// string when every field matches. Every array is read with a's count, so each count is compared
// first, and the function returns before reading if the counts differ.
inline std::string difference(const hrv_core_analysis_result &a, const hrv_core_analysis_result &b) {
    Comparison c;
    c.integer("raw_rr_count", static_cast<int64_t>(a.raw_rr_count), static_cast<int64_t>(b.raw_rr_count));
    // Returning here keeps raw_rr_ms from being read past the end of b's array when the two counts
    // differ.
    if (!c.difference().empty()) return c.difference();
    c.numbers("raw_rr_ms", a.raw_rr_ms, b.raw_rr_ms, a.raw_rr_count);
    c.integer("correction_level", a.correction_level, b.correction_level);
    c.integer("age_bracket", a.demographics.age_bracket, b.demographics.age_bracket);
    c.integer("age", a.demographics.age, b.demographics.age);
    c.integer("is_female", a.demographics.is_female, b.demographics.is_female);

    c.integer("beat_count", static_cast<int64_t>(a.beat_count), static_cast<int64_t>(b.beat_count));
    if (!c.difference().empty()) return c.difference();
    // One memcmp covers the whole beat array, padding included. When all bytes match, the per-beat
    // loop never runs.
    const bool same_beats =
        a.beat_count == 0 || std::memcmp(a.beats, b.beats, a.beat_count * sizeof *a.beats) == 0;
    for (uint64_t i = 0; !same_beats && i < a.beat_count && c.difference().empty(); ++i) {
        const hrv_core_beat &x = a.beats[i], &y = b.beats[i];
        // Equal records need no names; differing padding only falls through to the fields.
        if (std::memcmp(&x, &y, sizeof x) == 0) continue;
        // The prefix is built only for a beat whose bytes differ. For example, beat 5 with a
        // different time gives "beat 5 time: ...".
        const std::string at = "beat " + std::to_string(i) + " ";
        c.integer((at + "index").c_str(), x.index, y.index);
        c.number((at + "time").c_str(), x.time_seconds, y.time_seconds);
        c.number((at + "raw").c_str(), x.raw_rr_ms, y.raw_rr_ms);
        c.number((at + "corrected").c_str(), x.corrected_rr_ms, y.corrected_rr_ms);
        c.integer((at + "class").c_str(), x.classification, y.classification);
    }
    c.integer("artifact_count", a.artifact_count, b.artifact_count);
    c.number("artifact_percentage", a.artifact_percentage, b.artifact_percentage);

    c.integer("segment_count", static_cast<int64_t>(a.segment_count), static_cast<int64_t>(b.segment_count));
    if (!c.difference().empty()) return c.difference();
    // The segment arrays are read with a's count, which the guard above has already matched to b's
    // count. The messages name the field but not the segment index.
    for (uint64_t i = 0; i < a.segment_count; ++i) {
        c.integer("segment id", a.segments[i].id, b.segments[i].id);
        c.integer("segment first", a.segments[i].first_beat, b.segments[i].first_beat);
        c.integer("segment last", a.segments[i].last_beat, b.segments[i].last_beat);
    }

    const hrv_core_time_domain &ta = a.time_domain, &tb = b.time_domain;
    c.number("mean_rr_ms", ta.mean_rr_ms, tb.mean_rr_ms);
    c.number("mean_hr_bpm", ta.mean_hr_bpm, tb.mean_hr_bpm);
    c.number("sdnn_ms", ta.sdnn_ms, tb.sdnn_ms);
    c.number("rmssd_ms", ta.rmssd_ms, tb.rmssd_ms);
    c.number("pnn50_percent", ta.pnn50_percent, tb.pnn50_percent);
    c.integer("nn50", ta.nn50, tb.nn50);
    c.integer("total_beats", ta.total_beats, tb.total_beats);

    const hrv_core_frequency_domain &fa = a.frequency_domain, &fb = b.frequency_domain;
    c.number("vlf_power", fa.vlf_power, fb.vlf_power);
    c.number("lf_power", fa.lf_power, fb.lf_power);
    c.number("hf_power", fa.hf_power, fb.hf_power);
    c.number("vhf_power", fa.vhf_power, fb.vhf_power);
    c.number("total_power", fa.total_power, fb.total_power);
    c.number("lf_hf_ratio", fa.lf_hf_ratio, fb.lf_hf_ratio);
    c.number("lf_nu", fa.lf_nu, fb.lf_nu);
    c.number("hf_nu", fa.hf_nu, fb.hf_nu);
    c.number("lf_peak_hz", fa.lf_peak_hz, fb.lf_peak_hz);
    c.number("hf_peak_hz", fa.hf_peak_hz, fb.hf_peak_hz);
    // The bin count must match before frequencies_hz and psd are read with fa.bin_count.
    c.integer("bin_count", static_cast<int64_t>(fa.bin_count), static_cast<int64_t>(fb.bin_count));
    if (!c.difference().empty()) return c.difference();
    c.numbers("frequencies_hz", fa.frequencies_hz, fb.frequencies_hz, fa.bin_count);
    c.numbers("psd", fa.psd, fb.psd, fa.bin_count);
    c.number("cutoffs.vlf_lf_hz", fa.cutoffs.vlf_lf_hz, fb.cutoffs.vlf_lf_hz);
    c.number("cutoffs.lf_hf_hz", fa.cutoffs.lf_hf_hz, fb.cutoffs.lf_hf_hz);
    c.number("cutoffs.hf_vhf_hz", fa.cutoffs.hf_vhf_hz, fb.cutoffs.hf_vhf_hz);
    c.integer("is_degraded_resolution", fa.is_degraded_resolution, fb.is_degraded_resolution);

    // The slice count must match before the loop indexes both slice arrays.
    c.integer("band_slice_count", static_cast<int64_t>(a.band_slice_count),
              static_cast<int64_t>(b.band_slice_count));
    if (!c.difference().empty()) return c.difference();
    for (uint64_t i = 0; i < a.band_slice_count; ++i) {
        const hrv_core_band_slice &x = a.band_slices[i], &y = b.band_slices[i];
        c.text("slice id", x.id, y.id);
        c.text("slice name", x.name, y.name);
        // Each slice's own count is checked, returning at once on a mismatch, before that slice's
        // two arrays are read with x.count.
        c.integer("slice count", static_cast<int64_t>(x.count), static_cast<int64_t>(y.count));
        if (!c.difference().empty()) return c.difference();
        c.numbers("slice frequencies", x.frequencies_hz, y.frequencies_hz, x.count);
        c.numbers("slice psd", x.psd, y.psd, x.count);
    }
    c.number("band_cutoffs.vlf_lf_hz", a.band_cutoffs.vlf_lf_hz, b.band_cutoffs.vlf_lf_hz);
    c.number("band_cutoffs.lf_hf_hz", a.band_cutoffs.lf_hf_hz, b.band_cutoffs.lf_hf_hz);
    c.number("band_cutoffs.hf_vhf_hz", a.band_cutoffs.hf_vhf_hz, b.band_cutoffs.hf_vhf_hz);

    // The evaluation count must match before the loop indexes both evaluation arrays.
    c.integer("evaluation_count", static_cast<int64_t>(a.evaluation_count),
              static_cast<int64_t>(b.evaluation_count));
    if (!c.difference().empty()) return c.difference();
    for (uint64_t i = 0; i < a.evaluation_count; ++i) {
        const hrv_core_metric_evaluation &x = a.evaluations[i], &y = b.evaluations[i];
        c.text("evaluation name", x.name, y.name);
        c.text("evaluation identifier", x.identifier, y.identifier);
        c.number("measured_value", x.measured_value, y.measured_value);
        c.text("unit", x.unit, y.unit);
        c.number("expected_mean", x.expected_mean, y.expected_mean);
        c.number("expected_sd", x.expected_sd, y.expected_sd);
        c.number("lower_normal_bound", x.lower_normal_bound, y.lower_normal_bound);
        c.number("upper_normal_bound", x.upper_normal_bound, y.upper_normal_bound);
        c.number("z_score", x.z_score, y.z_score);
        c.integer("status", x.status, y.status);
        c.number("gauge_position", x.gauge_position, y.gauge_position);
        c.integer("is_available", x.is_available, y.is_available);
        // The text checks treat a null reason on both sides as equal, which the null handling in
        // text() allows.
        c.text("unavailability_reason", x.unavailability_reason, y.unavailability_reason);
    }
    c.number("y_axis_lower_ms", a.y_axis_lower_ms, b.y_axis_lower_ms);
    c.number("y_axis_upper_ms", a.y_axis_upper_ms, b.y_axis_upper_ms);
    c.number("total_duration_seconds", a.total_duration_seconds, b.total_duration_seconds);

    const hrv_core_signal_diagnostics &da = a.diagnostics, &db = b.diagnostics;
    c.integer("diagnostics.total_beats", da.total_beats, db.total_beats);
    c.integer("diagnostics.artifact_beats", da.artifact_beats, db.artifact_beats);
    c.number("diagnostics.artifact_percentage", da.artifact_percentage, db.artifact_percentage);
    c.integer("diagnostics.extreme_dropout_count", da.extreme_dropout_count, db.extreme_dropout_count);
    c.number("diagnostics.max_interval_ms", da.max_interval_ms, db.max_interval_ms);
    c.integer("diagnostics.ectopic_count", da.ectopic_count, db.ectopic_count);
    c.integer("diagnostics.missed_count", da.missed_count, db.missed_count);
    c.integer("diagnostics.extra_count", da.extra_count, db.extra_count);
    c.integer("diagnostics.unclassified_count", da.unclassified_count, db.unclassified_count);
    c.integer("diagnostics.suggested_level", da.suggested_level, db.suggested_level);
    // This is still empty here only when every field compared above was equal.
    return c.difference();
}

} // namespace result_equality
