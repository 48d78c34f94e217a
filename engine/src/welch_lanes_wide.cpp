// The Welch transforms four segments at a time. This file alone is built for processors with
// 256-bit vectors; it runs only after the caller has checked that the processor has them.
#include "welch_lanes.h"

namespace hrv {

#if defined(__AVX__)

typedef double SegmentQuad __attribute__((vector_size(32), may_alias));

bool run_welch_lanes_wide(const WelchLaneJob &job, std::size_t segments, double *re_storage,
                          double *im_storage) {
    run_welch_lanes<SegmentQuad, 4>(job, 0, segments, reinterpret_cast<SegmentQuad *>(re_storage),
                                    reinterpret_cast<SegmentQuad *>(im_storage));
    return true;
}

#else

bool run_welch_lanes_wide(const WelchLaneJob &, std::size_t, double *, double *) { return false; }

#endif

} // namespace hrv
