// Where an artifact beat's corrected interval may lie when normal beats stand on both sides of it:
// within the spread of the two nearest normal intervals before it and the two after it (fewer where
// fewer exist), widened by that spread on each side, then within 200 … 3000 ms. Worked out from the
// beats of a result alone, so that a test or a fuzz target can hold any correction to it.
#pragma once

#include "hrv_core.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace neighbour_bounds {

struct Bound {
    bool applies = false; // an artifact beat with normal beats on both sides
    double lower = 0, upper = 0;
};

inline double clamp_invented(double v) { return std::clamp(v, 200.0, 3000.0); }

inline std::vector<Bound> of(const hrv_core_beat *beats, std::size_t count) {
    std::vector<Bound> bounds(count);
    std::vector<std::size_t> normals;
    for (std::size_t i = 0; i < count; ++i)
        if (beats[i].classification == HRV_CORE_BEAT_NORMAL) normals.push_back(i);
    std::size_t after = 0; // index in normals of the first normal beat after i
    for (std::size_t i = 0; i < count; ++i) {
        while (after < normals.size() && normals[after] <= i)
            ++after;
        if (beats[i].classification == HRV_CORE_BEAT_NORMAL || after == 0 || after == normals.size())
            continue;
        const std::size_t first = after >= 2 ? after - 2 : 0, last = std::min(after + 1, normals.size() - 1);
        double lo = beats[normals[first]].raw_rr_ms, hi = lo;
        for (std::size_t j = first; j <= last; ++j) {
            lo = std::min(lo, beats[normals[j]].raw_rr_ms);
            hi = std::max(hi, beats[normals[j]].raw_rr_ms);
        }
        bounds[i] = {true, clamp_invented(lo - (hi - lo)), clamp_invented(hi + (hi - lo))};
    }
    return bounds;
}

} // namespace neighbour_bounds
