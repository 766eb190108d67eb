#pragma once

#include <QWidget>

namespace tovi {

// Our floating panels (toasts, thumbnails, the countdown). Like every window of ours, they
// are hidden for the moment of a screen grab (see OwnWindows).
//
//   FloatingPanels::setUp(panel);   // once, when the panel is made
class FloatingPanels {
 public:
  enum class Input {
    // Clicks and the pointer pass through to what lies below (toasts, the countdown).
    passesThrough,
    // The panel takes clicks and sees the pointer come and go (thumbnails).
    taken,
  };

  // Makes a top-level widget one of our floating panels: above every window on every
  // workspace (override-redirect on X11, so no window manager tracks, decorates or
  // focuses it) and never activating, whatever `input` says.
  static void setUp(QWidget* panel, Input input = Input::passesThrough);
  // Cuts the panel's window to its rect rounded by `radius`, for the current size: without
  // a compositor translucent pixels show black.
  static void roundCorners(QWidget* panel, qreal radius);
};

}  // namespace tovi
