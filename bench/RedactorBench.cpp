// How long Redactor::apply holds the GUI thread while it hides the sensitive text of a
// text-dense 2880x1800 (Retina) screen; the goal is never to miss a frame (16 ms), so the
// scan runs on a worker.
// - The GUI thread's own work in one apply: the call with the scan already done, so that
//   nothing suspends.
// - The longest gap between turns of the event loop while apply runs with the real scan,
//   as wall time and as the GUI thread's processor time, next to the same measure while
//   the GUI thread only sleeps as long: on a shared or virtual machine the latter shows
//   the gaps the machine alone makes.
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Redactor.h"

#include "DenseScreen.h"

#include <benchmark/benchmark.h>
#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace tovi;

const QImage& screen() {
  static const QImage image = bench::denseScreen({1440, 900}, 2, 6);
  return image;
}

std::shared_ptr<CaptureItem> itemOf(const QImage& image) {
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 2, std::nullopt,
                                       QDateTime::currentDateTime());
}

void BM_RedactorMainThreadWork(benchmark::State& state) {
  const Redactor::Findings findings = SensitiveScanner::scanSynchronously(screen());
  if (!findings) {
    state.SkipWithError("recognition failed");
    return;
  }
  const Redactor::Scan done = [&](const QImage&) { return QtFuture::makeReadyFuture(findings); };
  int added = 0;
  for (auto _ : state) {
    QCoro::Task<int> task = Redactor::apply(itemOf(screen()), nullptr, done);
    if (!task.isReady()) state.SkipWithError("the apply suspended");
    added = QCoro::waitFor(std::move(task));
  }
  state.counters["marks_added"] = added;
}
BENCHMARK(BM_RedactorMainThreadWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

qint64 threadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Runs `work` (which spins the event loop until it is done) on new pixels each iteration
// and reports the longest gaps between turns of the event loop.
void measureGaps(benchmark::State& state, const std::function<void(const QImage&)>& work) {
  QImage image = screen();
  qint64 longestWall = 0;
  qint64 longestBusy = 0;
  for (auto _ : state) {
    bench::markUnread(image);
    QElapsedTimer sinceTurn;
    qint64 busySince = 0;
    const auto turn = [&] {
      const qint64 now = threadNanoseconds();
      longestWall = std::max(longestWall, sinceTurn.nsecsElapsed());
      longestBusy = std::max(longestBusy, now - busySince);
      sinceTurn.restart();
      busySince = now;
    };
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, turn);
    sinceTurn.start();
    busySince = threadNanoseconds();
    turns.start();
    work(image);
    turn();
  }
  state.counters["longest_gap_wall_ms"] = double(longestWall) / 1e6;
  state.counters["longest_gap_busy_ms"] = double(longestBusy) / 1e6;
}

qint64 applyNanoseconds = 0;

void BM_RedactorEventLoopGaps(benchmark::State& state) {
  int added = 0;
  QElapsedTimer whole;
  whole.start();
  measureGaps(state,
              [&](const QImage& image) { added = QCoro::waitFor(Redactor::apply(itemOf(image), nullptr)); });
  applyNanoseconds = whole.nsecsElapsed() / state.iterations();
  state.counters["marks_added"] = added;
}
BENCHMARK(BM_RedactorEventLoopGaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QCoro::Task<> sleepAsLongAsAnApply() { co_await QCoro::sleepFor(std::chrono::nanoseconds(applyNanoseconds)); }

void BM_IdleEventLoopGaps(benchmark::State& state) {
  measureGaps(state, [](const QImage&) { QCoro::waitFor(sleepAsLongAsAnApply()); });
}
BENCHMARK(BM_IdleEventLoopGaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
