#pragma once

#include "ToviKit/Model/Rect.h"

namespace tovi {

// Where the border and the side panel of a scrolling capture go, in global top-left
// points: the border just outside the area, the panel beside it, lined up with its top
// and kept on the screen's visible frame.
struct ScrollingPlacement {
  Rect border;
  Rect panel;

  static constexpr double borderMargin = 4;
  static constexpr double panelWidth = 240;
  static constexpr double panelMinHeight = 320;
  static constexpr double panelMaxHeight = 560;
  // Between the panel and the area; between the panel and the visible frame's edges.
  static constexpr double panelGap = 14;
  static constexpr double screenMargin = 12;

  // For `area` on a screen whose visible frame (without panels and docks) is `visible`:
  // the panel right of the area, else left of it, else at the visible frame's right edge.
  static ScrollingPlacement of(const Rect& area, const Rect& visible);
};

}  // namespace tovi
