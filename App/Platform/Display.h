#pragma once

#include "ToviKit/Model/Rect.h"

#include <QString>

#include <cstdint>

namespace tovi {

// One display as capture sees it: where it lies in points (Qt's logical pixels, the global
// top-left space of every widget and cursor position) and in pixels (the X server's root
// pixels), and how many pixels make a point.
struct Display {
  // Stable across restarts: derived from the display's name; 0 for a display without one.
  std::uint32_t id = 0;
  QString name;
  Rect frame;
  Rect pixelFrame;
  double scale = 1;

  friend bool operator==(const Display&, const Display&) = default;
};

}  // namespace tovi
