#pragma once

#include "Tovi/Capture/RecordTarget.h"

namespace tovi {

// Screen recording as a capture starts and stops it: the application's recording
// controller is the one. Main thread only.
//
//   if (recorder.isActive()) recorder.stop();
//   else recorder.start(RecordTarget::display(display), false);
class Recorder {
 public:
  virtual ~Recorder() = default;

  // A recording is being prepared, runs or is being finished.
  virtual bool isActive() const = 0;
  // Records `target` (and makes a GIF of it with `gif`) when idle; otherwise nothing.
  virtual void start(const RecordTarget& target, bool gif) = 0;
  // Ends the recording and keeps it.
  virtual void stop() = 0;
};

}  // namespace tovi
