#pragma once

#include "Platform/Display.h"
#include "Platform/ShareableContent.h"
#include "ToviKit/Model/Rect.h"

#include <QString>

#include <optional>

namespace tovi {

// The one scrolling capture of the application, which stitches a page scrolled under an
// area into one tall image. This build cannot scroll other programs yet: a start is
// answered with a capture failure. GUI thread only.
class ScrollingCaptureController {
 public:
  static ScrollingCaptureController& shared();

  // Begins a scrolling capture of `rect` (points from the display's top-left corner).
  void start(const Display& display, const Rect& rect, const ShareableContent& content,
             const std::optional<QString>& app);
};

}  // namespace tovi
