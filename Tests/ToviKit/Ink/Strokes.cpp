/*
 * Builds the repeatable strokes that the smart-ink tests feed in, and prints shapes for their
 * failure messages. The stroke functions take and return plain point lists, so they can be
 * chained: trace first, then shake, turn or scale. GoogleTest finds the printers by
 * argument-dependent lookup, so they must stay in the namespace of the shapes.
 */
#include "Strokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi {

namespace SmartInk {

void PrintTo(const Line& s, std::ostream* os) {
  *os << "line ";
  tovi::PrintTo(s.start, os);
  *os << " - ";
  tovi::PrintTo(s.end, os);
}

void PrintTo(const Arrow& s, std::ostream* os) {
  *os << "arrow ";
  tovi::PrintTo(s.tail, os);
  *os << " -> ";
  tovi::PrintTo(s.tip, os);
}

void PrintTo(const Ellipse& s, std::ostream* os) {
  *os << "ellipse ";
  tovi::PrintTo(s.box, os);
}

void PrintTo(const Rectangle& s, std::ostream* os) {
  *os << "rectangle ";
  tovi::PrintTo(s.rect, os);
}

void PrintTo(const Check& s, std::ostream* os) {
  *os << "check";
  for (const Point& p : s.points) {
    *os << ' ';
    tovi::PrintTo(p, os);
  }
}

}  // namespace SmartInk

namespace Strokes {

std::vector<Point> traced(const std::vector<Point>& vertices, double step) {
  // Needs at least one vertex.
  std::vector<Point> out{vertices.front()};
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const Point from = vertices[i - 1], to = vertices[i];
    // A segment of 2.5 px at step 1 gets 3 points. The minimum of 1 keeps a repeated vertex as a
    // repeated point.
    const int count = std::max(int(std::ceil(from.distance(to) / step)), 1);
    for (int j = 1; j <= count; ++j) out.push_back(from + (to - from) * (double(j) / count));
  }
  return out;
}

std::vector<Point> wobbled(std::vector<Point> points, double amplitude) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double k = double(i);
    // Each sum of waves stays within 1.5, so the division limits the shift to the amplitude on
    // each axis. Point 0 moves by (0, amplitude).
    points[i] = points[i] + Point{std::sin(k * 0.9) + 0.5 * std::sin(k * 0.23),
                                  std::cos(k * 1.7) + 0.5 * std::cos(k * 0.31)} *
                                (amplitude / 1.5);
  }
  return points;
}

std::vector<Point> rotated(std::vector<Point> points, double degrees, Point centre) {
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  for (Point& p : points) {
    // The offset is saved first because both new coordinates need the old x and y.
    const Point d = p - centre;
    p = centre + Point{d.x * c - d.y * s, d.x * s + d.y * c};
  }
  return points;
}

std::vector<Point> scaled(std::vector<Point> points, double k) {
  for (Point& p : points) p = p * k;
  return points;
}

std::vector<Point> oval(Point centre, double rx, double ry, double fromDegrees, double sweepDegrees) {
  std::vector<Point> out;
  // Both ends are included, so 350 degrees give 351 points. The sweep must span at least one
  // degree, since the count is a divisor below; its sign sets the direction.
  const int count = int(std::abs(sweepDegrees));
  for (int i = 0; i <= count; ++i) {
    const double a = (fromDegrees + sweepDegrees * i / count) * std::numbers::pi / 180;
    out.push_back(centre + Point{rx * std::cos(a), ry * std::sin(a)});
  }
  return out;
}

}  // namespace Strokes
}  // namespace tovi
