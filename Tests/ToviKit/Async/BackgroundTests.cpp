// Work sent off the calling thread: where it runs, how many at once, in what order, and what
// its future says.
#include "ToviKit/Async/Background.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>
#include <QSemaphore>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tovi {
namespace {

using Background::Pool;

int threadNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }

// Holds every piece of work sent through it until opened.
struct Gate {
  std::shared_ptr<QSemaphore> held = std::make_shared<QSemaphore>();
  std::shared_ptr<QSemaphore> open = std::make_shared<QSemaphore>();

  // Work that says it started, waits for the gate, then gives `value`.
  auto work(int value) const {
    return [held = held, open = open, value] {
      held->release();
      open->acquire();
      return value;
    };
  }
};

template <typename T>
bool finished(const std::vector<QFuture<T>>& futures) {
  return std::all_of(futures.begin(), futures.end(), [](const QFuture<T>& f) { return f.isFinished(); });
}

TEST(Background, SharedWorkGoesToQtsOwnPool) {
  // Qt scales and converts large images on its pool: media work queues with them, as a
  // busy machine shows.
  EXPECT_EQ(&Background::pool(Pool::shared), QThreadPool::globalInstance());
}

TEST(Background, RecognitionPoolsBoundTheirWorkAndNiceOnlyTheUtilityOne) {
  const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
  struct Row {
    const char* name;
    Pool pool;
    int atOnce;
    int nice;
  };
  const Row rows[] = {
      {.name = "recognition", .pool = Pool::recognition, .atOnce = 2, .nice = process},
      {.name = "utility",
       .pool = Pool::utilityRecognition,
       .atOnce = 1,
       .nice = std::min(process + Background::utilityNice, 19)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gate gate;
    const QThread* caller = QThread::currentThread();
    std::vector<QFuture<std::pair<int, bool>>> futures;
    for (int i = 0; i < row.atOnce + 2; ++i) {
      futures.push_back(Background::run(row.pool, [gate, caller] {
        gate.work(0)();
        return std::pair(threadNice(), QThread::currentThread() != caller);
      }));
    }
    // The pool starts a thread for work at once while it has fewer than its bound; the rest
    // waits for one of them.
    ASSERT_TRUE(gate.held->tryAcquire(row.atOnce, test::eventBound));
    EXPECT_EQ(Background::pool(row.pool).activeThreadCount(), row.atOnce);
    gate.open->release(int(futures.size()));
    ASSERT_TRUE(test::waitUntil([&] { return finished(futures); }));
    for (const auto& future : futures) {
      EXPECT_EQ(future.result().first, row.nice);
      EXPECT_TRUE(future.result().second);
    }
  }
}

TEST(Background, FutureHoldsTheValueOrTellsThatWorkReturningNothingIsDone) {
  const QFuture<QString> value = Background::run(Pool::shared, [] { return QStringLiteral("read"); });
  std::atomic<bool> ran = false;
  const QFuture<void> done = Background::run(Pool::recognition, [&ran] { ran = true; });
  ASSERT_TRUE(test::waitUntil([&] { return value.isFinished() && done.isFinished(); }));
  EXPECT_EQ(value.result(), QStringLiteral("read"));
  EXPECT_TRUE(ran);
}

TEST(Background, LowUrgencyWaitsBehindWorkSentAfterIt) {
  QThreadPool worker;
  worker.setMaxThreadCount(1);
  Gate gate;
  std::mutex mutex;
  std::vector<int> order;
  const auto note = [&](int step) {
    return [&, step] {
      const std::lock_guard lock(mutex);
      order.push_back(step);
      return step;
    };
  };
  std::vector<QFuture<int>> futures{Background::run(worker, gate.work(0))};
  ASSERT_TRUE(gate.held->tryAcquire(1, test::eventBound));
  futures.push_back(Background::run(worker, note(1), Background::Urgency::low));
  futures.push_back(Background::run(worker, note(2)));
  futures.push_back(Background::run(worker, note(3)));
  gate.open->release();
  ASSERT_TRUE(test::waitUntil([&] { return finished(futures); }));
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}

TEST(Background, APoolThatEndsFirstRunsWhatItWasGivenInOrder) {
  // As a history store's one-thread worker does when the store ends with work queued.
  auto worker = std::make_unique<QThreadPool>();
  worker->setMaxThreadCount(1);
  Gate gate;
  std::vector<QFuture<int>> futures{Background::run(*worker, gate.work(0))};
  ASSERT_TRUE(gate.held->tryAcquire(1, test::eventBound));
  std::vector<int> order;
  for (int step = 1; step <= 3; ++step) {
    futures.push_back(Background::run(*worker, [&order, step] {
      order.push_back(step);
      return step;
    }));
  }
  gate.open->release();
  worker.reset();
  ASSERT_TRUE(finished(futures));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  for (int step = 0; step <= 3; ++step) EXPECT_EQ(futures[std::size_t(step)].result(), step);
}

}  // namespace
}  // namespace tovi
