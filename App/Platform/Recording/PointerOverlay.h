#pragma once

#include "ToviKit/Model/Point.h"

#include <QImage>

#include <chrono>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace tovi {

class X11Grabber;

// The pointer and its clicks drawn into a recording's frames, as the X server shows
// neither in a grab: the cursor's own picture at its hot spot, and a ring around every
// press of a mouse button that fades out within `ringLife`. It reads the presses as raw
// input events of the root window, which arrive whichever window is under the pointer.
// The thread that grabs.
class PointerOverlay {
 public:
  // Draws the cursor (from `grabber`) when `cursor`, the rings when `clicks`. Both work on
  // `connection`, which must outlive this object.
  PointerOverlay(xcb_connection_t* connection, X11Grabber& grabber, bool cursor, bool clicks);

  // Draws onto `image`, whose top-left corner lies at `origin` (root pixels), as at `now`.
  void draw(QImage& image, Point origin, std::chrono::steady_clock::time_point now);

  static constexpr std::chrono::milliseconds ringLife{400};
  static constexpr double ringRadius = 20;

 private:
  struct Ring {
    Point centre;
    std::chrono::steady_clock::time_point pressed;
  };

  // Takes the presses that arrived since the last frame; true when there was one.
  bool takePresses();
  Point pointer() const;

  xcb_connection_t* connection_;
  X11Grabber& grabber_;
  bool cursor_;
  // The raw input extension's event code; 0 when clicks are not drawn.
  std::uint8_t inputOpcode_ = 0;
  std::vector<Ring> rings_;
};

}  // namespace tovi
