/*
 * Converts between points and root pixels, one display at a time. The static conversions apply the
 * mapping of a given display; the member conversions first choose a display with displayFor() and
 * then use the static ones. The list of displays is fixed at construction, so a map made by
 * current() does not follow later changes of the screens.
 */
#include "Platform/ScreenMap.h"

#include "Platform/DisplayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {

namespace {

// Zero inside the rectangle and on its edges. For one spanning 0 to 100 both ways, the point (103,
// -4) is 3 and 4 away along the axes, so 5 in all.
double distance(const Rect& r, Point p) {
  const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
  const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
  return std::hypot(dx, dy);
}

// Having nothing in common counts as 0, which never beats the starting best in displayFor().
double overlapArea(const Rect& a, const Rect& b) {
  const Rect common = a.intersected(b);
  return common.isNull() ? 0 : common.width() * common.height();
}

}  // namespace

ScreenMap::ScreenMap(std::vector<Display> displays) : displays_(std::move(displays)) {}

ScreenMap ScreenMap::current() { return ScreenMap(DisplayGeometry::displays()); }

const Display* ScreenMap::displayAt(Point points) const {
  for (const Display& d : displays_)
    if (d.frame.contains(points)) return &d;
  return nullptr;
}

const Display* ScreenMap::displayAtPixel(Point pixels) const {
  for (const Display& d : displays_)
    if (d.pixelFrame.contains(pixels)) return &d;
  return nullptr;
}

const Display* ScreenMap::display(std::uint32_t id) const {
  for (const Display& d : displays_)
    if (d.id == id) return &d;
  return nullptr;
}

double ScreenMap::primaryHeight() const { return displays_.empty() ? 0 : displays_.front().frame.height(); }

// With a frame at (1920, 0), a pixel frame at (3840, 0) and scale 2, the point (1930, 5) is 10 and
// 5 from the corner and lands on pixel (3860, 10). Nothing is rounded; a caller that needs whole
// pixels does that itself.
Point ScreenMap::toPixels(const Display& display, Point points) {
  return display.pixelFrame.origin + (points - display.frame.origin) * display.scale;
}

Point ScreenMap::toPoints(const Display& display, Point pixels) {
  return display.frame.origin + (pixels - display.pixelFrame.origin) * (1 / display.scale);
}

Rect ScreenMap::toPixels(const Display& display, const Rect& points) {
  if (points.isNull()) return Rect::null();
  const Rect r = points.standardized();
  return {toPixels(display, r.origin), Size{r.width() * display.scale, r.height() * display.scale}};
}

Rect ScreenMap::toPoints(const Display& display, const Rect& pixels) {
  if (pixels.isNull()) return Rect::null();
  const Rect r = pixels.standardized();
  return {toPoints(display, r.origin), Size{r.width() / display.scale, r.height() / display.scale}};
}

const Display* ScreenMap::displayFor(Point p, Space space) const {
  // Containment has to be asked before distance: on the shared edge of two displays both are at
  // distance 0, and the loop would take the earlier one instead of the one that holds the point.
  if (const Display* holder = space == Space::points ? displayAt(p) : displayAtPixel(p)) return holder;
  const Display* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Display& d : displays_) {
    const double gap = distance(space == Space::points ? d.frame : d.pixelFrame, p);
    // Strictly less, so of equally near displays the earlier wins. Null is left for an empty list.
    if (gap < best) {
      best = gap;
      nearest = &d;
    }
  }
  return nearest;
}

const Display* ScreenMap::displayFor(const Rect& r, Space space) const {
  const Display* most = nullptr;
  double best = 0;
  for (const Display& d : displays_) {
    const double area = overlapArea(space == Space::points ? d.frame : d.pixelFrame, r);
    if (area > best) {
      best = area;
      most = &d;
    }
  }
  // Reached when no display shares any area with the rectangle, which includes rectangles without
  // width or height; the centre then decides.
  return most ? most : displayFor(r.center(), space);
}

Point ScreenMap::toPixels(Point points) const {
  const Display* d = displayFor(points, Space::points);
  return d ? toPixels(*d, points) : points;
}

Point ScreenMap::toPoints(Point pixels) const {
  const Display* d = displayFor(pixels, Space::pixels);
  return d ? toPoints(*d, pixels) : pixels;
}

Rect ScreenMap::toPixels(const Rect& points) const {
  if (points.isNull()) return points;
  // One display converts the whole rectangle, even where it reaches onto a neighbour with another
  // scale, so the result stays one rectangle.
  const Display* d = displayFor(points.standardized(), Space::points);
  return d ? toPixels(*d, points) : points;
}

Rect ScreenMap::toPoints(const Rect& pixels) const {
  if (pixels.isNull()) return pixels;
  const Display* d = displayFor(pixels.standardized(), Space::pixels);
  return d ? toPoints(*d, pixels) : pixels;
}

}  // namespace tovi
