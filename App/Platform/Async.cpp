#include "Platform/Async.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace tovi::Async {

namespace {

// The steady clock; wakes come from precise single-shot timers on the GUI thread.
class SteadyClock : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void callAt(TimePoint deadline, std::function<void()> wake) override {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                       QCoreApplication::instance(), std::move(wake));
  }
};

Clock*& installed() {
  static SteadyClock steady;
  static Clock* clock = &steady;
  return clock;
}

// One sleep: resumed once, by the clock or by a requested stop, whichever is first. The
// clock's wake and the stop's queued call share it, so either may come after the other.
struct Sleeper {
  std::coroutine_handle<> waiter;
  bool done = false;
  bool reached = false;

  void finish(bool deadlineReached) {
    if (done) return;
    done = true;
    reached = deadlineReached;
    if (waiter) waiter.resume();
  }
};

struct SleepAwaiter {
  std::shared_ptr<Sleeper> sleeper;
  bool await_ready() const noexcept { return sleeper->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { sleeper->waiter = handle; }
  bool await_resume() const noexcept { return sleeper->reached; }
};

}  // namespace

Clock& Clock::current() { return *installed(); }

ManualClock::ManualClock() : previous_(installed()) { installed() = this; }

ManualClock::~ManualClock() { installed() = previous_; }

void ManualClock::callAt(TimePoint deadline, std::function<void()> wake) {
  wakes_.emplace(deadline, std::move(wake));
}

void ManualClock::advance(Duration by) {
  const TimePoint target = now_ + by;
  while (!wakes_.empty() && wakes_.begin()->first <= target) {
    auto next = wakes_.extract(wakes_.begin());
    now_ = std::max(now_, next.key());
    next.mapped()();
  }
  now_ = target;
}

QCoro::Task<bool> sleepUntil(TimePoint deadline, std::stop_token stop) {
  auto sleeper = std::make_shared<Sleeper>();
  if (stop.stop_requested()) co_return false;
  Clock::current().callAt(deadline, [sleeper] { sleeper->finish(true); });
  // request_stop() may run on any thread: the sleep always ends on the GUI thread, on the
  // next turn of its event loop.
  const auto wakeOnStop = [sleeper] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [sleeper] { sleeper->finish(false); }, Qt::QueuedConnection);
  };
  const std::stop_callback<std::function<void()>> onStop(stop, wakeOnStop);
  // A named awaiter: GCC 12 mishandles temporaries inside co_await expressions.
  SleepAwaiter awaiter{sleeper};
  const bool reached = co_await awaiter;
  co_return reached;
}

QCoro::Task<bool> sleep(Duration duration, std::stop_token stop) {
  return sleepUntil(Clock::current().now() + duration, std::move(stop));
}

}  // namespace tovi::Async
