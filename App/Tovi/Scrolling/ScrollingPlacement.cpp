#include "Tovi/Scrolling/ScrollingPlacement.h"

#include <algorithm>

namespace tovi {

ScrollingPlacement ScrollingPlacement::of(const Rect& area, const Rect& visible) {
  const double h = std::clamp(area.height(), panelMinHeight, panelMaxHeight);
  double x = area.maxX() + panelGap;
  if (x + panelWidth > visible.maxX()) {
    x = area.minX() - panelWidth - panelGap;
    if (x < visible.minX()) x = visible.maxX() - panelWidth - screenMargin;
  }
  // The area's top where it fits, never closer than the margin to the top or bottom; the
  // bottom margin wins on a screen too short for both.
  const double y = std::min(std::max(area.minY(), visible.minY() + screenMargin),
                            visible.maxY() - screenMargin - h);
  return {area.insetBy(-borderMargin, -borderMargin), Rect(x, y, panelWidth, h)};
}

}  // namespace tovi
