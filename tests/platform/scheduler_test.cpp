/*
 * Tests two schedulers. ManualScheduler has a virtual clock that moves only through advance(), and
 * it runs due actions by due time, then by scheduling order. QtScheduler runs its actions from the
 * Qt event loop. Both must skip cancelled tokens and never run an action inside schedule().
 */
#include "platform/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using rythmora::ManualScheduler;
using rythmora::QtScheduler;

TEST(ManualSchedulerTest, RunsDueActionsInTimeThenSchedulingOrder) {
    ManualScheduler clock;
    std::vector<std::string> ran;
    clock.schedule(1000ms, [&] { ran.push_back("b@1000"); });
    clock.schedule(500ms, [&] { ran.push_back("a@500"); });
    clock.schedule(1000ms, [&] { ran.push_back("c@1000"); });
    const auto late = clock.schedule(1500ms, [&] { ran.push_back("never"); });
    clock.cancel(late);
    clock.cancel(0); // zero and unknown tokens are ignored
    clock.cancel(999);

    // At 999 ms only the 500 ms action is due. One more millisecond makes both 1000 ms actions
    // due, and they run in scheduling order, b before c.
    clock.advance(999ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@500"}));
    clock.advance(1ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@500", "b@1000", "c@1000"}));
    clock.advance(10s);
    EXPECT_EQ(ran.size(), 3u);
    // The clock sums every advance: 999 + 1 + 10000 = 11000 ms.
    EXPECT_EQ(clock.now(), 11000ms);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ManualSchedulerTest, ARepeatingTickRescheduledFromItsActionRunsOncePerPeriod) {
    // The pattern of a one-second tick: each run schedules the next one.
    ManualScheduler clock;
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        clock.schedule(1000ms, tick);
    };
    clock.schedule(1000ms, tick);
    // Each run schedules the next one 1000 ms later, so runs fall at 1000 through 5000 within 5500
    // ms and one stays pending, due at 6000.
    clock.advance(5500ms);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST(ManualSchedulerTest, ZeroDelayRunsOnTheNextTurnNotInsideSchedule) {
    ManualScheduler clock;
    bool ran = false;
    clock.schedule(0ms, [&] { ran = true; });
    EXPECT_FALSE(ran);
    clock.runDue();
    EXPECT_TRUE(ran);
}

TEST(QtSchedulerTest, RunsOnTheEventLoopAndHonoursCancel) {
    QtScheduler scheduler;
    int first = 0, second = 0;
    scheduler.schedule(0ms, [&] { ++first; });
    const auto token = scheduler.schedule(0ms, [&] { ++second; });
    scheduler.cancel(token);
    EXPECT_EQ(first, 0); // never inside schedule()
    QElapsedTimer waited;
    waited.start();
    // Turns the loop until the first action runs or 5 s pass. The extra processEvents after it
    // gives the cancelled action a chance to show up if cancel had not taken.
    while (first == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}
