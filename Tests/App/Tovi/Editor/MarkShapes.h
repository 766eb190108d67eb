#pragma once

#include "ToviKit/Annotation/Annotation.h"

#include <QString>

#include <string>
#include <vector>

// Marks by their geometry, for the canvas tests: made from a shape, compared with shapes,
// and described in a failure.
namespace tovi::test {

// A mark's geometry, and its colour when a test makes it.
struct Shape {
  Annotation::Kind kind;
  Point start;
  Point end;
  std::vector<Point> points{};
  qint64 number = 0;
  RGBA color = RGBA::Red();
};

// A mark of the shape, 4 wide, with `text` for a text mark.
Annotation made(const Shape& shape, QString text = QString());
// Same kinds, ends, points and counter numbers, in the same order.
bool sameShapes(const std::vector<Annotation>& marks, const std::vector<Shape>& shapes);
// The marks' kinds, ends, point counts and counter numbers, on one line.
std::string describe(const std::vector<Annotation>& marks);

}  // namespace tovi::test
