#pragma once

#include <QPointF>

namespace tovi {

// A point in a top-left space, in doubles.
struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;

  double distance(Point to) const;
  // Distance to the segment a-b (to a itself when a == b).
  double distanceToSegment(Point a, Point b) const;
  // This point moved onto the nearest multiple of 45 degrees around `anchor`,
  // keeping its distance to the anchor.
  Point snapped45(Point anchor) const;

  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  Point operator*(double k) const { return {x * k, y * k}; }

  QPointF toQPointF() const { return {x, y}; }
  static Point fromQPointF(QPointF p) { return {p.x(), p.y()}; }
};

}  // namespace tovi
