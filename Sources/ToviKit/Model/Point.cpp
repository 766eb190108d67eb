/*
 * Measures distances from a point and snaps it to eight directions around an anchor.
 */
#include "ToviKit/Model/Point.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi {

double Point::distance(Point to) const { return std::hypot(x - to.x, y - to.y); }

double Point::distanceToSegment(Point a, Point b) const {
  const Point d = b - a;
  const double lengthSquared = d.x * d.x + d.y * d.y;
  Point q = a;
  if (lengthSquared > 0) {
    // Clamping u makes points beyond an end measure to that end.
    const double u = std::clamp((d.x * (x - a.x) + d.y * (y - a.y)) / lengthSquared, 0.0, 1.0);
    q = a + d * u;
  }
  return std::hypot(q.x - x, q.y - y);
}

Point Point::snapped45(Point anchor) const {
  const double r = distance(anchor);
  if (r <= 0) return *this;
  const double step = std::numbers::pi / 4;
  // An offset of (10, 3) lies at about 17 degrees, so it snaps to 0.
  const double angle = std::round(std::atan2(y - anchor.y, x - anchor.x) / step) * step;
  return {anchor.x + r * std::cos(angle), anchor.y + r * std::sin(angle)};
}

}  // namespace tovi
