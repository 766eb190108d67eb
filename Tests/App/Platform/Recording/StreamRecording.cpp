/*
 * Drives a screen stream from a test, spinning the event loop while it starts, runs and stops, so
 * that its signals can fill the fields the test reads.
 */
#include "StreamRecording.h"

#include "Support/X11Helpers.h"

#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

namespace tovi::test {

void runFor(std::chrono::milliseconds length) {
  QElapsedTimer clock;
  clock.start();
  // The clock ends the wait; the limit lies a second beyond it, 4000 ms for a length of 3000.
  waitUntil([&] { return clock.elapsed() >= length.count(); }, int(length.count()) + 1000);
}

Recording::Recording() {
  QObject::connect(&stream, &ScreenStream::stopped, [this](const CaptureError& error) { stopped = error; });
  QObject::connect(&stream, &ScreenStream::finished,
                   [this](const std::optional<CaptureError>& error) { finished = error; });
}

std::optional<CaptureError> Recording::start(const ScreenStream::Configuration& configuration) {
  return QCoro::waitFor(stream.start(configuration));
}

bool Recording::stop() {
  stream.stop();
  // Only the outer optional counts: a finish without an error holds an empty inner one and still
  // gives true.
  return waitUntil([&] { return finished.has_value(); });
}

}  // namespace tovi::test
