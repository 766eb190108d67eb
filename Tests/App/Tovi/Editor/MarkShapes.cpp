/*
 * Builds annotations from bare geometry and checks a canvas's marks against expected shapes.
 * Coordinates match when each axis differs by less than 1e-6, so rounding doesn't fail a test. The
 * description leaves colour out, as the comparison does, and is empty for no marks.
 */
#include "MarkShapes.h"

#include <QUuid>

#include <cmath>
#include <sstream>

namespace tovi::test {

namespace {

bool near(Point a, Point b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; }

}  // namespace

Annotation made(const Shape& shape, QString text) {
  return Annotation(QUuid::createUuid(), shape.kind, shape.start, shape.end, shape.points, shape.color, 4,
                    false, std::move(text), 20, shape.number);
}

bool sameShapes(const std::vector<Annotation>& marks, const std::vector<Shape>& shapes) {
  if (marks.size() != shapes.size()) return false;
  for (size_t i = 0; i < marks.size(); ++i) {
    const Annotation& m = marks[i];
    const Shape& s = shapes[i];
    // The point counts are compared here so that the loop below can index both lists by the same
    // k.
    if (m.kind != s.kind || !near(m.start, s.start) || !near(m.end, s.end) ||
        m.points.size() != s.points.size())
      return false;
    // A number on any other kind is ignored.
    if (m.kind == Annotation::Kind::counter && m.number != s.number) return false;
    for (size_t k = 0; k < s.points.size(); ++k)
      if (!near(m.points[k], s.points[k])) return false;
  }
  return true;
}

std::string describe(const std::vector<Annotation>& marks) {
  std::ostringstream out;
  for (const Annotation& m : marks) {
    out << rawValue(m.kind).toStdString() << " (" << m.start.x << ", " << m.start.y << ")-(" << m.end.x
        << ", " << m.end.y << ")";
    if (!m.points.empty()) out << " " << m.points.size() << " points";
    if (m.kind == Annotation::Kind::counter) out << " #" << m.number;
    out << "; ";
  }
  return out.str();
}

}  // namespace tovi::test
