#pragma once

#include "Platform/Recording/ScreenStream.h"

#include <optional>
#include <vector>

namespace tovi {

// A scripted screen stream for the tests of what drives one: starting succeeds, fails or
// waits until the test releases it; the file's end (finished) comes on the next turn of the
// event loop, when the test releases it, or never; and the stream stops on its own when the
// test says so. It keeps what it was asked. Its signals are queued, as a real stream's are.
class FakeScreenStream : public ScreenStream {
  Q_OBJECT

 public:
  enum class Start { succeeds, fails, waits };
  enum class Finish { promptly, onRelease, never };

  QCoro::Task<std::optional<CaptureError>> start(Configuration configuration) override;
  // Counted; finished() follows as `finish` says, once for a started stream.
  void stop() override;
  // Counted; the stream stops running, and no signal follows.
  void finishNow() override;

  // Ends a waiting start: it succeeds, or fails with `error`.
  void releaseStart(std::optional<CaptureError> error = std::nullopt);
  // Sends the finished() a stop under Finish::onRelease held back.
  void releaseFinish();
  // The stream ends on its own with `error`.
  void stopOnItsOwn(const CaptureError& error);

  Start startOutcome = Start::succeeds;
  CaptureError startError = CaptureError::failed(QStringLiteral("The stream cannot start."));
  Finish finishOutcome = Finish::promptly;
  // What finished() carries.
  std::optional<CaptureError> finishError;

  // Every configuration start() was given, in order; how often stop() and finishNow() were
  // called.
  std::vector<Configuration> starts;
  int stops = 0;
  int finishedNow = 0;

 signals:
  void startReleased();

 private:
  void sendFinished();

  bool running_ = false;
  bool finishHeld_ = false;
  std::optional<CaptureError> releasedStartError_;
};

}  // namespace tovi
