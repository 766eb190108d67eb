#pragma once

#include <QWidget>

namespace tovi {

// Our floating panels (toasts, thumbnails, the countdown) and pins. Like every window of ours, they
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
    // As `taken`, and a click gives the panel the keyboard focus (the scrolling capture's
    // panel, whose Escape and Return work): a window manager keeps such a panel, so it is
    // no override-redirect window.
    focusable,
  };

  // Makes a top-level widget one of our floating panels: above every window, without a
  // title bar (override-redirect on X11 except a focusable one, so no window manager
  // tracks, decorates or focuses it) and not activated when shown.
  static void setUp(QWidget* panel, Input input = Input::passesThrough);
  // Puts a window the window manager keeps (a pin, which moves, resizes and takes keys)
  // on every workspace, as a panel is. Call before it is first shown.
  static void joinAllWorkspaces(QWidget* window);
  // Cuts the panel's window to its rect rounded by `radius`, for the current size: without
  // a compositor translucent pixels show black.
  static void roundCorners(QWidget* panel, qreal radius);
};

}  // namespace tovi
