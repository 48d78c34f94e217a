// The part of an analysis that the band cutoffs, the subject, the normative overrides and the
// display texts do not touch, kept for the last few series analysed.
//
// A cutoff drag re-runs the analysis at every pointer move with the same intervals and level: the
// correction, the detrending, the transforms and the diagnostics come out the same each time, and
// only the band values, peaks, slices and evaluations change. An entry is keyed on the intervals,
// compared bit for bit, and on the effective correction level; the diagnostics, which depend on
// the intervals alone, also serve a level change. Entries are immutable once stored and are shared
// with readers, so a reader keeps its entry even when it is evicted meanwhile.
#pragma once

#include "../hrv_core.h"
#include "memory.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hrv {

struct PreparedAnalysis {
    Vec<double> rr;           // the input intervals, the key with the level
    uint64_t fingerprint = 0; // of rr, to pass over entries of other intervals without reading them
    int32_t level = 0;
    Scratch<hrv_core_beat> beats; // beat_count of them, copied in one block (no beat is constructed)
    std::size_t beat_count = 0;
    Vec<hrv_core_artifact_segment> segments;
    int64_t artifact_count = 0;
    double artifact_percentage = 0;
    hrv_core_time_domain time_domain{};
    bool has_spectrum = false; // false: the empty spectrum stands in
    bool degraded_resolution = false;
    Vec<double> psd;
    double y_axis_lower_ms = 0, y_axis_upper_ms = 0;
    hrv_core_signal_diagnostics diagnostics{};

    std::size_t bytes() const;
};
using PreparedHandle = std::shared_ptr<const PreparedAnalysis>;

// At most this many entries and bytes are kept; the least recently used goes first, and a series
// too large for the byte bound is not kept at all.
constexpr std::size_t kCacheEntries = 4;
constexpr std::size_t kCacheBytes = std::size_t{64} << 20;

// Intervals with their fingerprint, computed once for several look-ups.
struct IntervalsKey {
    IntervalsKey(const double *rr, std::size_t n);
    const double *rr;
    std::size_t n;
    uint64_t fingerprint;
};

// The entry for exactly these intervals and level, or null. Nothing is kept while retention is off.
PreparedHandle analysis_cache_find(const IntervalsKey &key, int32_t level);
PreparedHandle analysis_cache_find(const double *rr, std::size_t n, int32_t level);
// Diagnostics of exactly these intervals from any entry; false when there is none.
bool analysis_cache_diagnostics(const IntervalsKey &key, hrv_core_signal_diagnostics &out);
bool analysis_cache_diagnostics(const double *rr, std::size_t n, hrv_core_signal_diagnostics &out);
// Keeps an entry (replacing one with the same key), evicting as the bounds require; sets its
// fingerprint. The entry is not changed afterwards.
void analysis_cache_store(std::shared_ptr<PreparedAnalysis> entry);
void analysis_cache_clear();
std::size_t analysis_cache_size();

} // namespace hrv
