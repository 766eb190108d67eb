#pragma once

#include "Platform/Display.h"

#include <QPointer>

#include <vector>

namespace tovi {

class OverlayWindow;

// Overlay windows kept for the next selection. A new window's first paint faults in a
// fresh backing store, at 4K slower than the paint itself; a kept one paints into the
// store it has. Windows given back are hidden and kept for the program's life, so that a
// selection after a pause opens as quickly as one in a row: one for each display frame and
// opacity, until clear(). GUI thread only.
class OverlayWindows {
 public:
  OverlayWindows() = default;
  ~OverlayWindows();
  OverlayWindows(const OverlayWindows&) = delete;
  OverlayWindows& operator=(const OverlayWindows&) = delete;

  // A kept window over `display`'s frame with the same opacity, else a new one; the
  // caller owns it until it gives it back.
  OverlayWindow* take(const Display& display, bool opaque);
  // Hides `window`, lets its view go, and keeps it in place of any kept window for the
  // same frame and opacity, or of one over a part of that frame (a display that changed).
  void giveBack(OverlayWindow* window);
  // Deletes every kept window.
  void clear();

 private:
  std::vector<QPointer<OverlayWindow>> kept_;
};

}  // namespace tovi
