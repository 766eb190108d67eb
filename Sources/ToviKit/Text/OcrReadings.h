#pragma once

#include "ToviKit/Async/Background.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/OcrEngine.h"
#include "ToviKit/Text/RecognitionError.h"

#include <QFuture>
#include <QImage>
#include <QStringList>

#include <chrono>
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
Result<Reading, RecognitionError> read(const QImage& image, const OcrEngine::Settings& settings,
                                       bool includeCodes);

// Who waits for a reading: a user (a text capture, a copy, a redaction), or nobody (the
// history's reading of each capture), whose work yields to everything else.
enum class Priority { userInitiated, utility };

// The recognition pool that serves `priority`. From the first call on, the application's
// end waits for the recognition pools' work and ends the engines, before the engine library
// frees the data they share.
Background::Pool pool(Priority priority = Priority::userInitiated);

// After the pools' work: once they have had none for `enginesIdle`, every engine but one
// ends, which stays warm for the next capture; the last one ends after `lastEngineIdle` more.
void workDone();
inline constexpr std::chrono::seconds enginesIdle{10};
inline constexpr std::chrono::seconds lastEngineIdle{60};

// Runs `work` on the pool of `priority`; the future (which a coroutine can co_await) holds
// its value.
template <typename Work>
QFuture<std::invoke_result_t<Work>> run(Work work, Priority priority = Priority::userInitiated) {
  return Background::run(pool(priority), [work = std::move(work)] {
    auto value = work();
    workDone();
    return value;
  });
}

}  // namespace tovi::OcrReadings
