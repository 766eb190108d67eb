#pragma once

#include "Platform/Display.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

class OverlayWindow;

// Overlay windows kept for the next selection. A new window's first paint faults in a
// fresh backing store, at 4K slower than the paint itself; a kept one paints into the
// store it has. Windows given back are hidden and kept until no selection has ended for
// keptFor, or until clear(). GUI thread only.
class OverlayWindows {
 public:
  static constexpr std::chrono::seconds keptFor{10};

  OverlayWindows() = default;
  ~OverlayWindows();
  OverlayWindows(const OverlayWindows&) = delete;
  OverlayWindows& operator=(const OverlayWindows&) = delete;

  // A kept window over `display`'s frame with the same opacity, else a new one; the
  // caller owns it until it gives it back.
  OverlayWindow* take(const Display& display, bool opaque);
  // Hides `window`, lets its view go, and keeps it.
  void giveBack(OverlayWindow* window);
  // Deletes every kept window.
  void clear();

 private:
  std::vector<QPointer<OverlayWindow>> kept_;
  // Counts the windows given back, so that a wake finds whether another came since.
  std::shared_ptr<std::uint64_t> givenBack_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace tovi
