#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Work that must not block the thread asking for it runs here: on a pool named for what it
// serves, its value handed back in a future, which a coroutine can co_await.
//
//   const std::optional<QImage> poster =
//       co_await Background::run(Background::Pool::shared, [path] { return firstFrame(path); });
namespace tovi::Background {

enum class Pool {
  // Qt's own pool, on which Qt also scales and converts large images: media work (encodes,
  // exports, posters, loading the media library), file work (the history's files, copies),
  // smart titles, and whatever else is neither recognition nor ordered.
  shared,
  // Text recognition a user waits for (a text capture, a copy, a redaction). Recognition is
  // single-threaded and every reading in progress holds an engine in memory: two threads
  // bound both the load and the memory.
  recognition,
  // Recognition nobody waits for (the history's reading of each capture): one thread, so a
  // burst of captures holds one more engine at most, niced `utilityNice` above the process,
  // so that a capture's encode, or a reading a user waits for, is hardly slowed by it.
  utilityRecognition,
  // The threads one picture's encode is split over, joined before the encode returns: one
  // per core, kept for the program's life, so an encode neither waits for threads to start
  // nor faults in their stacks again. Only the encoder sends work here, so a split never
  // waits behind other work.
  imageEncoding,
};
inline constexpr int utilityNice = 10;

QThreadPool& pool(Pool which);

// Gives the calling thread the scheduling of `which`. A Linux thread has a niceness of its
// own; raising it needs no privilege, lowering it does: only the utility pool's threads are
// niced, and stay so.
void enter(Pool which);

// Where work waits while its pool is busy.
enum class Urgency {
  normal,
  // Behind all normal work, also work sent after it.
  low,
};

// Runs `work` on `pool`: one of the named pools, or a pool of the caller's own (a one-thread
// worker that keeps the order work came in). The future holds the value, or, for work that
// returns nothing, says when it is done. A pool that ends first runs what it was given.
template <typename Work>
QFuture<std::invoke_result_t<Work>> run(QThreadPool& pool, Work work, Urgency urgency = Urgency::normal) {
  using T = std::invoke_result_t<Work>;
  // The pool takes copyable work; a promise is move-only.
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  pool.start(
      [promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>) {
          work();
        } else {
          promise->addResult(work());
        }
        promise->finish();
      },
      urgency == Urgency::low ? -1 : 0);
  return future;
}

template <typename Work>
QFuture<std::invoke_result_t<Work>> run(Pool which, Work work, Urgency urgency = Urgency::normal) {
  return run(
      pool(which),
      [which, work = std::move(work)]() mutable {
        enter(which);
        return work();
      },
      urgency);
}

}  // namespace tovi::Background
