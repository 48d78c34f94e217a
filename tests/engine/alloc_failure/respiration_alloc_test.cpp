/*
 * Runs hrv_core_respiration_analyze under a failing allocator for five mixes of synthetic
 * accelerometer and ECG input, refusing allocation k = 0, 1, 2 … in turn. Each refused call must
 * return HRV_CORE_ALLOCATION_FAILED, leave the result all-zero and bring the live block count back
 * to where it started. The first k the call never reaches ends the loop: that call must succeed
 * with the expected method and free all it allocated.
 */
#include "failing_allocator.h"
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

bool is_zero_filled(const void *record, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Samples are spaced by 40,000,000 timestamp units to match t = i/25; the third axis is 1000 plus
// a 0.25 Hz sine, e.g. amplitude 20 swings it between 980 and 1020.
std::vector<hrv_core_acc_sample> breathing_acc(std::size_t n, double amplitude) {
    std::vector<hrv_core_acc_sample> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 25;
        s[i] = {1000000000ULL + i * 40000000ULL, static_cast<int16_t>(i % 3), -40,
                static_cast<int16_t>(std::lround(1000 + amplitude * std::sin(2 * M_PI * 0.25 * t)))};
    }
    return s;
}

std::vector<hrv_core_ecg_sample> beating_ecg(std::size_t n) {
    std::vector<hrv_core_ecg_sample> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Only sample 50 of every 104 is non-zero, one peak per block; at the 130 per second
        // implied by the divisor, peaks are 104/130 = 0.8 s apart.
        const std::size_t k = i % 104;
        // i - k is the block start, so every sample of a block shares one peak height, which
        // varies at 0.2 across blocks.
        const double r = 1000 + 200 * std::sin(2 * M_PI * 0.2 * static_cast<double>(i - k) / 130);
        s[i] = {500000000ULL + i * 7692308ULL, k == 50 ? static_cast<int32_t>(std::lround(r)) : 0};
    }
    return s;
}

// Fails every allocation point in turn: each must end as HRV_CORE_ALLOCATION_FAILED, zero-filled, nothing
// leaked; once the count is past the last allocation the call succeeds.
TEST(RespirationAllocationFailure, EveryAllocationPointEndsCleanly) {
    const failing_allocator::NothingRetained nothing_retained;
    const std::vector<hrv_core_acc_sample> acc = breathing_acc(750, 20), strong = breathing_acc(750, 200);
    const std::vector<hrv_core_ecg_sample> ecg = beating_ecg(3900);
    struct Case {
        const char *why;
        const std::vector<hrv_core_acc_sample> *acc;
        const std::vector<hrv_core_ecg_sample> *ecg;
        double duration;
        int32_t method;
    };
    const std::vector<hrv_core_acc_sample> no_acc;
    const std::vector<hrv_core_ecg_sample> no_ecg;
    const Case cases[] = {
        {"nothing", &no_acc, &no_ecg, 0, HRV_CORE_RESPIRATION_NONE},
        {"accelerometer", &acc, &no_ecg, 0, HRV_CORE_RESPIRATION_ACCELEROMETER},
        {"accelerometer beside ECG, windowed", &acc, &ecg, 20, HRV_CORE_RESPIRATION_ACCELEROMETER},
        {"ECG", &no_acc, &ecg, 0, HRV_CORE_RESPIRATION_EDR},
        {"ECG preferred over strong movement", &strong, &ecg, 0, HRV_CORE_RESPIRATION_EDR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        hrv_core_respiration_input in{};
        // An empty vector's data() need not be null, so null is passed explicitly for an absent
        // stream.
        in.acc_samples = c.acc->empty() ? nullptr : c.acc->data();
        in.acc_count = c.acc->size();
        in.ecg_samples = c.ecg->empty() ? nullptr : c.ecg->data();
        in.ecg_count = c.ecg->size();
        in.duration_seconds = c.duration;
        for (long k = 0;; ++k) {
            failing_allocator::reset();
            failing_allocator::fail_at(k);
            // Taken after reset, so each round is measured against its own baseline.
            const long live_before = failing_allocator::live_blocks();
            hrv_core_respiration_result r{};
            const hrv_core_status status = hrv_core_respiration_analyze(&in, &r);
            // No refusal means the call made fewer than k+1 allocations, so this is the last
            // round.
            if (!failing_allocator::failed()) {
                ASSERT_EQ(status, HRV_CORE_OK);
                EXPECT_EQ(r.method, c.method);
                hrv_core_respiration_free(&r);
                EXPECT_EQ(failing_allocator::live_blocks(), live_before);
                break;
            }
            ASSERT_EQ(status, HRV_CORE_ALLOCATION_FAILED) << "allocation " << k;
            EXPECT_TRUE(is_zero_filled(&r, sizeof r)) << "allocation " << k;
            EXPECT_EQ(failing_allocator::live_blocks(), live_before) << "leak at allocation " << k;
            // Caps the walk so a call that keeps allocating fails instead of looping forever.
            ASSERT_LT(k, 100000);
        }
    }
    failing_allocator::reset();
}

} // namespace
