#pragma once

#include "ToviKit/Text/OcrEngine.h"
#include "ToviKit/Text/RecognitionOutcome.h"

#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// What every reader of text on images shares: the workers reading runs on, and the
// recent readings, so that a capture read again with the same settings (for redaction,
// the history, a title, a copy) is not read twice.
//
//   const auto reading = co_await OcrReadings::run([image] { return OcrReadings::read(image, {}, false); });
namespace tovi::OcrReadings {

struct Reading {
  // In the engine's order.
  std::vector<OcrEngine::Line> lines;
  // The barcodes' texts in the order found; empty when they were not asked for.
  QStringList codes;
};

// The text lines of `image` under `settings` and, when `includeCodes`, its barcodes,
// read after the text (a failure there discards the text too). A reading of the same
// pixels under the same settings is reused. Blocks the calling thread for as long as it
// takes (seconds on a large image).
RecognitionOutcome<Reading> read(const QImage& image, const OcrEngine::Settings& settings, bool includeCodes);

// Who waits for a reading: a user (a text capture, a copy, a redaction), or nobody (the
// history's reading of each capture), whose work yields to everything else.
enum class Priority { userInitiated, utility };

// Recognition is single-threaded and every reading in progress holds an engine in memory,
// so small pools of its own, one for each priority, bound both the load and the memory.
QThreadPool& pool(Priority priority = Priority::userInitiated);

// Gives the calling worker thread the scheduling of `priority`: utility work runs
// `utilityNice` above the process, so that a capture's encode, or a reading a user waits
// for, is hardly slowed by it.
void enter(Priority priority);
inline constexpr int utilityNice = 10;

// After the pools' work: once they have had none for `enginesIdle`, every engine but one
// ends, which stays warm for the next capture; the last one ends after `lastEngineIdle` more.
void workDone();
inline constexpr std::chrono::seconds enginesIdle{10};
inline constexpr std::chrono::seconds lastEngineIdle{60};

// Runs `work` on the pool of `priority`; the future (which a coroutine can co_await) holds
// its value.
template <typename Work>
QFuture<std::invoke_result_t<Work>> run(Work work, Priority priority = Priority::userInitiated) {
  // QThreadPool takes copyable work; a promise is move-only.
  auto promise = std::make_shared<QPromise<std::invoke_result_t<Work>>>();
  QFuture<std::invoke_result_t<Work>> future = promise->future();
  promise->start();
  pool(priority).start([promise, work = std::move(work), priority] {
    enter(priority);
    promise->addResult(work());
    promise->finish();
    workDone();
  });
  return future;
}

}  // namespace tovi::OcrReadings
