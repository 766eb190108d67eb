#pragma once

#include "Platform/CaptureError.h"
#include "Tovi/Recording/RecordTarget.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace tovi {

class CaptureItem;

// The one screen recorder of the application. This build has no recorder yet: a start is
// answered with a capture failure and the recorder stays idle. GUI thread only.
class RecordingController {
 public:
  struct State {
    enum class Kind { idle, preparing, recording, finishing };
    Kind kind = Kind::idle;
    // For `recording`: when it began.
    QDateTime since;

    friend bool operator==(const State&, const State&) = default;
  };

  // Where a recording goes when it ends, and where its failures are told.
  struct Services {
    // Hands the finished recording to the after-capture steps.
    std::function<void(const std::shared_ptr<CaptureItem>& item, bool playSound)> deliver;
    std::function<void(const CaptureError& error)> report;
  };

  explicit RecordingController(Services services);

  // The instance of the process, made at first use by the composition root.
  static RecordingController& shared();

  const State& state() const { return state_; }
  // A recording is being prepared, runs or is being finished.
  bool isActive() const { return state_.kind != State::Kind::idle; }

  // Records `target` (and makes a GIF of it with `gif`) when no recording is active;
  // otherwise nothing.
  void start(const RecordTarget& target, bool gif);
  // Ends the active recording and keeps its file; nothing when none is active.
  void stop();

  // Called with the new state after every change of it.
  std::function<void(const State&)> onStateChange;

 private:
  Services services_;
  State state_;
};

}  // namespace tovi
