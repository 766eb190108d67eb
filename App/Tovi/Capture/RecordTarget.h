#pragma once

#include "Platform/Display.h"
#include "Platform/ShareableContent.h"
#include "ToviKit/Model/Rect.h"

#include <variant>

namespace tovi {

// What a recording captures: an area of a display (points from its top-left corner), one
// window, or a whole display. Built from a selection by the capture coordinator.
struct RecordTarget {
  struct Area {
    Display display;
    Rect rect;
    friend bool operator==(const Area&, const Area&) = default;
  };
  struct Window {
    ShareableWindow window;
    friend bool operator==(const Window&, const Window&) = default;
  };
  struct WholeDisplay {
    Display display;
    friend bool operator==(const WholeDisplay&, const WholeDisplay&) = default;
  };

  std::variant<Area, Window, WholeDisplay> value;

  static RecordTarget area(Display display, Rect rect) { return {Area{std::move(display), rect}}; }
  static RecordTarget window(ShareableWindow window) { return {Window{std::move(window)}}; }
  static RecordTarget display(Display display) { return {WholeDisplay{std::move(display)}}; }

  friend bool operator==(const RecordTarget&, const RecordTarget&) = default;
};

}  // namespace tovi
