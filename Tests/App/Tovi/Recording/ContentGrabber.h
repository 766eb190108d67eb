#pragma once

#include "Platform/Display.h"
#include "Platform/ScreenGrabber.h"

#include <optional>

namespace tovi::test {

// A display 1280 x 800 points with id 7, at the origin.
Display recordedDisplay();

// Shareable content as the test lists it (one display, recordedDisplay()), or the reason
// it cannot be read; no X server behind it.
class ContentGrabber : public ScreenGrabber {
 public:
  ContentGrabber();
  QCoro::Task<Result<ShareableContent, CaptureError>> content() override;

  ShareableContent listed{{recordedDisplay()}, {}, {}};
  std::optional<CaptureError> failure;
};

}  // namespace tovi::test
