#pragma once

#include "Platform/CaptureError.h"
#include "Platform/Display.h"
#include "Platform/ShareableContent.h"
#include "ToviKit/Model/Rect.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;

// The one scrolling capture of the application, which stitches a page scrolled under an
// area into one tall image. This build cannot scroll other programs yet: a start is
// answered with a capture failure. GUI thread only.
class ScrollingCaptureController {
 public:
  // Where a finished capture goes, and where failures are told.
  struct Services {
    // Hands the stitched capture to the after-capture steps.
    std::function<void(const std::shared_ptr<CaptureItem>& item, bool playSound)> deliver;
    std::function<void(const CaptureError& error)> report;
  };

  explicit ScrollingCaptureController(Services services);

  // The instance of the process, made at first use by the composition root.
  static ScrollingCaptureController& shared();

  // Begins a scrolling capture of `rect` (points from the display's top-left corner).
  void start(const Display& display, const Rect& rect, const ShareableContent& content,
             const std::optional<QString>& app);

 private:
  Services services_;
};

}  // namespace tovi
