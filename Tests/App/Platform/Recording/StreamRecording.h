#pragma once

#include "Platform/Recording/X11ScreenStream.h"

#include <chrono>
#include <optional>

namespace tovi::test {

// Spins the event loop for `length`: how long a recording runs.
void runFor(std::chrono::milliseconds length);

// A stream and what it said.
struct Recording {
  X11ScreenStream stream;
  std::optional<CaptureError> stopped;
  std::optional<std::optional<CaptureError>> finished;

  Recording();
  std::optional<CaptureError> start(const ScreenStream::Configuration& configuration);
  // Stops and waits for the file.
  bool stop();
};

}  // namespace tovi::test
