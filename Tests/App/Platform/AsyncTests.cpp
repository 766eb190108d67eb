/*
 * Drives coroutine sleeps and timed callbacks with a clock moved by hand, and once with real time.
 * A ManualClock is the current clock while it lives, so a test creates it before starting a
 * coroutine that sleeps. The coroutine records its finished sleeps in two logs, which the tests
 * compare after moving the clock or requesting a stop.
 */
#include "Platform/Async.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Both logs are held by reference across suspensions, so they must outlive the task.
QCoro::Task<> steps(std::vector<int>& log, std::vector<bool>& reached, int count, Async::Duration each,
                    std::stop_token stop) {
  for (int i = 1; i <= count; ++i) {
    // False means a stop cut the sleep short; the loop still goes on, so later sleeps are logged
    // too.
    reached.push_back(co_await Async::sleep(each, stop));
    log.push_back(i);
  }
}

TEST(Async, ManualClockWakesEachSleepAtItsDeadline) {
  Async::ManualClock clock;
  const Async::TimePoint start = clock.now();
  std::vector<int> log;
  std::vector<bool> reached;
  auto task = steps(log, reached, 3, 1s, {});
  EXPECT_TRUE(log.empty());
  clock.advance(999ms);
  EXPECT_TRUE(log.empty());
  clock.advance(1ms);
  EXPECT_EQ(log, std::vector<int>{1});
  // One long step passes several deadlines, each at its own time.
  clock.advance(5s);
  // The clock stood at 1 s: the sleeps due at 2 s and 3 s both end within this one advance.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(reached, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(clock.now() - start, 6s);
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(Async, ManualClockRunsWakesInDeadlineOrder) {
  Async::ManualClock clock;
  std::vector<int> order;
  clock.callAt(clock.now() + 3s, [&] { order.push_back(3); });
  clock.callAt(clock.now() + 1s, [&] {
    order.push_back(1);
    clock.callAt(clock.now() + 1s, [&] { order.push_back(2); });  // added by a wake, still in range
  });
  clock.callAt(clock.now() + 4s, [&] { order.push_back(4); });
  // While a wake runs, now() is that wake's deadline, so the nested callback falls due at 2 s,
  // before the one at 3 s.
  clock.advance(3s);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(clock.pending(), 1u);
}

TEST(Async, ManualClockPutsThePreviousClockBack) {
  Async::Clock* steady = &Async::Clock::current();
  {
    Async::ManualClock outer;
    {
      Async::ManualClock inner;
      EXPECT_EQ(&Async::Clock::current(), &inner);
    }
    EXPECT_EQ(&Async::Clock::current(), &outer);
  }
  EXPECT_EQ(&Async::Clock::current(), steady);
}

TEST(Async, AStopEndsTheRemainingSleepsEarly) {
  Async::ManualClock clock;
  std::stop_source source;
  std::vector<int> log;
  std::vector<bool> reached;
  auto task = steps(log, reached, 4, 10s, source.get_token());
  clock.advance(10s);
  ASSERT_EQ(log, std::vector<int>{1});
  // Stopped from another thread: the sleeps end on the GUI thread, without the clock moving.
  std::thread([&] { source.request_stop(); }).join();
  // The request alone resumes nothing; the coroutine goes on only during waitUntil.
  EXPECT_EQ(log, std::vector<int>{1});
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(reached, (std::vector<bool>{true, false, false, false}));
  // The stopped sleep's wake may still come; it changes nothing.
  clock.advance(10s);
  EXPECT_EQ(log.size(), 4u);
}

TEST(Async, SteadyClockSleepsAtLeastItsDuration) {
  std::vector<int> log;
  std::vector<bool> reached;
  const auto start = std::chrono::steady_clock::now();
  auto task = steps(log, reached, 2, 30ms, {});
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  // No upper bound, since a busy machine may wake late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  EXPECT_EQ(reached, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace tovi
