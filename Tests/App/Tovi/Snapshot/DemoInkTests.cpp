#include "Tovi/Snapshot/DemoInk.h"

#include "Support/ReferencePicture.h"
#include "Tovi/Snapshot/DemoContent.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Model/RGBA.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tovi {
namespace {

TEST(DemoInkStrokes, AreSixPenMarksOfSecondsTimes120PointsAndOne) {
  const std::vector<Annotation> marks = DemoInk::strokes(1);
  ASSERT_EQ(marks.size(), 6u);
  const struct {
    std::size_t points;
    RGBA colour;
  } expected[] = {{145, RGBA::Red()},  {121, RGBA::Red()},    {181, RGBA::Blue()},
                  {61, RGBA::Green()}, {181, RGBA::Purple()}, {109, RGBA::Purple()}};
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Annotation& mark = marks[i];
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(mark.kind, Annotation::Kind::pen);
    EXPECT_EQ(mark.points.size(), expected[i].points);
    EXPECT_EQ(mark.color, expected[i].colour);
    EXPECT_EQ(mark.start, mark.points.front());
    EXPECT_EQ(mark.end, mark.points.back());
    EXPECT_EQ(mark.lineWidth, 3.5);
    EXPECT_EQ(mark.fontSize, 36);
    EXPECT_FALSE(mark.filled);
    EXPECT_TRUE(mark.text.isEmpty());
    EXPECT_EQ(mark.number, 0);
    EXPECT_EQ(mark.sensitiveLabel, std::nullopt);
    EXPECT_EQ(mark.textStyle, std::nullopt);
    EXPECT_EQ(mark.smart, std::nullopt);
  }
  EXPECT_NE(marks[0].id, marks[1].id);
}

TEST(DemoInkStrokes, StartOnTheGoldenPointsOfTheirSeed) {
  // Stroke 1 (seed 3, along its ellipse), worked out once from the generator, speed,
  // wobble and jitter formulas in double precision.
  const Point golden[] = {{269.85221310061314, 229.3168434273802},
                          {276.1440381716799, 230.61861468272596},
                          {282.28987016518187, 230.63838021704223}};
  const std::vector<Point> first = DemoInk::strokes(1)[0].points;
  for (std::size_t i = 0; i < std::size(golden); ++i) {
    EXPECT_NEAR(first[i].x, golden[i].x, 1e-9) << i;
    EXPECT_NEAR(first[i].y, golden[i].y, 1e-9) << i;
  }
}

TEST(DemoInkStrokes, AreTheSameOnEveryCallAndDoubleEverythingAtScaleTwo) {
  const std::vector<Annotation> one = DemoInk::strokes(1);
  const std::vector<Annotation> again = DemoInk::strokes(1);
  const std::vector<Annotation> two = DemoInk::strokes(2);
  for (std::size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(again[i].points, one[i].points);
    ASSERT_EQ(two[i].points.size(), one[i].points.size());
    for (std::size_t p = 0; p < one[i].points.size(); ++p)
      EXPECT_EQ(two[i].points[p], one[i].points[p] * 2) << p;
    EXPECT_EQ(two[i].start, one[i].start * 2);
    EXPECT_EQ(two[i].end, one[i].end * 2);
    EXPECT_EQ(two[i].lineWidth, 7);
    EXPECT_EQ(two[i].fontSize, 36);
  }
}

TEST(DemoInkStroke, HasAtLeastEightSamplesAndEndsNearThePathsEnds) {
  const DemoInk::Path line = DemoInk::polyline({{0, 0}, {100, 0}});
  EXPECT_EQ(DemoInk::stroke(line, 0.05, 1, 1).size(), 9u);
  EXPECT_EQ(DemoInk::stroke(line, 0, 1, 1).size(), 9u);
  EXPECT_EQ(DemoInk::stroke(line, std::nan(""), 1, 1).size(), 9u);
  EXPECT_EQ(DemoInk::stroke(line, 0.1, 1, 1).size(), 13u);
  // Only wobble (3.6 at most on each axis) and jitter (8.2 at most) lie between the ends
  // of a stroke and those of its path, however long the path.
  const std::vector<Point> stroke = DemoInk::stroke(DemoInk::polyline({{0, 0}, {1000, 0}}), 1, 7, 1);
  EXPECT_LT(stroke.front().distance({0, 0}), 17);
  EXPECT_LT(stroke.back().distance({1000, 0}), 17);
  // Other seeds, other hands.
  EXPECT_NE(DemoInk::stroke(DemoInk::polyline({{0, 0}, {1000, 0}}), 1, 8, 1), stroke);
}

TEST(DemoInkPolyline, RunsAtEvenSpeedAndPassesOverRepeatedPoints) {
  const DemoInk::Path path = DemoInk::polyline({{10, 10}, {10, 10}, {40, 50}, {40, 50}, {40, 60}, {40, 60}});
  // Lengths 0, 50, 0, 10, 0: 60 in all.
  const struct {
    double t;
    Point expected;
  } cases[] = {{0, {10, 10}}, {0.5, {28, 34}}, {50.0 / 60, {40, 50}}, {55.0 / 60, {40, 55}}, {1, {40, 60}}};
  for (const auto& c : cases) {
    const Point p = path(c.t);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.t;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.t;
  }
  for (const Point p : {DemoInk::polyline({{5, 6}, {5, 6}})(0.5), DemoInk::polyline({{5, 6}})(0.7)}) {
    EXPECT_EQ(p, (Point{5, 6}));
  }
  EXPECT_EQ(DemoInk::polyline({})(0.5), Point{});
  // A stroke along a path that never moves is still made of numbers.
  for (const Point p : DemoInk::stroke(DemoInk::polyline({{3, 3}, {3, 3}}), 0.2, 4, 1)) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_LT(p.distance({3, 3}), 17);
  }
}

TEST(DemoInkStrokes, LookHandDrawnOnTheMailPicture) {
  // The mail window of a 1600 x 1000 desktop, as the snapshot run on the test X server
  // pictures it: a loop, a line with an arrowhead, a box, a check mark, three arches and a
  // wavy underline.
  const DemoContent::Desktop desktop = DemoContent::desktop({1600, 1000}, 1);
  const std::optional<QImage> mail = ImageOps::crop(desktop.image, desktop.mailWindow);
  ASSERT_TRUE(mail);
  AnnotationRenderer renderer(*mail, 1);
  EditorDocument document;
  document.annotations = DemoInk::strokes(1);
  const std::optional<QImage> picture = renderer.flattened(document);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(test::matchesReferencePicture(*picture, QStringLiteral("demo-ink-on-mail"), {24, 0.002}));
}

}  // namespace
}  // namespace tovi
