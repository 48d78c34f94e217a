#include "failing_allocator.h"
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

bool is_zero_filled(const void *record, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

std::vector<double> synthetic_rr(std::size_t n) {
    std::vector<double> rr(n);
    for (std::size_t i = 0; i < n; ++i)
        rr[i] = 850 + 50 * std::sin(i * 0.6) + (i % 37 == 11 ? 500 : 0);
    return rr;
}

// Series that reach the correction's other paths: splits outgrowing the input length, merges,
// a single normal beat, no normal beat, and the linear fallback when no spline can be built.
std::vector<std::vector<double>> artifact_series() {
    std::vector<double> reshaped(60, 800);
    reshaped[10] = 1600;
    reshaped[20] = 3200;
    reshaped[30] = reshaped[31] = 400;
    reshaped[45] = 600;
    reshaped[46] = 1000;
    std::vector<double> unsplinable(30, 800);
    unsplinable[10] = std::numeric_limits<double>::infinity();
    return {reshaped, {800, 2000, 100}, {50, 3000}, {400, 1600}, unsplinable};
}

// Fails every allocation point in turn: each must end as HRV_CORE_ALLOCATION_FAILED, zero-filled, nothing
// leaked; once the count is past the last allocation the call succeeds.
TEST(AnalyzeAllocationFailure, EveryAllocationPointEndsCleanly) {
    const failing_allocator::NothingRetained nothing_retained;
    std::vector<std::vector<double>> all_series = {synthetic_rr(0), synthetic_rr(1), synthetic_rr(40),
                                                   synthetic_rr(400)};
    for (const auto &series : artifact_series())
        all_series.push_back(series);
    for (const std::vector<double> &rr : all_series) {
        const std::size_t n = rr.size();
        for (int level : {0, 1, 3}) {
            hrv_core_analysis_input in{};
            in.rr_ms = rr.data();
            in.rr_count = rr.size();
            in.correction_level = level;
            in.demographics = {2, 40, 0};
            in.cutoffs = {0.04, 0.15, 0.41}; // non-standard: the reason text is copied too
            in.hf_unavailable_reason = "custom bands";
            in.mean_hr_name = "Mean HR";
            for (long k = 0;; ++k) {
                failing_allocator::reset();
                failing_allocator::fail_at(k);
                const long live_before = failing_allocator::live_blocks();
                hrv_core_analysis_result r{};
                const hrv_core_status status = hrv_core_analyze(&in, &r);
                if (failing_allocator::failed() && status == HRV_CORE_OK) {
                    // The one allocation allowed to fail quietly: the HF reason text, left null.
                    ASSERT_EQ(r.evaluation_count, 4u);
                    EXPECT_EQ(r.evaluations[3].is_available, 0);
                    EXPECT_EQ(r.evaluations[3].unavailability_reason, nullptr) << "allocation " << k;
                    hrv_core_free(&r);
                    EXPECT_EQ(failing_allocator::live_blocks(), live_before);
                    continue;
                }
                if (!failing_allocator::failed()) {
                    ASSERT_EQ(status, HRV_CORE_OK);
                    hrv_core_free(&r);
                    EXPECT_EQ(failing_allocator::live_blocks(), live_before);
                    EXPECT_GT(k, 0);
                    break;
                }
                ASSERT_EQ(status, HRV_CORE_ALLOCATION_FAILED) << "n=" << n << " allocation " << k;
                EXPECT_TRUE(is_zero_filled(&r, sizeof r)) << "allocation " << k;
                EXPECT_EQ(failing_allocator::live_blocks(), live_before) << "leak at allocation " << k;
                ASSERT_LT(k, 100000);
            }
        }
    }
    failing_allocator::reset();
}

} // namespace
