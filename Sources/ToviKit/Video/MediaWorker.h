#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace tovi::MediaWorker {

// Runs `work` on the shared thread pool and hands its result to the returned future: the
// media operations (and the loading of the media library) never block the thread that asks
// for them.
template <typename T>
QFuture<T> run(std::function<T()> work) {
  // The pool takes copyable work; a promise is move-only.
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
    promise->addResult(work());
    promise->finish();
  });
  return future;
}

}  // namespace tovi::MediaWorker
