// Feeds hrv_core_analyze series that a strap or a file could give: intervals of 200–3000 ms that
// drift and swing, with runs of missed, extra and ectopic beats and dropouts, up to a few thousand
// beats, at every correction level, with standard or moved band cutoffs, any subject and optional
// normative overrides. Every result must keep the interface's documented rules; on a cheap subset
// (short series the input asks for) it must also be bit for bit that of the plain composition of
// the steps, also when it comes in part from what the engine kept of the previous call. The far
// ends (non-finite, huge, beyond the grid) are unit cases in tests/engine/absurd_values_test.cpp.
//
// Input layout: byte 0 level (0 … 5, or a code outside), byte 1 flags (bit 0 display names, bit 1
// overrides, bits 2 and 7 together reference check when the bytes sum to a multiple of four, bit 3
// female, bits 4-6 age bracket), byte 2 ≥ 128 reads three cutoff bytes, bit 1 of byte 1 reads eight
// override bytes, one byte for the first interval, then pairs (operation, value), each adding a run
// of beats.
#include "../engine/neighbour_bounds.h"
#include "../engine/result_equality.h"
#include "analysis_pipeline.h"
#include "engine_sanitizer_options.h"
#include "hrv_core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxBeats = 4000;
constexpr std::size_t kReferenceMaxBeats = 300;

// The failing line is printed: the targets are built without line tables in their stacks.
void check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

bool zero_filled(const hrv_core_analysis_result &r) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

struct Reader {
    const uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    uint8_t u8() { return at < size ? data[at++] : 0; }
};

unsigned byte_sum(const uint8_t *data, std::size_t size) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return sum;
}

double clamp_rr(double v) { return std::clamp(v, 200.0, 3000.0); }

// The beats of one (operation, value) pair appended to rr; base is the drifting resting interval.
void add_run(uint8_t op, uint8_t value, double &base, double &phase, std::vector<double> &rr) {
    auto push = [&rr](double v) {
        if (rr.size() < kMaxBeats) rr.push_back(clamp_rr(v));
    };
    if ((op & 0xC0) != 0xC0) {
        // Sinus rhythm: the base drifts, breathing swings each beat.
        base = clamp_rr(base + static_cast<int8_t>(value) * 2.0);
        const double swing = ((op >> 4) & 3) * 25.0;
        const double step = 0.2 + (value & 15) * 0.05;
        for (int k = 0; k <= (op & 0x0F); ++k) {
            push(base + swing * std::sin(phase));
            phase += step;
        }
        return;
    }
    const int repeat = ((op >> 3) & 7) + 1;
    for (int k = 0; k < repeat; ++k) {
        switch (op & 7) {
        case 0: // missed beat
            push(2 * base);
            break;
        case 1: { // extra beat splitting an interval
            const double f = 0.2 + value / 255.0 * 0.6;
            push(base * f);
            push(base * (1 - f));
            break;
        }
        case 2: // ectopic: early then compensating
            push(base * (0.55 + value / 1000.0));
            push(base * (1.45 - value / 1000.0));
            break;
        case 3: // dropout
            push(1500 + value * 6.0);
            break;
        case 4: // very short
            push(200 + value / 2.0);
            break;
        case 5: // repeated value, a stuck strap
            push(base);
            break;
        default: // anything in the plausible range
            push(200 + value * (2800.0 / 255.0));
            value = static_cast<uint8_t>(value * 37 + 11);
            break;
        }
    }
}

// The checks are assertions, not paths worth exploring: traced, their loops over every bin and
// beat only cost time.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

// The normative rules of one evaluation, whatever the range it was judged against.
NO_COVERAGE void check_evaluation(const hrv_core_metric_evaluation &e, double measured) {
    check(e.name && e.identifier && e.unit);
    check(same_bits(e.measured_value, measured) || (std::isnan(e.measured_value) && std::isnan(measured)));
    check(e.status >= HRV_CORE_STATUS_BELOW_NORMAL && e.status <= HRV_CORE_STATUS_ABOVE_NORMAL);
    if (std::isnan(measured))
        check(e.status == HRV_CORE_STATUS_NORMAL);
    else if (measured < e.lower_normal_bound)
        check(e.status == HRV_CORE_STATUS_BELOW_NORMAL);
    else if (measured > e.upper_normal_bound)
        check(e.status == HRV_CORE_STATUS_ABOVE_NORMAL);
    else
        check(e.status == HRV_CORE_STATUS_NORMAL);
    check(e.gauge_position >= 0 && e.gauge_position <= 1);
    check(e.is_available == 0 || e.is_available == 1);
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

NO_COVERAGE void check_result(const hrv_core_analysis_input &in, const hrv_core_analysis_result &r) {
    const std::size_t n = in.rr_count;
    check(r.raw_rr_count == n);
    for (std::size_t i = 0; i < n; ++i)
        check(same_bits(r.raw_rr_ms[i], in.rr_ms[i]));
    check(r.correction_level == in.correction_level);
    check(r.demographics.age_bracket == in.demographics.age_bracket);
    check(r.demographics.is_female == in.demographics.is_female);

    check(r.diagnostics.total_beats == static_cast<int64_t>(n));
    const int32_t suggested = r.diagnostics.suggested_level;
    check(suggested == 0 || (suggested >= 2 && suggested <= 4));
    check(r.diagnostics.artifact_beats >= 0 && r.diagnostics.artifact_beats <= r.diagnostics.total_beats);
    if (n > 0) {
        double longest = in.rr_ms[0];
        for (std::size_t i = 1; i < n; ++i)
            longest = longest < in.rr_ms[i] ? in.rr_ms[i] : longest;
        check(r.diagnostics.max_interval_ms == longest);
    }

    const int32_t level = in.correction_level;
    if (n >= 2) {
        check(r.beat_count > 0 && r.beats);
        if (level != HRV_CORE_LEVEL_AUTOMATIC) check(r.beat_count == n);
    }
    int64_t artifacts = 0;
    bool any_normal = false;
    for (uint64_t i = 0; i < r.beat_count; ++i) {
        const hrv_core_beat &b = r.beats[i];
        check(b.index == static_cast<int64_t>(i));
        check(b.classification >= 0 && b.classification <= 4);
        check(std::isfinite(b.corrected_rr_ms) && b.corrected_rr_ms > 0);
        check(i == 0 || b.time_seconds >= r.beats[i - 1].time_seconds);
        if (b.classification != HRV_CORE_BEAT_NORMAL) ++artifacts;
        any_normal |= b.classification == HRV_CORE_BEAT_NORMAL;
    }
    check(r.artifact_count == artifacts);
    // With a normal beat to interpolate from, every invented interval lies within 200 … 3000 ms.
    if (any_normal && level >= 1 && level <= 5) {
        for (uint64_t i = 0; i < r.beat_count; ++i) {
            const hrv_core_beat &b = r.beats[i];
            if (b.classification != HRV_CORE_BEAT_NORMAL)
                check(b.corrected_rr_ms >= 200 && b.corrected_rr_ms <= 3000);
        }
        // Between normal beats an interpolated interval stays near them; the automatic level's
        // split and merged beats are shares and sums instead.
        const std::vector<neighbour_bounds::Bound> bounds = neighbour_bounds::of(r.beats, r.beat_count);
        for (uint64_t i = 0; i < r.beat_count; ++i) {
            const hrv_core_beat &b = r.beats[i];
            const bool interpolated = level != HRV_CORE_LEVEL_AUTOMATIC ||
                                      b.classification == HRV_CORE_BEAT_ECTOPIC ||
                                      b.classification == HRV_CORE_BEAT_GENERAL_ARTIFACT;
            if (bounds[i].applies && interpolated)
                check(b.corrected_rr_ms >= bounds[i].lower && b.corrected_rr_ms <= bounds[i].upper);
        }
    }
    for (uint64_t s = 0; s < r.segment_count; ++s) {
        const hrv_core_artifact_segment &seg = r.segments[s];
        check(seg.first_beat >= 0 && seg.first_beat <= seg.last_beat);
        check(seg.last_beat < static_cast<int64_t>(r.beat_count));
        check(s == 0 || seg.first_beat > r.segments[s - 1].first_beat);
    }

    const hrv_core_frequency_domain &f = r.frequency_domain;
    check(f.bin_count == 513 && f.frequencies_hz && f.psd);
    for (uint64_t k = 0; k < f.bin_count; ++k) {
        check(f.frequencies_hz[k] == static_cast<double>(k) / 256);
        check(std::isfinite(f.psd[k]) && f.psd[k] >= 0);
    }
    for (double power : {f.vlf_power, f.lf_power, f.hf_power, f.vhf_power, f.total_power})
        check(std::isfinite(power) && power >= 0);
    check(r.band_slice_count <= 4);
    for (uint64_t s = 0; s < r.band_slice_count; ++s) {
        const hrv_core_band_slice &slice = r.band_slices[s];
        check(slice.id && slice.name && slice.count >= 2 && slice.frequencies_hz && slice.psd);
        for (uint64_t k = 0; k < slice.count; ++k) {
            check(slice.frequencies_hz[k] >= 0 && slice.frequencies_hz[k] <= 0.5);
            check(k == 0 || slice.frequencies_hz[k] >= slice.frequencies_hz[k - 1]);
        }
    }
    check(r.y_axis_lower_ms >= 0 && r.y_axis_lower_ms < r.y_axis_upper_ms);

    if (n < 2) {
        check(r.evaluation_count == 0);
        return;
    }
    check(r.evaluation_count == 4);
    const double measured[4] = {r.time_domain.mean_hr_bpm, r.time_domain.rmssd_ms, r.time_domain.sdnn_ms,
                                f.hf_power};
    const double overrides[4][2] = {{in.overrides.mean_hr_lower, in.overrides.mean_hr_upper},
                                    {in.overrides.rmssd_lower, in.overrides.rmssd_upper},
                                    {in.overrides.sdnn_lower, in.overrides.sdnn_upper},
                                    {in.overrides.hf_power_lower, in.overrides.hf_power_upper}};
    for (int e = 0; e < 4; ++e) {
        check_evaluation(r.evaluations[e], measured[e]);
        const double lo = overrides[e][0], hi = overrides[e][1];
        if (in.overrides.has_overrides && std::isfinite(lo) && lo >= 0 && std::isfinite(hi) && hi > lo) {
            check(near(r.evaluations[e].lower_normal_bound, lo));
            check(near(r.evaluations[e].upper_normal_bound, hi));
        }
    }
    const bool standard_bands = std::fabs(in.cutoffs.vlf_lf_hz - 0.04) < 1e-4 &&
                                std::fabs(in.cutoffs.lf_hf_hz - 0.15) < 1e-4 &&
                                std::fabs(in.cutoffs.hf_vhf_hz - 0.40) < 1e-4;
    check(r.evaluations[3].is_available == (standard_bands ? 1 : 0));
    for (int e = 0; e < 3; ++e)
        check(r.evaluations[e].is_available == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    Reader bytes{data, size};
    const int32_t levels[8] = {0, 1, 2, 3, 4, 5, 1, -1};
    const int32_t level = levels[bytes.u8() & 7];
    const uint8_t flags = bytes.u8();
    hrv_core_analysis_input in{};
    in.correction_level = level;
    in.demographics = {(flags >> 4) & 7, 40, (flags >> 3) & 1};
    in.cutoffs = {0.04, 0.15, 0.40};
    if (bytes.u8() >= 128) {
        // Anywhere a user could drag them, in or out of order.
        in.cutoffs.vlf_lf_hz = 0.01 + bytes.u8() / 255.0 * 0.1;
        in.cutoffs.lf_hf_hz = 0.05 + bytes.u8() / 255.0 * 0.3;
        in.cutoffs.hf_vhf_hz = 0.2 + bytes.u8() / 255.0 * 0.3;
    }
    if (flags & 1) {
        in.mean_hr_name = "Mean HR";
        in.rmssd_name = "RMSSD";
        in.sdnn_name = "SDNN";
        in.hf_power_name = "HF";
        in.hf_unavailable_reason = "custom bands";
    }
    if (flags & 2) {
        // Ranges a user may type, sometimes reversed or empty so that the table stays in force.
        auto pair = [&bytes](double scale, double &lo, double &hi) {
            lo = bytes.u8() * scale;
            hi = lo + (static_cast<int>(bytes.u8()) - 16) * scale;
        };
        in.overrides.has_overrides = 1;
        pair(0.5, in.overrides.mean_hr_lower, in.overrides.mean_hr_upper);
        pair(1.0, in.overrides.rmssd_lower, in.overrides.rmssd_upper);
        pair(1.0, in.overrides.sdnn_lower, in.overrides.sdnn_upper);
        pair(40.0, in.overrides.hf_power_lower, in.overrides.hf_power_upper);
    }
    std::vector<double> rr;
    double base = 400 + bytes.u8() * 4.0;
    double phase = 0;
    while (bytes.more() && rr.size() < kMaxBeats) {
        const uint8_t op = bytes.u8();
        add_run(op, bytes.u8(), base, phase, rr);
    }
    in.rr_ms = rr.empty() ? nullptr : rr.data();
    in.rr_count = rr.size();

    hrv_core_analysis_result r{};
    check(hrv_core_analyze(&in, &r) == HRV_CORE_OK);
    check_result(in, r);

    // The same series with other bands: the kept part and freshly computed bands.
    hrv_core_analysis_input other = in;
    other.cutoffs.lf_hf_hz += 0.01;
    hrv_core_analysis_result again{};
    check(hrv_core_analyze(&other, &again) == HRV_CORE_OK);
    check_result(other, again);

    // The reference costs two plain analyses and a comparison, more than the checked calls: only
    // for short inputs that ask for it with two flag bits and whose bytes sum to a multiple of four
    // (one in sixteen, the same every time the input comes back, whichever byte a mutation touched).
    if ((flags & 4) && (flags & 128) && rr.size() <= kReferenceMaxBeats && byte_sum(data, size) % 4 == 0) {
        hrv_core_analysis_result plain{};
        check(hrv::analyze_reference(&in, &plain) == HRV_CORE_OK);
        check(result_equality::difference(r, plain).empty());
        hrv_core_free(&plain);
        check(hrv::analyze_reference(&other, &plain) == HRV_CORE_OK);
        check(result_equality::difference(again, plain).empty());
        hrv_core_free(&plain);
    }
    hrv_core_free(&again);
    hrv_core_free(&r);
    check(zero_filled(r));
    hrv_core_free(&r);
    check(zero_filled(r));
    return 0;
}
