// Feeds arbitrary interval arrays, levels, demographics and cutoffs to hrv_core_analyze and checks
// that the result is sound, released cleanly, and bit for bit that of the plain composition of the
// steps, also when it comes (in part) from what the engine kept of the previous call.
//
// Input layout: byte 0 flags (bits 0-2 level 0 … 7, bit 3 negates the level, bit 4 reads three
// cutoffs from the input, bit 5 passes display names, bit 7 reads intervals as 16-bit ms instead
// of raw doubles), byte 1 age bracket, byte 2 sex, then the optional cutoffs, then the intervals.
#include "../engine/result_equality.h"
#include "analysis_pipeline.h"
#include "hrv_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool zero_filled(const hrv_core_analysis_result &r) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    int32_t level = flags & 7;
    if (flags & 8) level = -level - 1;
    hrv_core_analysis_input in{};
    in.correction_level = level;
    in.demographics = {static_cast<int8_t>(data[1]), 40, data[2] & 1};
    in.cutoffs = {0.04, 0.15, 0.40};
    std::size_t offset = 3;
    if ((flags & 16) && size >= offset + sizeof in.cutoffs) {
        std::memcpy(&in.cutoffs, data + offset, sizeof in.cutoffs);
        offset += sizeof in.cutoffs;
    }
    if (flags & 32) {
        in.mean_hr_name = "Mean HR";
        in.rmssd_name = "RMSSD";
        in.sdnn_name = "SDNN";
        in.hf_power_name = "HF";
        in.hf_unavailable_reason = "custom bands";
    }
    std::vector<double> rr;
    if (flags & 128) {
        for (std::size_t i = offset; i + 2 <= size; i += 2)
            rr.push_back(data[i] | (data[i + 1] << 8));
    } else {
        for (std::size_t i = offset; i + sizeof(double) <= size; i += sizeof(double)) {
            double v;
            std::memcpy(&v, data + i, sizeof v);
            rr.push_back(v);
        }
    }
    in.rr_ms = rr.empty() ? nullptr : rr.data();
    in.rr_count = rr.size();

    hrv_core_analysis_result r{};
    check(hrv_core_analyze(&in, &r) == HRV_CORE_OK);
    {
        hrv_core_analysis_result plain{}, again{};
        check(hrv::analyze_reference(&in, &plain) == HRV_CORE_OK);
        check(result_equality::difference(r, plain).empty());
        // The same series with other bands: the kept part and freshly computed bands.
        hrv_core_analysis_input other = in;
        other.cutoffs.lf_hf_hz += 0.01;
        check(hrv_core_analyze(&other, &again) == HRV_CORE_OK);
        hrv_core_free(&plain);
        check(hrv::analyze_reference(&other, &plain) == HRV_CORE_OK);
        check(result_equality::difference(again, plain).empty());
        hrv_core_free(&plain);
        hrv_core_free(&again);
    }
    check(r.raw_rr_count == rr.size());
    check(r.correction_level == level);
    check(r.diagnostics.total_beats == static_cast<int64_t>(rr.size()));
    const int32_t suggested = r.diagnostics.suggested_level;
    check(suggested == 0 || (suggested >= 2 && suggested <= 4));
    check(r.diagnostics.artifact_beats >= 0 && r.diagnostics.artifact_beats <= r.diagnostics.total_beats);
    if (rr.size() >= 2) {
        check(r.beat_count > 0 && r.beats);
        if (level != HRV_CORE_LEVEL_AUTOMATIC) check(r.beat_count == rr.size());
    }
    int64_t artifacts = 0;
    bool any_normal = false;
    for (uint64_t i = 0; i < r.beat_count; ++i) {
        const hrv_core_beat &b = r.beats[i];
        check(b.index == static_cast<int64_t>(i));
        check(b.classification >= 0 && b.classification <= 4);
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
    }
    hrv_core_free(&r);
    check(zero_filled(r));
    hrv_core_free(&r);
    check(zero_filled(r));
    return 0;
}
