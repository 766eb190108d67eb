#pragma once

#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace tovi {

class CaptureItem;
class PinWindow;

// The captures pinned above other windows. Main thread only.
class PinController {
 public:
  // The instance of the process, made at first use by the composition root.
  static PinController& shared();

  // Pins the capture: a window of its size in points, made smaller to fit 60 % of the
  // available area of the screen under the pointer and centred there, in front and active.
  void pin(const std::shared_ptr<CaptureItem>& item);

  // The pinned windows, oldest first; a window leaves when it closes.
  std::vector<PinWindow*> windows() const;

  // The window's rectangle for a capture of `points` on a screen whose available area is
  // `available`.
  static Rect frame(Size points, const Rect& available);

  static constexpr double screenShare = 0.6;

 private:
  std::vector<QPointer<PinWindow>> windows_;
};

}  // namespace tovi
