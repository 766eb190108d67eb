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
//   FloatingPanels::add(panel);   // once, when the panel is made; forgotten when destroyed
class FloatingPanels {
 public:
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
