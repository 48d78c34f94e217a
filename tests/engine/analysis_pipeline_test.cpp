// The analysis hrv_core_analyze runs (one grid and solve for time domain and spectrum, paired
// transforms, storage kept per thread, the cache of the cutoff-independent part) against the plain
// composition of the steps: every field bit for bit, on the real recordings at every level, on
// hostile series, and after each single change of an input that the cache must not paper over.
#include "analysis_cache.h"
#include "analysis_pipeline.h"
#include "detrend.h"
#include "hrv_core.h"
#include "result_equality.h"
#include "scratch.h"
#include "side_tasks.h"
#include "spectrum.h"
#include "spline_core.h"

#include <gtest/gtest.h>

#include "tests/support/recordings.h"
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Result {
    hrv_core_analysis_result r{};
    hrv_core_status status = 0;
    Result() = default;
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ~Result() { hrv_core_free(&r); }
};

std::unique_ptr<Result> analyzed(const hrv_core_analysis_input &in) {
    auto out = std::make_unique<Result>();
    out->status = hrv_core_analyze(&in, &out->r);
    return out;
}

std::unique_ptr<Result> reference(const hrv_core_analysis_input &in) {
    auto out = std::make_unique<Result>();
    out->status = hrv::analyze_reference(&in, &out->r);
    return out;
}

// The difference between what hrv_core_analyze gives and the plain path's result, empty if none.
std::string against_reference(const hrv_core_analysis_input &in, const Result &expected) {
    const auto got = analyzed(in);
    if (got->status != expected.status) return "status " + std::to_string(got->status);
    return result_equality::difference(got->r, expected.r);
}

std::string against_reference(const hrv_core_analysis_input &in) {
    const auto expected = reference(in);
    if (expected->status != HRV_CORE_OK) return "reference failed";
    return against_reference(in, *expected);
}

hrv_core_analysis_input input_for(const std::vector<double> &rr, int32_t level) {
    hrv_core_analysis_input in{};
    in.rr_ms = rr.empty() ? nullptr : rr.data();
    in.rr_count = rr.size();
    in.correction_level = level;
    in.demographics = {2, 40, 0};
    in.cutoffs = {0.04, 0.15, 0.40};
    in.hf_unavailable_reason = "Other bands";
    in.mean_hr_name = "Mean heart rate";
    in.rmssd_name = "RMSSD";
    in.sdnn_name = "SDNN";
    in.hf_power_name = "HF power";
    return in;
}

// A rhythm with slow drift, LF and HF waves, noise, and now and then an ectopic pair, a missed
// beat, an extra beat: work for every level's correction.
std::vector<double> rhythm(double seconds, uint32_t seed) {
    std::vector<double> rr;
    uint32_t state = seed;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    for (double t = 0; t < seconds;) {
        const double v = 820 + 50 * std::sin(2 * M_PI * t / 900) + 30 * std::sin(2 * M_PI * 0.1 * t) +
                         20 * std::sin(2 * M_PI * 0.27 * t) + (uniform() - 0.5) * 16;
        const double roll = uniform();
        if (roll < 0.01) {
            rr.push_back(v * 0.65);
            rr.push_back(v * 1.35);
        } else if (roll < 0.015) {
            rr.push_back(2 * v);
        } else if (roll < 0.02) {
            rr.push_back(v * 0.4);
            rr.push_back(v * 0.6);
        } else {
            rr.push_back(v);
        }
        t += v / 1000;
    }
    return rr;
}

class AnalysisPipeline : public ::testing::Test {
  protected:
    void SetUp() override { hrv::release_retained_storage(); }
    void TearDown() override {
        hrv::set_retention(true);
        hrv::release_retained_storage();
    }
};

// Every recording beside the repository at every level: the first analysis, the same again (from
// the cache) and, at level none and automatic, a cutoff-only change (bands, peaks, slices and norms
// on the kept spectrum; the same code at every level). One test per recording, so they run side by side.
class RealRecording : public AnalysisPipeline, public ::testing::WithParamInterface<const char *> {};

TEST_P(RealRecording, MatchesThePlainPathAtEveryLevel) {
    const char *file = GetParam();
    const std::vector<double> rr = rythmora::testsupport::readRecordingIntervals(file);
    if (rr.empty()) GTEST_SKIP() << file << " not found beside the repository";
    for (int32_t level = 0; level <= 5; ++level) {
        hrv_core_analysis_input in = input_for(rr, level);
        const auto expected = reference(in);
        ASSERT_EQ(expected->status, HRV_CORE_OK);
        EXPECT_EQ(against_reference(in, *expected), "") << file << " level " << level << ", first";
        EXPECT_EQ(against_reference(in, *expected), "") << file << " level " << level << ", again";
        if (level > HRV_CORE_LEVEL_AUTOMATIC) continue;
        in.cutoffs = {0.033, 0.17, 0.45};
        EXPECT_EQ(against_reference(in), "") << file << " level " << level << ", other cutoffs";
    }
}

INSTANTIATE_TEST_SUITE_P(AnalysisPipeline, RealRecording,
                         ::testing::Values("nsrdb_pyhrv_5min.txt", "nsrdb_pyhrv_1h.txt",
                                           "polar_h10_detectPVC_10min.txt", "nsr2db_nsr001_24h.txt",
                                           "ltdb_14046_allbeats.txt"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// After analysing a series, each single change of an input must give the plain path's result for
// the changed input, never the kept one. The intervals are changed by one unit in the last place,
// which changes the raw interval of a beat even where the metrics would not tell.
TEST_F(AnalysisPipeline, CacheNeverServesAResultForOtherInputs) {
    const std::vector<double> base = rhythm(1500, 7);
    struct Change {
        const char *name;
        std::function<void(hrv_core_analysis_input &, std::vector<double> &)> apply;
    };
    auto ulp_up = [](std::vector<double> &rr, std::size_t i) { rr[i] = std::nextafter(rr[i], 1e9); };
    const Change changes[] = {
        {"first interval", [&](auto &, auto &rr) { ulp_up(rr, 0); }},
        {"middle interval", [&](auto &, auto &rr) { ulp_up(rr, rr.size() / 2); }},
        {"last interval", [&](auto &, auto &rr) { ulp_up(rr, rr.size() - 1); }},
        {"one interval fewer", [](auto &in, auto &) { --in.rr_count; }},
        {"window moved by one beat",
         [](auto &in, auto &) {
             ++in.rr_ms;
             --in.rr_count;
         }},
        {"window widened at the front",
         [](auto &in, auto &rr) {
             rr.insert(rr.begin(), 905.0);
             in.rr_ms = rr.data();
             in.rr_count = rr.size();
         }},
        {"level none", [](auto &in, auto &) { in.correction_level = 0; }},
        {"level low", [](auto &in, auto &) { in.correction_level = 2; }},
        {"level medium", [](auto &in, auto &) { in.correction_level = 3; }},
        {"level strong", [](auto &in, auto &) { in.correction_level = 4; }},
        {"level very strong", [](auto &in, auto &) { in.correction_level = 5; }},
        {"unknown level read as none", [](auto &in, auto &) { in.correction_level = 9; }},
        {"age bracket", [](auto &in, auto &) { in.demographics.age_bracket = 5; }},
        {"sex", [](auto &in, auto &) { in.demographics.is_female = 1; }},
        {"age", [](auto &in, auto &) { in.demographics.age = 41; }},
        {"overrides on", [](auto &in, auto &) { in.overrides = {1, 55, 80, 20, 60, 30, 70, 100, 900}; }},
        {"VLF/LF cutoff", [](auto &in, auto &) { in.cutoffs.vlf_lf_hz = 0.05; }},
        {"LF/HF cutoff", [](auto &in, auto &) { in.cutoffs.lf_hf_hz = 0.1500001; }},
        {"HF/VHF cutoff", [](auto &in, auto &) { in.cutoffs.hf_vhf_hz = 0.38; }},
        {"mean HR name", [](auto &in, auto &) { in.mean_hr_name = "Herzfrequenz"; }},
        {"RMSSD name", [](auto &in, auto &) { in.rmssd_name = nullptr; }},
        {"SDNN name", [](auto &in, auto &) { in.sdnn_name = ""; }},
        {"HF power name", [](auto &in, auto &) { in.hf_power_name = "HF"; }},
        {"reason under other bands",
         [](auto &in, auto &) {
             in.cutoffs.lf_hf_hz = 0.2;
             in.hf_unavailable_reason = "Nicht die Standardbänder";
         }},
    };
    for (const int32_t base_level : {HRV_CORE_LEVEL_AUTOMATIC, HRV_CORE_LEVEL_MEDIUM}) {
        for (const Change &change : changes) {
            hrv::release_retained_storage();
            std::vector<double> rr = base;
            hrv_core_analysis_input in = input_for(rr, base_level);
            in.overrides = {1, 50, 75, 25, 55, 35, 65, 150, 800};
            ASSERT_EQ(against_reference(in), "") << "base";
            ASSERT_NE(hrv::analysis_cache_find(rr.data(), rr.size(), base_level), nullptr);
            change.apply(in, rr);
            EXPECT_EQ(against_reference(in), "") << change.name << " after level " << base_level;
        }
    }
}

// The key itself: the same intervals in another buffer are found, anything else is not.
TEST_F(AnalysisPipeline, CacheKeyIsTheIntervalsBitForBitAndTheEffectiveLevel) {
    const std::vector<double> rr = rhythm(600, 3);
    hrv_core_analysis_input in = input_for(rr, 7); // read as none
    const auto first = analyzed(in);
    ASSERT_EQ(first->status, HRV_CORE_OK);
    std::vector<double> copy = rr;
    EXPECT_NE(hrv::analysis_cache_find(copy.data(), copy.size(), HRV_CORE_LEVEL_NONE), nullptr);
    EXPECT_EQ(hrv::analysis_cache_find(copy.data(), copy.size(), HRV_CORE_LEVEL_AUTOMATIC), nullptr);
    EXPECT_EQ(hrv::analysis_cache_find(copy.data(), copy.size() - 1, HRV_CORE_LEVEL_NONE), nullptr);
    EXPECT_EQ(hrv::analysis_cache_find(copy.data() + 1, copy.size() - 1, HRV_CORE_LEVEL_NONE), nullptr);
    copy[copy.size() / 3] = std::nextafter(copy[copy.size() / 3], 0.0);
    EXPECT_EQ(hrv::analysis_cache_find(copy.data(), copy.size(), HRV_CORE_LEVEL_NONE), nullptr);
    // The diagnostics of the intervals serve any level.
    hrv_core_signal_diagnostics d{};
    EXPECT_TRUE(hrv::analysis_cache_diagnostics(rr.data(), rr.size(), d));
    EXPECT_EQ(d.total_beats, static_cast<int64_t>(rr.size()));
    EXPECT_FALSE(hrv::analysis_cache_diagnostics(copy.data(), copy.size(), d));
}

// A level change after an analysis at another level reuses the diagnostics; going back and forth
// between levels and cutoffs keeps matching the plain path.
TEST_F(AnalysisPipeline, LevelChangesBackAndForth) {
    const std::vector<double> rr = rhythm(2400, 11);
    hrv_core_analysis_input in = input_for(rr, 0);
    for (int32_t level : {1, 3, 0, 3, 1, 5, 2, 1}) {
        in.correction_level = level;
        in.cutoffs.lf_hf_hz = level % 2 ? 0.15 : 0.16;
        EXPECT_EQ(against_reference(in), "") << "level " << level;
    }
}

// Storage and entries stay within their bounds.
TEST_F(AnalysisPipeline, CacheKeepsTheMostRecentFewWithinItsBytes) {
    std::vector<std::vector<double>> series;
    for (uint32_t seed = 1; seed <= hrv::kCacheEntries + 2; ++seed)
        series.push_back(rhythm(300, seed));
    for (const auto &rr : series) {
        const auto r = analyzed(input_for(rr, HRV_CORE_LEVEL_AUTOMATIC));
        ASSERT_EQ(r->status, HRV_CORE_OK);
    }
    EXPECT_EQ(hrv::analysis_cache_size(), hrv::kCacheEntries);
    EXPECT_EQ(hrv::analysis_cache_find(series[0].data(), series[0].size(), 1), nullptr);
    EXPECT_EQ(hrv::analysis_cache_find(series[1].data(), series[1].size(), 1), nullptr);
    EXPECT_NE(hrv::analysis_cache_find(series.back().data(), series.back().size(), 1), nullptr);
    // A find counts as a use: the entry found survives the next analyses, the oldest does not.
    EXPECT_NE(hrv::analysis_cache_find(series[2].data(), series[2].size(), 1), nullptr);
    const std::vector<double> newer = rhythm(300, 99);
    ASSERT_EQ(analyzed(input_for(newer, 1))->status, HRV_CORE_OK);
    EXPECT_NE(hrv::analysis_cache_find(series[2].data(), series[2].size(), 1), nullptr);
    EXPECT_EQ(hrv::analysis_cache_find(series[3].data(), series[3].size(), 1), nullptr);

    // An entry beyond the byte bound on its own is not kept, and takes nothing else with it.
    auto huge = std::allocate_shared<hrv::PreparedAnalysis>(hrv::EngineAllocator<hrv::PreparedAnalysis>());
    huge->rr.assign(newer.begin(), newer.end());
    huge->level = HRV_CORE_LEVEL_STRONG;
    huge->psd.reserve(hrv::kCacheBytes / sizeof(double) + 1);
    hrv::analysis_cache_store(huge);
    EXPECT_EQ(hrv::analysis_cache_find(newer.data(), newer.size(), HRV_CORE_LEVEL_STRONG), nullptr);
    EXPECT_NE(hrv::analysis_cache_find(newer.data(), newer.size(), 1), nullptr);
}

// A thread keeps the working storage of an ordinary recording, not that of a huge one.
TEST_F(AnalysisPipeline, ThreadKeepsWorkingStorageWithinItsBound) {
    const std::vector<double> hour = rhythm(3600, 2);
    ASSERT_EQ(analyzed(input_for(hour, 0))->status, HRV_CORE_OK);
    const std::size_t kept = hrv::thread_scratch_bytes();
    EXPECT_GT(kept, hour.size() * sizeof(double));
    EXPECT_LE(kept, hrv::kRetainedBytesLimit);
    // Six days of beats need more than the bound: released after the call.
    const std::vector<double> days(520000, 1000.0);
    ASSERT_EQ(analyzed(input_for(days, 0))->status, HRV_CORE_OK);
    EXPECT_EQ(hrv::thread_scratch_bytes(), 0u);
}

TEST_F(AnalysisPipeline, NothingIsKeptWhileRetentionIsOff) {
    const std::vector<double> rr = rhythm(400, 5);
    hrv::set_retention(false);
    const hrv_core_analysis_input in = input_for(rr, 1);
    EXPECT_EQ(against_reference(in), "");
    EXPECT_EQ(hrv::analysis_cache_size(), 0u);
    EXPECT_EQ(hrv::analysis_cache_find(rr.data(), rr.size(), 1), nullptr);
    hrv::set_retention(true);
    EXPECT_EQ(against_reference(in), "");
    EXPECT_EQ(hrv::analysis_cache_size(), 1u);
}

// Series the shared grid cannot take (non-finite, zero, negative or sub-millisecond intervals,
// grids too short or too long) and series around the segment and block boundaries, at every level.
TEST_F(AnalysisPipeline, HostileAndBoundarySeriesMatchThePlainPath) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto with = [](std::vector<double> rr, std::size_t at, double v) {
        rr[at] = v;
        return rr;
    };
    const std::vector<double> steady(400, 800);
    // 1024 grid points are 255.75 s: one standard segment, one sample short, and one more.
    auto lasting = [](double seconds) {
        return std::vector<double>(static_cast<std::size_t>(seconds), 1000.0);
    };
    const struct {
        const char *name;
        std::vector<double> rr;
    } cases[] = {
        {"two", {800, 810}},
        {"three", {800, 810, 790}},
        {"four", {800, 810, 790, 805}},
        {"four short (grid of three points)", {150, 150, 150, 150}},
        {"five", {800, 1600, 790, 805, 400}},
        {"nan", with(steady, 20, nan)},
        {"infinity", with(steady, 200, inf)},
        {"minus infinity", with(steady, 399, -inf)},
        {"zero", with(steady, 3, 0)},
        {"negative", with(steady, 100, -800)},
        {"below a millisecond", with(steady, 50, 0.5)},
        {"exactly a millisecond", with(steady, 50, 1.0)},
        {"grid beyond its bound", with(steady, 10, 3e9)},
        {"tiny positive", with(steady, 7, 1e-300)},
        {"all equal", std::vector<double>(300, 750)},
        {"alternating extremes",
         [] {
             std::vector<double> rr(300);
             for (std::size_t i = 0; i < rr.size(); ++i)
                 rr[i] = i % 2 ? 4000 : 150;
             return rr;
         }()},
        {"one segment less a sample", lasting(255)},
        {"one standard segment", lasting(256)},
        {"segments 2", lasting(256 + 128)},
        {"segments 3 (one unpaired)", lasting(256 + 256)},
        {"grid over one solve block", lasting(1030)},
        {"long steady", std::vector<double>(12000, 1000)},
        {"long rhythm", rhythm(7200, 21)},
    };
    for (const auto &c : cases) {
        for (int32_t level = 0; level <= 5; ++level) {
            hrv::release_retained_storage();
            const hrv_core_analysis_input in = input_for(c.rr, level);
            EXPECT_EQ(against_reference(in), "") << c.name << " level " << level;
            EXPECT_EQ(against_reference(in), "") << c.name << " level " << level << " again";
        }
    }
}

// Analyses on several threads at once, each against its reference computed beforehand.
TEST_F(AnalysisPipeline, ConcurrentAnalysesKeepTheirOwnResults) {
    struct Job {
        std::vector<double> rr;
        int32_t level;
        double lf_hf;
    };
    std::vector<Job> jobs;
    for (uint32_t i = 0; i < 8; ++i)
        jobs.push_back(
            {rhythm(600 + 120 * (i % 3), 40 + i % 3), static_cast<int32_t>(i % 4), 0.14 + 0.01 * i});
    std::vector<std::unique_ptr<Result>> expected;
    for (const Job &j : jobs) {
        hrv_core_analysis_input in = input_for(j.rr, j.level);
        in.cutoffs.lf_hf_hz = j.lf_hf;
        expected.push_back(reference(in));
    }
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                for (std::size_t k = 0; k < jobs.size(); ++k) {
                    const std::size_t j = (k + t * 3 + static_cast<std::size_t>(round)) % jobs.size();
                    hrv_core_analysis_input in = input_for(jobs[j].rr, jobs[j].level);
                    in.cutoffs.lf_hf_hz = jobs[j].lf_hf;
                    const std::string d = against_reference(in, *expected[j]);
                    if (!d.empty() && failures[t].empty())
                        failures[t] = "job " + std::to_string(j) + ": " + d;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &f : failures)
        EXPECT_EQ(f, "");
}

// Long series, whose independent parts go to the engine's helper threads, analysed on several
// threads at once: the helpers are shared, each call still gets the plain path's values.
TEST_F(AnalysisPipeline, LongAnalysesOnSeveralThreadsShareTheHelpers) {
    struct Job {
        std::vector<double> rr;
        int32_t level;
    };
    const std::vector<Job> jobs = {{rhythm(5 * 3600, 61), HRV_CORE_LEVEL_NONE},
                                   {rhythm(5 * 3600, 62), HRV_CORE_LEVEL_AUTOMATIC},
                                   {rhythm(5 * 3600, 63), HRV_CORE_LEVEL_MEDIUM},
                                   {rhythm(6 * 3600, 64), HRV_CORE_LEVEL_STRONG}};
    std::vector<std::unique_ptr<Result>> expected;
    for (const Job &j : jobs) {
        ASSERT_TRUE(hrv::side_tasks_pay_off(j.rr.size()));
        expected.push_back(reference(input_for(j.rr, j.level)));
    }
    std::vector<std::string> failures(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (std::size_t k = 0; k < jobs.size(); ++k) {
                    const std::size_t j = (k + t) % jobs.size();
                    // Nothing kept: each call does the whole analysis.
                    hrv::release_retained_storage();
                    const std::string d =
                        against_reference(input_for(jobs[j].rr, jobs[j].level), *expected[j]);
                    if (!d.empty() && failures[t].empty())
                        failures[t] = "job " + std::to_string(j) + ": " + d;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &f : failures)
        EXPECT_EQ(f, "");
}

// ---- The reorganised pieces on their own ----

std::vector<double> noise_series(std::size_t n, uint32_t seed) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = 850 + 60 * std::sin(0.01 * static_cast<double>(i)) +
               (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 80;
    }
    return v;
}

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The spline through an even grid equals the general one, coefficient for coefficient, from the
// shortest lengths (no middle row at all) to long ones far past the settling of the pivots, whose
// settled rows run as interleaved stretches (from 8,192 of them, split evenly or not).
TEST(UniformSpline, EqualsTheGeneralSplineBitForBit) {
    for (std::size_t n : {2, 3, 4, 5, 6, 7, 20, 63, 64, 65, 66, 500, 8259, 8260, 20000, 345601}) {
        const std::vector<double> y = noise_series(n, static_cast<uint32_t>(n));
        auto grid_time = [](std::size_t k) { return static_cast<double>(k) / 4; };
        std::vector<double> general(n), fast(n), scratch(n);
        ASSERT_TRUE(hrv::spline_core::second_order(grid_time, y.data(), n, general.data(), scratch.data()));
        ASSERT_TRUE(hrv::spline_core::second_order_uniform(grid_time, 0.25, y.data(), n, fast.data(),
                                                           scratch.data()));
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_TRUE(same_bits(fast[k], general[k])) << "n " << n << " k " << k;
    }
}

// The uniform spline's scratch holds the spectrum's input while the transforms run beside it: the
// check that it stays untouched must say exactly when the spline writes it.
TEST(UniformSpline, SaysWhenItWritesItsScratch) {
    const double sentinel = -12345.5;
    bool some_untouched = false;
    for (double h : {0.25, 1.0, 1.0 / 3, 1e-3, 7e5, 1e-310, 5e-324}) {
        for (std::size_t n : {3, 4, 5, 66, 67, 68, 200}) {
            const std::vector<double> y = noise_series(n, 7);
            auto x = [h](std::size_t k) { return static_cast<double>(k) * h; };
            std::vector<double> c(n), scratch(n, sentinel);
            hrv::spline_core::second_order_uniform(x, h, y.data(), n, c.data(), scratch.data());
            bool written = false;
            for (double v : scratch)
                written |= !same_bits(v, sentinel);
            EXPECT_EQ(hrv::spline_core::uniform_needs_scratch(h, n), written) << "h " << h << " n " << n;
            some_untouched |= !written;
        }
    }
    EXPECT_TRUE(some_untouched);
}

// The solve with its forward sweep kept equals the block-wise one, with and without looked-up
// factor rows, at block edges, for both outputs at once and in place; the rows looked up are kept
// from the previous length and rebuilt when λ changes.
TEST(KeptSolve, EqualsTheBlockwiseSolveBitForBit) {
    hrv::SolveScratch scratch;
    for (double lambda : {10.0, 500.0, 10.0}) {
        for (std::size_t n : {4, 5, 9, 1300, 4096, 4097, 4099, 9000, 40000}) {
            std::vector<double> z = noise_series(n, 3);
            if (n > 10) z[n / 2] = std::numeric_limits<double>::quiet_NaN();
            const hrv::DetrendResult plain = hrv::smoothness_priors_detrend(z.data(), n, lambda);
            std::vector<double> trend(n), in_place = z;
            hrv::solve_smoothness_priors_kept(in_place.data(), n, lambda, trend.data(), in_place.data(),
                                              scratch);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(same_bits(trend[i], plain.trend[i]))
                    << "lambda " << lambda << " n " << n << " i " << i;
                ASSERT_TRUE(same_bits(in_place[i], plain.detrended[i]) ||
                            (std::isnan(in_place[i]) && std::isnan(plain.detrended[i])))
                    << "lambda " << lambda << " n " << n << " i " << i;
            }
        }
    }
}

// The transforms on two or four segments at once give welch_of_samples' PSD for segment counts
// that fill the lanes or not, a single short segment, and samples that are not finite.
TEST(LanedWelch, EqualsWelchOfSamplesBitForBit) {
    hrv::AnalysisScratch scratch;
    for (std::size_t m : {4, 100, 1023, 1024, 1025, 1536, 2047, 2048, 2560, 3072, 3584, 4096, 14401}) {
        for (bool hostile : {false, true}) {
            std::vector<double> x = noise_series(m, static_cast<uint32_t>(m));
            for (double &v : x)
                v -= 850;
            if (hostile) x[m / 2] = std::numeric_limits<double>::infinity();
            const hrv::SpectrumResult plain = hrv::welch_of_samples(x.data(), m, 4, {0.04, 0.15, 0.4});
            for (hrv::WelchLanes lanes : {hrv::WelchLanes::widest, hrv::WelchLanes::two}) {
                const char *width = lanes == hrv::WelchLanes::two ? "two lanes" : "widest lanes";
                std::vector<double> psd(hrv::kSpectrumBins);
                bool degraded = false;
                const bool computed =
                    hrv::welch_psd_values(x.data(), m, 4, scratch, psd.data(), degraded, lanes);
                ASSERT_EQ(computed, plain.computed) << m << " " << width;
                EXPECT_EQ(degraded, plain.is_degraded_resolution) << m << " " << width;
                for (std::size_t b = 0; b < hrv::kSpectrumBins && computed; ++b)
                    ASSERT_TRUE(same_bits(psd[b], plain.psd[b]) ||
                                (std::isnan(psd[b]) && std::isnan(plain.psd[b])))
                        << "m " << m << " bin " << b << " " << width;
            }
        }
    }
}

} // namespace
