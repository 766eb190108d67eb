#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <stop_token>

// The program's asynchronous model: coroutines (QCoro::Task<>) that run on the GUI thread
// and suspend on waits, signals and futures while the event loop goes on. Waits read the
// current clock, which tests replace with a ManualClock.
//
// A coroutine starts at once when called and runs until its first co_await; nothing has
// to await it. Whoever may want to stop it early hands it a std::stop_token: a requested
// stop makes every remaining sleep end early (a sleep under way on the next turn of the
// event loop, later ones at once), and the coroutine decides what that means. Objects a coroutine touches
// after a suspension may be gone by then: hold them in a QPointer (or own them in the coroutine) and check.
//
//   QCoro::Task<> blink(QPointer<QWidget> widget, std::stop_token stop) {
//     for (int i = 0; i < 6 && widget; ++i) {
//       widget->setVisible(!widget->isVisible());
//       if (!co_await Async::sleep(std::chrono::milliseconds(500), stop)) break;
//     }
//   }
//
//   std::stop_source source;
//   blink(widget, source.get_token());   // runs on its own; or co_await it
//   source.request_stop();               // from any thread
//
// In a test:
//   Async::ManualClock clock;            // every sleep now waits for this clock
//   auto task = blink(widget, {});
//   clock.advance(std::chrono::milliseconds(500));   // the next step has run
//   EXPECT_TRUE(task.isReady()) ...
namespace tovi::Async {

using TimePoint = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// Where the waits of the program take their time from.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Calls `wake` on the GUI thread, once, when `deadline` has come.
  virtual void callAt(TimePoint deadline, std::function<void()> wake) = 0;

  // The clock waits use: the steady clock (precise Qt timers), or the manual clock a test
  // put in place.
  static Clock& current();
};

// A clock that only moves when told to. While it exists it is the current clock, in
// place of the one before it. Wakes that are still due when it goes never run.
class ManualClock : public Clock {
 public:
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  TimePoint now() const override { return now_; }
  void callAt(TimePoint deadline, std::function<void()> wake) override;

  // Moves time forward by `by`, stopping at each due deadline on the way to run its wake
  // (in deadline order; a wake may add new ones, which run too when they fall in range).
  void advance(Duration by);
  // How many wakes are waiting.
  std::size_t pending() const { return wakes_.size(); }

 private:
  TimePoint now_{};
  std::multimap<TimePoint, std::function<void()>> wakes_;
  Clock* previous_;
};

// Suspends until `deadline` on the current clock or until a stop is requested, whichever
// comes first. True when the deadline was reached, false when the stop ended it.
QCoro::Task<bool> sleepUntil(TimePoint deadline, std::stop_token stop = {});
// The same for a duration from now.
QCoro::Task<bool> sleep(Duration duration, std::stop_token stop = {});

}  // namespace tovi::Async
