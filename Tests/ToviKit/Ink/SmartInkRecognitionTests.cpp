/*
 * Runs synthetic pen strokes through recognize() and compares the shape it returns, or the absence
 * of one, with an expected value. A table holds each gesture at scale 1, built from traced corners
 * or ovals that may then be shaken and turned. The test multiplies both stroke and expectation by
 * the scale before the call, so one row covers both screen scales. The near() overloads do the
 * comparison, from points up to whole shapes, within a tolerance that also grows with the scale.
 */
#include "Strokes.h"

#include <gtest/gtest.h>

#include <algorithm>

using tovi::Point;
using tovi::Rect;
using namespace tovi::SmartInk;
using namespace tovi::Strokes;

namespace {

using Points = std::vector<Point>;

bool near(Point a, Point b, double tolerance) { return a.distance(b) <= tolerance; }

// Comparing opposite corners instead of origin and size limits how far each of the two may drift,
// so a wrong width shows up as a wrong far corner.
bool near(const Rect& a, const Rect& b, double tolerance) {
  return near(a.origin, b.origin, tolerance) && near({a.maxX(), a.maxY()}, {b.maxX(), b.maxY()}, tolerance);
}

// The same alternative with every payload point within `tolerance`.
bool near(const std::optional<Shape>& actual, const std::optional<Shape>& expected, double tolerance) {
  // Two empty results match; an empty one never matches a shape.
  if (!actual || !expected) return !actual && !expected;
  // From here on both hold the same alternative, which is what lets the std::get calls on expected
  // below run without throwing.
  if (actual->index() != expected->index()) return false;
  if (const auto* a = std::get_if<Line>(&*actual)) {
    const auto& e = std::get<Line>(*expected);
    return near(a->start, e.start, tolerance) && near(a->end, e.end, tolerance);
  }
  if (const auto* a = std::get_if<Arrow>(&*actual)) {
    const auto& e = std::get<Arrow>(*expected);
    return near(a->tail, e.tail, tolerance) && near(a->tip, e.tip, tolerance);
  }
  if (const auto* a = std::get_if<Ellipse>(&*actual))
    return near(a->box, std::get<Ellipse>(*expected).box, tolerance);
  if (const auto* a = std::get_if<Rectangle>(&*actual))
    return near(a->rect, std::get<Rectangle>(*expected).rect, tolerance);
  // Check is the only alternative left. A new alternative in Shape needs its own branch above, or
  // std::get throws here.
  const auto& a = std::get<Check>(*actual).points;
  const auto& e = std::get<Check>(*expected).points;
  // The sizes must be compared first: this form of std::equal takes its length from the first
  // range and would read past the end of a shorter second one.
  return a.size() == e.size() &&
         std::equal(a.begin(), a.end(), e.begin(), [&](Point p, Point q) { return near(p, q, tolerance); });
}

Shape scaledShape(const Shape& shape, double k) {
  return std::visit(
      [k](auto s) -> Shape {
        using S = decltype(s);
        // The lambda takes its argument by value so that S is the bare type; with a const
        // reference none of these comparisons would match. Any type not named here falls through
        // to the Check branch.
        if constexpr (std::is_same_v<S, Line>)
          return Line{s.start * k, s.end * k};
        else if constexpr (std::is_same_v<S, Arrow>)
          return Arrow{s.tail * k, s.tip * k};
        else if constexpr (std::is_same_v<S, Ellipse>)
          return Ellipse{s.box.scaled(k)};
        else if constexpr (std::is_same_v<S, Rectangle>)
          return Rectangle{s.rect.scaled(k)};
        else
          return Check{scaled(s.points, k)};
      },
      shape);
}

// The smallest rectangle holding every point.
Rect boundsOf(const Points& points) {
  // The search starts from the first point, so the list must not be empty.
  Point low = points.front(), high = points.front();
  for (const Point p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return Rect::fromCorners(low, high);
}

// A square of side 200 traced clockwise from its top-left corner with a shaky hand,
// turned a few degrees, ending just short of where it began.
Points roughSquare(double degrees) {
  // The last vertex stops 7 px below the first, which leaves the gap. The tremor is added before
  // the turn, so it turns along with the square.
  return rotated(wobbled(traced({{50, 50}, {250, 50}, {250, 250}, {50, 250}, {50, 57}}), 1.5), degrees,
                 {150, 150});
}

// The box of that square as drawn, before the hand shook.
Rect squareBox(double degrees) {
  // Takes the upright box around the turned corners, so it is larger than the square: at 3 degrees
  // each half side becomes 100 * (cos 3 + sin 3), about 105.1, and the box is about 210 wide.
  return boundsOf(rotated({{50, 50}, {250, 50}, {250, 250}, {50, 250}}, degrees, {150, 150}));
}

// A circle of radius 100 in the box (50, 50)-(250, 250), with a dash out to the box
// corner at each of `cornerDegrees` (45 is the bottom-right corner).
Points circleReaching(std::initializer_list<int> cornerDegrees) {
  // A sweep of 359 degrees gives 360 points, so an index into the circle is also its angle in
  // degrees.
  const Points circle = oval({150, 150}, 100, 100, 0, 359);
  Points vertices;
  for (int degree = 0; degree < int(circle.size()); ++degree) {
    vertices.push_back(circle[std::size_t(degree)]);
    for (const int corner : cornerDegrees)
      if (degree == corner - 3) {
        // The factor is the square root of 2, which carries a point on the diagonal from radius
        // 100 out to the corner of the box: 45 degrees gives (250, 250).
        const Point direction = circle[std::size_t(corner)] - Point{150, 150};
        vertices.push_back(Point{150, 150} + direction * 1.41421356);
        // Skips the arc behind the dash. For corner 45 the vertices run 42, the box corner, then
        // 49, because the loop adds one more.
        degree += 6;
      }
  }
  return traced(vertices);
}

// One row of the table; an empty expected value means that no shape may be recognized.
struct Case {
  const char* name;
  Points stroke;  // at scale 1
  bool relaxed;
  std::optional<Shape> expected;  // at scale 1
};

}  // namespace

// Rejected strokes mostly run relaxed, to show that even the lenient mode refuses them. Where the
// mode decides, the same stroke appears twice: a chord of 50 gives nothing when strict and a line
// when relaxed.
TEST(SmartInkRecognition, SyntheticStrokesAtScalesOneAndTwo) {
  // Kept in a variable because the tremor moves the ends too, and the expected line is taken from
  // the shaken ink.
  const Points fifty = wobbled(traced({{10, 10}, {60, 10}}), 0.5);
  const Points square = roughSquare(3);
  const Points notched = wobbled(
      traced({{50, 50}, {250, 50}, {250, 250}, {220, 250}, {200, 215}, {180, 250}, {50, 250}, {50, 57}}), 1);
  // Its polygon has four near-right angles close to the box corners, yet the ink turns
  // before reaching the bottom-right one.
  const Points cutShort = wobbled(traced({{50, 50}, {350, 50}, {335, 135}, {50, 150}, {50, 56}}), 1);
  // Starts at 200 degrees and stops 10 degrees short of closing. The expected box comes from the
  // centre and radii: 200 - 150 = 50 and 150 - 80 = 70.
  const Points ovalStroke = wobbled(oval({200, 150}, 150, 80, 200, 350), 1);
  const Points check = wobbled(traced({{0, 40}, {30, 80}, {110, 0}}), 0.5);
  const Points arrow = traced({{0, 100}, {200, 100}, {170, 85}});
  const Points oneCorner = circleReaching({45});
  const Case cases[] = {
      {"three points", {{0, 0}, {100, 0}, {200, 0}}, true, std::nullopt},
      {"length of 23", traced({{10, 10}, {33, 10}}), true, std::nullopt},
      {"circle 16 px across", oval({20, 20}, 8, 8, 0, 355), true, std::nullopt},
      {"chord of 50, strict", fifty, false, std::nullopt},
      {"chord of 50, relaxed", fifty, true, Line{fifty.front(), fifty.back()}},
      {"long line", wobbled(traced({{10, 10}, {200, 80}}), 1), false, Line{{10, 10}, {200, 80}}},
      {"rough square", square, false, Rectangle{squareBox(3)}},
      {"square with a notch in one side", notched, false, Rectangle{Rect(50, 50, 200, 200)}},
      {"rectangle with a corner cut short", cutShort, false, Rectangle{Rect(50, 50, 300, 100)}},
      {"square on its corner", roughSquare(45), true, std::nullopt},
      {"oval", ovalStroke, false, Ellipse{Rect(50, 70, 300, 160)}},
      {"circle touching one corner", oneCorner, true, Ellipse{Rect(50, 50, 200, 200)}},
      {"circle touching two corners", circleReaching({45, 225}), true, std::nullopt},
      {"check", check, false, Check{{check.front(), {30, 80}, check.back()}}},
      {"check, relaxed", check, true, Check{{check.front(), {30, 80}, check.back()}}},
      {"check ending below its start", traced({{0, 0}, {20, 60}, {120, 20}}), false, std::nullopt},
      {"check whose first arm is longer", traced({{0, 0}, {80, 80}, {110, -20}}), false, std::nullopt},
      {"arrow with one barb", arrow, false, Arrow{{0, 100}, {200, 100}}},
      {"arrow with two barbs", traced({{0, 100}, {200, 100}, {175, 85}, {200, 100}, {175, 115}}), false,
       Arrow{{0, 100}, {200, 100}}},
      {"barb of 7.5 % of the shaft", traced({{0, 100}, {200, 100}, {190, 89}}), false, std::nullopt},
      {"arrow with a shaft of 40, strict", traced({{0, 50}, {40, 50}, {32, 45}}), false, std::nullopt},
      {"arrow with a shaft of 40, relaxed", traced({{0, 50}, {40, 50}, {32, 45}}), true,
       Arrow{{0, 50}, {40, 50}}},
  };
  for (const Case& c : cases) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
      // Scaling happens after tracing, so at scale 2 the stroke has the same number of points,
      // spaced twice as far apart.
      const Points stroke = scaled(c.stroke, scale);
      const std::optional<Shape> expected =
          c.expected ? std::optional<Shape>(scaledShape(*c.expected, scale)) : std::nullopt;
      // The scale is passed on because size limits must follow it: the chord of 50 is 100 px long
      // at scale 2 and must still be refused when strict.
      const std::optional<Shape> actual = recognize(stroke, c.relaxed, scale);
      // A box is the drawn one give or take the hand's tremor (up to 1.5 px); the points of
      // lines, arrows and checks may sit further along the ink.
      const bool box = expected && (std::holds_alternative<Rectangle>(*expected) ||
                                    std::holds_alternative<Ellipse>(*expected));
      EXPECT_TRUE(near(actual, expected, (box ? 2 : 4) * scale))
          << "got " << testing::PrintToString(actual) << ", expected " << testing::PrintToString(expected);
    }
  }
}
