#pragma once

#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Size.h"

#include <QRectF>

namespace tovi {

// A rectangle in a top-left space. Containment is half-open ([min, max)), and the
// null rectangle (the intersection of rectangles that do not meet) is distinct
// from an empty one (zero width or height at a real position). Width and height may
// be negative until standardized; every query works on the standardized form.
struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  friend bool operator==(const Rect&, const Rect&) = default;

  static Rect null();
  // The standardized rectangle spanned by two corner points.
  static Rect fromCorners(Point a, Point b);

  bool isNull() const;
  // Null, or zero width or height.
  bool isEmpty() const;
  Rect standardized() const;

  double minX() const;
  double minY() const;
  double maxX() const;
  double maxY() const;
  double midX() const { return (minX() + maxX()) / 2; }
  double midY() const { return (minY() + maxY()) / 2; }
  double width() const;
  double height() const;
  Point center() const { return {midX(), midY()}; }

  bool contains(Point p) const;
  bool contains(const Rect& r) const;
  bool intersects(const Rect& r) const;
  // The common part; null when the rectangles do not meet.
  Rect intersected(const Rect& r) const;
  // The smallest rectangle holding both; a null operand is ignored.
  Rect united(const Rect& r) const;
  // Moved in by dx and dy on each side (out for negative values); null when a side
  // would become negative.
  Rect insetBy(double dx, double dy) const;
  Rect offsetBy(double dx, double dy) const;

  // Widened outward to whole units.
  Rect pixelAligned() const;
  // Every component times k, standardized: points to pixels.
  Rect scaled(double k) const;
  // The same rectangle in a space of height h whose y axis runs the other way.
  Rect flipped(double h) const;

  QRectF toQRectF() const;
  static Rect fromQRectF(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
};

}  // namespace tovi
