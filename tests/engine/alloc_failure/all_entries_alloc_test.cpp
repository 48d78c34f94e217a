// Every entry of the engine, run with each of its allocations refused in turn.
#include "../synthetic_recording.h"
#include "failing_allocator.h"
#include "hrv_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

template <class Record> bool is_zero_filled(const Record &record) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Refuses allocation 0, 1, 2 … of one call until a call runs without a refusal. Each refusal must
// end as HRV_CORE_ALLOCATION_FAILED with the record zero-filled and every block released; the call that gets
// all its memory must succeed, and its release must leave nothing behind.
template <class Record, class Call, class Release>
void exercise_every_allocation(const std::string &name, Call call, Release release) {
    for (long k = 0;; ++k) {
        failing_allocator::reset();
        failing_allocator::fail_at(k);
        const long live_before = failing_allocator::live_blocks();
        Record r{};
        const hrv_core_status status = call(&r);
        if (!failing_allocator::failed()) {
            ASSERT_EQ(status, HRV_CORE_OK) << name;
            release(&r);
            EXPECT_TRUE(is_zero_filled(r)) << name;
            EXPECT_EQ(failing_allocator::live_blocks(), live_before) << name;
            EXPECT_GT(k, 0) << name << ": the call allocated nothing";
            break;
        }
        ASSERT_EQ(status, HRV_CORE_ALLOCATION_FAILED) << name << ", allocation " << k;
        EXPECT_TRUE(is_zero_filled(r)) << name << ", allocation " << k;
        EXPECT_EQ(failing_allocator::live_blocks(), live_before) << name << ": leak at allocation " << k;
        ASSERT_LT(k, 200000) << name;
    }
    failing_allocator::reset();
}

TEST(AllEntriesAllocationFailure, EveryEntryEndsCleanlyAtEveryAllocationPoint) {
    const failing_allocator::NothingRetained nothing_retained;
    // R-R analysis, with an ectopic beat every so often so that correction has work to do.
    std::vector<double> rr(300);
    for (std::size_t i = 0; i < rr.size(); ++i)
        rr[i] = 850 + 50 * std::sin(static_cast<double>(i) * 0.6) + (i % 37 == 11 ? 400 : 0);
    hrv_core_analysis_input analysis{};
    analysis.rr_ms = rr.data();
    analysis.rr_count = rr.size();
    analysis.correction_level = HRV_CORE_LEVEL_AUTOMATIC;
    analysis.demographics = {2, 40, 0};
    // Standard bands: the one allocation allowed to fail quietly (the HF reason text under custom
    // bands) is covered by the analysis-only test.
    analysis.cutoffs = {0.04, 0.15, 0.40};
    analysis.hf_unavailable_reason = "custom bands";
    analysis.mean_hr_name = "Mean HR";
    exercise_every_allocation<hrv_core_analysis_result>(
        "analyze", [&](hrv_core_analysis_result *r) { return hrv_core_analyze(&analysis, r); },
        hrv_core_free);

    // Normative bounds allocate nothing: a refusal can never reach them.
    failing_allocator::reset();
    failing_allocator::fail_at(0);
    double bounds[4][2] = {};
    EXPECT_EQ(hrv_core_normative_bounds_for({3, 50, 1}, bounds[0], bounds[1], bounds[2], bounds[3]),
              HRV_CORE_OK);
    EXPECT_EQ(failing_allocator::allocations(), 0);
    EXPECT_FALSE(failing_allocator::failed());
    failing_allocator::reset();

    // Breathing from both streams.
    synthetic::RecordingOptions two_streams;
    two_streams.seconds = 120;
    two_streams.with_ecg = true;
    const synthetic::Recording breathing = synthetic::make_recording(two_streams);
    hrv_core_respiration_input respiration{};
    respiration.acc_samples = breathing.acc.data();
    respiration.acc_count = breathing.acc.size();
    respiration.ecg_samples = breathing.ecg.data();
    respiration.ecg_count = breathing.ecg.size();
    respiration.duration_seconds = 100;
    exercise_every_allocation<hrv_core_respiration_result>(
        "respiration",
        [&](hrv_core_respiration_result *r) { return hrv_core_respiration_analyze(&respiration, r); },
        hrv_core_respiration_free);

    // Coherence with spectra and coherence (five minutes), and a degraded one (30 s) that still
    // hands out its spectra.
    for (double seconds : {300.0, 30.0}) {
        synthetic::RecordingOptions o;
        o.seconds = seconds;
        o.with_ecg = true;
        const synthetic::Recording rec = synthetic::make_recording(o);
        const hrv_core_coherence_input in = rec.input();
        hrv_core_coherence_result full{};
        ASSERT_EQ(hrv_core_respiration_coherence(&in, &full), HRV_CORE_OK);
        EXPECT_GT(full.bin_count, 0u); // the array copies are among the allocations refused
        EXPECT_EQ(full.has_coherence, seconds > 60 ? 1 : 0);
        hrv_core_respiration_coherence_free(&full);
        exercise_every_allocation<hrv_core_coherence_result>(
            "coherence " + std::to_string(static_cast<int>(seconds)) + " s",
            [&](hrv_core_coherence_result *r) { return hrv_core_respiration_coherence(&in, r); },
            hrv_core_respiration_coherence_free);
    }
}

} // namespace
