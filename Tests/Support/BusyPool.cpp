/*
 * Fills the global pool with one blocking job per thread, then waits for all of them to have
 * started.
 */
#include "Support/BusyPool.h"

#include "Support/X11Helpers.h"

#include <QThreadPool>

#include <utility>

namespace tovi::test {

BusyPool::BusyPool() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
  for (int i = 0; i < threads_; ++i) {
    // The jobs own the semaphores jointly, since they may still run after this object is gone.
    QThreadPool::globalInstance()->start([running = running_, gate = gate_] {
      running->release();
      gate->acquire();
    });
  }
  held_ = running_->tryAcquire(threads_, eventBound);
}

BusyPool::~BusyPool() { release(); }

void BusyPool::release() {
  if (!std::exchange(released_, true)) gate_->release(threads_);
}

}  // namespace tovi::test
