#pragma once

#include "Tovi/Capture/SelectionAction.h"
#include "ToviKit/Model/Rect.h"

#include <cstdint>
#include <variant>

namespace tovi {

// The one result of a selection. Rectangles are in points relative to the top-left corner
// of the display `displayID` names, y downward: an area's is integral; a window's is the
// window's frame in that space, not clipped to the display.
struct SelectionOutcome {
  struct Area {
    std::uint32_t displayID = 0;
    Rect rect;
    SelectionAction action;
    friend bool operator==(const Area&, const Area&) = default;
  };
  struct Window {
    std::uint32_t windowID = 0;
    std::uint32_t displayID = 0;
    Rect rect;
    SelectionAction action;
    friend bool operator==(const Window&, const Window&) = default;
  };
  struct FullScreen {
    std::uint32_t displayID = 0;
    SelectionAction action;
    friend bool operator==(const FullScreen&, const FullScreen&) = default;
  };
  // The user, or the owner, gave up.
  struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
  };

  std::variant<Area, Window, FullScreen, Cancelled> value;

  SelectionOutcome(Area a) : value(a) {}
  SelectionOutcome(Window w) : value(w) {}
  SelectionOutcome(FullScreen f) : value(f) {}
  SelectionOutcome(Cancelled c) : value(c) {}

  friend bool operator==(const SelectionOutcome&, const SelectionOutcome&) = default;
};

}  // namespace tovi
