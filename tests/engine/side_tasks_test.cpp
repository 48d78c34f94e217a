// The helper threads of long analyses: a part's work is done when join() returns, whoever ran it;
// what it throws comes back from join(); a part left without join() is not run later; many callers at
// once each get their own parts done.
#include "side_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SideTasks, WorkIsDoneWhenJoinReturns) {
    for (int round = 0; round < 200; ++round) {
        std::vector<int> filled(1000, 0);
        auto fill = [&filled] {
            for (std::size_t i = 0; i < filled.size(); ++i)
                filled[i] = static_cast<int>(i);
        };
        hrv::SideTask task(fill);
        task.join();
        for (std::size_t i = 0; i < filled.size(); ++i)
            ASSERT_EQ(filled[i], static_cast<int>(i)) << "round " << round;
    }
}

TEST(SideTasks, WhatThePartThrowsComesBackFromJoin) {
    for (int round = 0; round < 50; ++round) {
        auto shortage = [] { throw std::bad_alloc(); };
        hrv::SideTask task(shortage);
        EXPECT_THROW(task.join(), std::bad_alloc) << "round " << round;
    }
    auto failing = [] { throw std::runtime_error("part failed"); };
    hrv::SideTask task(failing);
    try {
        task.join();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "part failed");
    }
}

// An abandoned analysis leaves its parts without join(): each has either run to its end by the time
// the task is gone, or never runs.
TEST(SideTasks, APartLeftWithoutJoinIsDoneOrNeverRun) {
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> state{0}; // 1 while running, 2 when done
        {
            auto work = [&state] {
                state.store(1);
                volatile double sink = 0;
                for (int i = 0; i < 2000; ++i)
                    sink = sink + static_cast<double>(i);
                state.store(2);
            };
            hrv::SideTask task(work);
        }
        const int after = state.load();
        EXPECT_TRUE(after == 0 || after == 2) << "round " << round;
        std::this_thread::yield();
        EXPECT_EQ(state.load(), after) << "round " << round << ": ran after its task was gone";
    }
}

// More callers than helpers, each with two parts at once: every part runs exactly once.
TEST(SideTasks, ManyCallersEachGetTheirPartsDone) {
    constexpr int kCallers = 6, kRounds = 300;
    std::vector<std::thread> callers;
    std::vector<int> failures(kCallers, 0);
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&failures, c] {
            for (int round = 0; round < kRounds; ++round) {
                int a = 0, b = 0;
                auto first = [&a] { ++a; };
                auto second = [&b] { ++b; };
                hrv::SideTask one(first), two(second);
                two.join();
                one.join();
                if (a != 1 || b != 1) ++failures[static_cast<std::size_t>(c)];
            }
        });
    }
    for (std::thread &t : callers)
        t.join();
    for (int c = 0; c < kCallers; ++c)
        EXPECT_EQ(failures[static_cast<std::size_t>(c)], 0) << "caller " << c;
}

} // namespace
