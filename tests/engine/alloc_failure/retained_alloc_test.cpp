// The analysis with its storage kept between calls and its cache, with each allocation refused in
// turn: a refusal ends as HRV_CORE_ALLOCATION_FAILED with the result released, leaves nothing half-built
// behind (the next call gives the plain path's values) and, once the kept storage is released, no block.
#include "../result_equality.h"
#include "analysis_cache.h"
#include "analysis_pipeline.h"
#include "failing_allocator.h"
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

bool is_zero_filled(const hrv_core_analysis_result &r) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

std::string analyzed_against(const hrv_core_analysis_input &in, const hrv_core_analysis_result &expected) {
    hrv_core_analysis_result r{};
    if (hrv_core_analyze(&in, &r) != HRV_CORE_OK) return "analysis failed";
    std::string d = result_equality::difference(r, expected);
    hrv_core_free(&r);
    return d;
}

enum class Before { nothing, other_level, same_input };

// Refuses allocation 0, 1, 2 … of one call, with the cache as `before` leaves it.
void walk(const hrv_core_analysis_input &in, const hrv_core_analysis_result &expected, Before before,
          const std::string &name) {
    hrv_core_analysis_input other = in;
    other.correction_level = in.correction_level == HRV_CORE_LEVEL_AUTOMATIC ? 0 : HRV_CORE_LEVEL_AUTOMATIC;
    for (long k = 0;; ++k) {
        failing_allocator::reset();
        hrv::release_retained_storage();
        const long live_before = failing_allocator::live_blocks();
        if (before != Before::nothing) {
            hrv_core_analysis_result primed{};
            ASSERT_EQ(hrv_core_analyze(before == Before::same_input ? &in : &other, &primed), HRV_CORE_OK);
            hrv_core_free(&primed);
        }
        failing_allocator::reset();
        failing_allocator::fail_at(k);
        hrv_core_analysis_result r{};
        const hrv_core_status status = hrv_core_analyze(&in, &r);
        const bool refused = failing_allocator::failed();
        failing_allocator::reset();
        if (!refused) {
            ASSERT_EQ(status, HRV_CORE_OK) << name;
            EXPECT_EQ(result_equality::difference(r, expected), "") << name;
            hrv_core_free(&r);
        } else {
            ASSERT_EQ(status, HRV_CORE_ALLOCATION_FAILED) << name << ", allocation " << k;
            EXPECT_TRUE(is_zero_filled(r)) << name << ", allocation " << k;
        }
        // Whatever the refused call kept is whole.
        EXPECT_EQ(analyzed_against(in, expected), "") << name << ", after allocation " << k;
        hrv::release_retained_storage();
        EXPECT_EQ(failing_allocator::live_blocks(), live_before) << name << ": leak at allocation " << k;
        if (!refused) break;
        ASSERT_LT(k, 100000) << name;
    }
}

TEST(RetainedAllocationFailure, FirstAnalysisLevelChangeAndKeptAnalysisEndCleanly) {
    std::vector<double> rr(400);
    for (std::size_t i = 0; i < rr.size(); ++i)
        rr[i] = 850 + 50 * std::sin(static_cast<double>(i) * 0.6) + (i % 37 == 11 ? 500 : 0);
    for (int32_t level : {HRV_CORE_LEVEL_NONE, HRV_CORE_LEVEL_AUTOMATIC, HRV_CORE_LEVEL_MEDIUM}) {
        hrv_core_analysis_input in{};
        in.rr_ms = rr.data();
        in.rr_count = rr.size();
        in.correction_level = level;
        in.demographics = {2, 40, 0};
        // Standard bands: the reason text under other bands may fail quietly (analyze_alloc_test).
        in.cutoffs = {0.04, 0.15, 0.40};
        in.hf_unavailable_reason = "custom bands";
        in.mean_hr_name = "Mean HR";
        hrv_core_analysis_result expected{};
        ASSERT_EQ(hrv::analyze_reference(&in, &expected), HRV_CORE_OK);
        const std::string name = "level " + std::to_string(level);
        walk(in, expected, Before::nothing, name + ", first analysis");
        walk(in, expected, Before::other_level, name + ", after another level");
        walk(in, expected, Before::same_input, name + ", kept analysis");
        hrv_core_free(&expected);
    }
    hrv::release_retained_storage();
}

} // namespace
