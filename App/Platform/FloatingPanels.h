#pragma once

#include "ToviKit/Model/Rect.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tovi {

// Our floating panels (toasts, thumbnails, pins, the countdown). An X11 screen grab sees
// every window on the screen, ours too, so the grabber hides the panels over the grabbed
// area for the moment of the grab and shows them again after it.
//
//   FloatingPanels::setUp(panel);   // once, when the panel is made; forgotten when destroyed
class FloatingPanels {
 public:
  // Makes a top-level widget one of our floating panels: above every window on every
  // workspace (override-redirect on X11, so no window manager tracks, decorates or
  // focuses it), never activating, clicks passing through to what lies below; and adds it.
  static void setUp(QWidget* panel);
  // Cuts the panel's window to its rect rounded by `radius`, for the current size: without
  // a compositor translucent pixels show black.
  static void roundCorners(QWidget* panel, qreal radius);

  static void add(QWidget* panel);
  static void remove(QWidget* panel);

  // Panels hidden for a grab; shown again when this goes, unless they were hidden or
  // destroyed meanwhile.
  class Hidden {
   public:
    Hidden() = default;
    explicit Hidden(std::vector<QPointer<QWidget>> panels) : panels_(std::move(panels)) {}
    Hidden(Hidden&&) = default;
    Hidden& operator=(Hidden&&) = delete;
    ~Hidden();

    bool empty() const { return panels_.empty(); }

   private:
    std::vector<QPointer<QWidget>> panels_;
  };

  // Hides every registered, visible panel whose frame overlaps `pixels` (root pixels).
  [[nodiscard]] static Hidden hideOver(const Rect& pixels);
};

}  // namespace tovi
