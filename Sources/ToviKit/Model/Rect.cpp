/*
 * Does rectangle arithmetic around a null value marked by an infinite origin. The edge and size
 * accessors absorb negative sizes, and the other operations build on them, so operands need no
 * standardizing first. Operations that move or combine rectangles handle null before doing
 * arithmetic on infinite edges.
 */
#include "ToviKit/Model/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

Rect Rect::null() { return {kInfinity, kInfinity, 0, 0}; }

Rect Rect::fromCorners(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

// One infinite coordinate is enough to count as null; the size is not looked at.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const {
  if (isNull()) return *this;
  return {minX(), minY(), width(), height()};
}

double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

bool Rect::contains(Point p) const {
  if (isEmpty()) return false;
  // The far edges are excluded, so a point on the border between two adjacent rectangles belongs
  // to just one of them.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
  if (isNull() || r.isNull()) return false;
  // Edges are compared inclusively here, so a rectangle contains itself.
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
  const Rect common = intersected(r);
  // Rectangles that only touch share a zero-width or zero-height strip, which is empty and so does
  // not count.
  return !common.isEmpty();
}

Rect Rect::intersected(const Rect& r) const {
  if (isNull() || r.isNull()) return null();
  const double x0 = std::max(minX(), r.minX());
  const double y0 = std::max(minY(), r.minY());
  const double x1 = std::min(maxX(), r.maxX());
  const double y1 = std::min(maxY(), r.maxY());
  // Strict comparison: spans 0 to 10 and 10 to 20 give an empty rectangle at 10, not null.
  if (x1 < x0 || y1 < y0) return null();
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& r) const {
  if (isNull()) return r.standardized();
  if (r.isNull()) return standardized();
  const double x0 = std::min(minX(), r.minX());
  const double y0 = std::min(minY(), r.minY());
  return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return null();
  const double w = width() - 2 * dx;
  const double h = height() - 2 * dy;
  // A width of 10 inset by 5 leaves an empty rectangle; inset by 6 it would be -2, so the result
  // is null.
  if (w < 0 || h < 0) return null();
  return {minX() + dx, minY() + dy, w, h};
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return null();
  return {minX() + dx, minY() + dy, width(), height()};
}

Rect Rect::pixelAligned() const {
  if (isNull()) return null();
  const double x0 = std::floor(minX());
  const double y0 = std::floor(minY());
  // The edges are rounded, not the size: 1.2 to 3.2 becomes 1 to 4, width 3.
  return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
}

Rect Rect::scaled(double k) const {
  if (isNull()) return null();
  // A negative k makes the sizes negative, which standardized() turns back.
  return Rect(minX() * k, minY() * k, width() * k, height() * k).standardized();
}

Rect Rect::flipped(double h) const {
  if (isNull()) return null();
  // The old bottom edge becomes the new top: with h 100, a span of 10 to 30 starts at 70.
  return {minX(), h - maxY(), width(), height()};
}

QRectF Rect::toQRectF() const {
  if (isNull()) return {};
  return {minX(), minY(), width(), height()};
}

}  // namespace tovi
