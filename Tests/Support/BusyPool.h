#pragma once

#include <QSemaphore>

#include <memory>

namespace tovi::test {

// Keeps every thread of the shared thread pool busy until release() (or its end): work
// sent to the pool meanwhile waits, as it does behind long encodes on a busy machine, so
// a test sees what the sender does before that work has run. Qt scales, converts and
// paints large images on the same pool: while it is held, the test neither runs events
// (a window may paint) nor edits pictures.
//
//   test::BusyPool busy;
//   ASSERT_TRUE(busy.held());
//   history.add(item);   // returns; nothing is written yet
//   busy.release();
class BusyPool {
 public:
  BusyPool();
  ~BusyPool();
  BusyPool(const BusyPool&) = delete;
  BusyPool& operator=(const BusyPool&) = delete;

  // Every thread was taken: what is sent to the pool now queues behind them.
  bool held() const { return held_; }
  void release();

 private:
  int threads_;
  std::shared_ptr<QSemaphore> running_ = std::make_shared<QSemaphore>();
  std::shared_ptr<QSemaphore> gate_ = std::make_shared<QSemaphore>();
  bool held_ = false;
  bool released_ = false;
};

}  // namespace tovi::test
