/*
 * Checks what finishing a pen stroke does to the whole annotation. Each case runs the recogniser
 * on the stroke, applies the expected changes to a copy and compares that copy with the result of
 * finish, so a field that changes unexpectedly fails too. A second test looks at the curve made
 * from a check mark.
 */
#include "Strokes.h"

#include <gtest/gtest.h>

#include <functional>

using tovi::Annotation;
using tovi::Point;
using tovi::Rect;
using tovi::RGBA;
using namespace tovi::SmartInk;
using namespace tovi::Strokes;
using Kind = Annotation::Kind;

namespace {

using Points = std::vector<Point>;

// The start and end are deliberately not points of the strokes, which shows whether finishing sets
// them or leaves them alone.
Annotation penStroke(Points points) {
  // Filled set on purpose: box shapes must come out unfilled.
  return Annotation(QUuid::createUuid(), Kind::pen, Point{1, 2}, Point{3, 4}, std::move(points), RGBA::Blue(),
                    4, true, QString(), 20, 0);
}

struct Case {
  const char* name;
  Points stroke;  // at scale 1
  bool relaxed;
  // What finishing does to the stroke, given the shape recognised at that scale.
  std::function<void(Annotation&, const std::optional<Shape>&, double scale)> change;
};

}  // namespace

TEST(SmartInkFinish, FieldsByOutcome) {
  // The value() and std::get calls throw if no shape or another kind was recognised, so a wrong
  // recognition fails the case instead of passing unnoticed.
  const auto asLine = [](Annotation& a, const std::optional<Shape>& shape, double) {
    a.kind = Kind::line;
    a.start = std::get<Line>(shape.value()).start;
    a.end = std::get<Line>(shape.value()).end;
    a.points.clear();
  };
  // Takes the ends from the refitted points, not the drawn ones. It needs at least one point,
  // which is why the empty stroke has its own change below.
  const auto asPen = [](Annotation& a, const std::optional<Shape>&, double scale) {
    a.points = refit(a.points, scale);
    a.smart = true;
    a.start = a.points.front();
    a.end = a.points.back();
  };
  // Boxes span the recognised box and are never filled.
  const auto asBox = [](Kind kind) {
    // Captures kind by value, because the returned function outlives the call that made it.
    return [kind](Annotation& a, const std::optional<Shape>& shape, double) {
      const Rect box = kind == Kind::ellipse ? std::get<Ellipse>(shape.value()).box
                                             : std::get<Rectangle>(shape.value()).rect;
      a.kind = kind;
      a.start = box.origin;
      a.end = {box.maxX(), box.maxY()};
      a.points.clear();
      a.filled = false;
    };
  };
  // One stroke, 50 long with a slight wobble, serves two cases: relaxed it becomes a line, strict
  // it stays a pen stroke.
  const Points fifty = wobbled(traced({{10, 10}, {60, 10}}), 0.5);
  const Case cases[] = {
      {"line", traced({{10, 10}, {200, 80}}), false, asLine},
      {"short line, relaxed", fifty, true, asLine},
      {"short line, strict", fifty, false, asPen},
      {"arrow", traced({{0, 100}, {200, 100}, {170, 85}}), false,
       [](Annotation& a, const std::optional<Shape>& shape, double) {
         a.kind = Kind::arrow;
         a.start = std::get<Arrow>(shape.value()).tail;
         a.end = std::get<Arrow>(shape.value()).tip;
         a.points.clear();
       }},
      {"ellipse", oval({200, 150}, 150, 80, 200, 350), false, asBox(Kind::ellipse)},
      {"rectangle", traced({{50, 50}, {250, 50}, {250, 150}, {50, 150}, {50, 55}}), false,
       asBox(Kind::rectangle)},
      // A check stays a pen stroke: a curve through its three points, ends untouched.
      {"check", traced({{0, 40}, {30, 80}, {110, 0}}), false,
       [](Annotation& a, const std::optional<Shape>& shape, double scale) {
         a.points = catmullRom(std::get<Check>(shape.value()).points, 2 * scale);
         a.smart = true;
       }},
      {"no shape", wobbled(traced({{10, 10}, {60, 60}, {110, 10}, {160, 60}}), 1), false, asPen},
      {"two points", {{5, 5}, {40, 30}}, false, asPen},
      {"no points", {}, false, [](Annotation& a, const std::optional<Shape>&, double) { a.smart = true; }},
  };
  for (const Case& c : cases) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
      // The stroke grows with the scale handed to recognize and finish, so the same outcome is
      // expected at 1 and 2.
      const Annotation stroke = penStroke(scaled(c.stroke, scale));
      const std::optional<Shape> shape = recognize(stroke.points, c.relaxed, scale);
      // Copying keeps the random id, so finish must preserve it for the two to be equal.
      Annotation expected = stroke;
      c.change(expected, shape, scale);
      EXPECT_EQ(finish(stroke, c.relaxed, scale), expected);
    }
  }
}

TEST(SmartInkFinish, CheckBecomesACurveThroughItsThreePoints) {
  const Annotation stroke = penStroke(traced({{0, 40}, {30, 80}, {110, 0}}));
  const std::optional<Shape> shape = recognize(stroke.points, false, 1);
  ASSERT_TRUE(shape && std::holds_alternative<Check>(*shape));
  const Points corners = std::get<Check>(*shape).points;
  const Points curve = finish(stroke, false, 1).points;
  EXPECT_EQ(curve.front(), corners[0]);
  // The middle corner must be an exact point of the curve, not merely close to it.
  EXPECT_NE(std::find(curve.begin(), curve.end(), corners[1]), curve.end());
  EXPECT_EQ(curve.back(), corners[2]);
  // Points lie about 2 apart at scale 1. For corners as traced, the length is 50 + 113.1 = 163.1,
  // so more than 81 points are expected.
  EXPECT_GT(curve.size(), std::size_t(length(corners) / 2));
}
