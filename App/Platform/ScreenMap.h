#pragma once

#include "Platform/Display.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"

#include <vector>

namespace tovi {

// The one place where points (Qt logical pixels) and pixels (X root pixels) meet. Each
// display maps its own part of one space onto the other: its top-left corner to its top-left
// corner, scaled by its own factor, so mixed scales convert correctly per display.
//
// Whatever comes from the X server (grab rectangles, window frames, pointer positions in
// root pixels) is turned into points here once; whatever goes back to it is turned into
// pixels here once.
class ScreenMap {
 public:
  // `displays` with the primary first.
  explicit ScreenMap(std::vector<Display> displays);
  // The application's displays as they are now.
  static ScreenMap current();

  const std::vector<Display>& displays() const { return displays_; }
  // The first display, in order, whose frame (points) or pixel frame holds the point by
  // half-open containment; none when no display does.
  const Display* displayAt(Point points) const;
  const Display* displayAtPixel(Point pixels) const;
  const Display* display(std::uint32_t id) const;
  // The height in points of the primary display; 0 without displays.
  double primaryHeight() const;

  // Within one display's mapping (also for places outside it).
  static Point toPixels(const Display& display, Point points);
  static Point toPoints(const Display& display, Point pixels);
  static Rect toPixels(const Display& display, const Rect& points);
  static Rect toPoints(const Display& display, const Rect& pixels);

  // Across the whole desktop: a point converts by the display that holds it, else by the
  // nearest one; a rectangle by the display it overlaps most, else by the one nearest to
  // its centre. Unchanged without displays; a null rectangle stays null.
  Point toPixels(Point points) const;
  Point toPoints(Point pixels) const;
  Rect toPixels(const Rect& points) const;
  Rect toPoints(const Rect& pixels) const;

 private:
  enum class Space { points, pixels };
  const Display* displayFor(Point p, Space space) const;
  const Display* displayFor(const Rect& r, Space space) const;

  std::vector<Display> displays_;
};

}  // namespace tovi
