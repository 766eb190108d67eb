#include "Strokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using tovi::Point;
namespace SmartInk = tovi::SmartInk;

namespace {

using Points = std::vector<Point>;

void expectNear(const Points& actual, const Points& expected, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
  }
}

}  // namespace

TEST(SmartInkPolyline, DegenerateInputComesBackUnchanged) {
  const Points none, one{{3, 4}}, two{{0, 0}, {10, 0}}, wavy{{0, 0}, {5, 4}, {10, 0}, {15, 4}};
  EXPECT_EQ(SmartInk::length(none), 0);
  EXPECT_EQ(SmartInk::length(one), 0);
  for (const double spacing : {0.0, -2.0, std::nan("")}) EXPECT_EQ(SmartInk::resample(wavy, spacing), wavy);
  EXPECT_EQ(SmartInk::resample(one, 2), one);
  EXPECT_EQ(SmartInk::smooth(wavy, 0), wavy);
  EXPECT_EQ(SmartInk::smooth(two, 3), two);
  EXPECT_EQ(SmartInk::simplify(two, 0.1), two);
  EXPECT_EQ(SmartInk::catmullRom(two, 1), two);
  EXPECT_EQ(SmartInk::catmullRom(none, 1), none);
  // A step that is not positive would ask for endless points.
  EXPECT_EQ(SmartInk::catmullRom(wavy, 0), wavy);
  EXPECT_EQ(SmartInk::refit(two, 1), two);
}

TEST(SmartInkPolyline, LengthSumsTheSegments) {
  EXPECT_DOUBLE_EQ(SmartInk::length({{0, 0}, {3, 4}, {3, 4}, {3, 10}}), 11);
}

TEST(SmartInkPolyline, ResampleWalksThePolylineAtEvenSpacing) {
  struct Case {
    const char* name;
    Points points;
    double spacing;
    Points expected;
  };
  const Case cases[] = {
      // The last point is added when the walk stops short of it by more than a quarter step.
      {"end added", {{0, 0}, {10, 0}}, 3, {{0, 0}, {3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      {"end close enough", {{0, 0}, {9.6, 0}}, 3, {{0, 0}, {3, 0}, {6, 0}, {9, 0}}},
      // Spacing is measured along the line, round corners and across repeated points.
      {"around a corner", {{0, 0}, {5, 0}, {5, 5}}, 2, {{0, 0}, {2, 0}, {4, 0}, {5, 1}, {5, 3}, {5, 5}}},
      {"repeated points",
       {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {8, 0}},
       2,
       {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {"short segments", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 2.5, {{0, 0}, {2.5, 0}, {5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectNear(SmartInk::resample(c.points, c.spacing), c.expected);
  }
}

TEST(SmartInkPolyline, SmoothAveragesInnerPointsAndKeepsTheEnds) {
  // One spike, radius 1: weights e^-2, 1, e^-2, read from the input only.
  const Points spike = SmartInk::smooth({{0, 0}, {1, 0}, {2, 9}, {3, 0}, {4, 0}}, 1);
  expectNear(spike, {{0, 0},
                     {1, 9 * 0.10650697891920076},
                     {2, 9 * 0.7869860421615985},
                     {3, 9 * 0.10650697891920076},
                     {4, 0}});

  // Near the ends the window shrinks on both sides, so evenly spaced points on a curve
  // of constant slope stay where they are instead of being pulled inwards.
  Points ramp;
  for (int i = 0; i < 12; ++i) ramp.push_back({i * 3.0, i * 1.5});
  expectNear(SmartInk::smooth(ramp, 6), ramp);

  // A wavy stroke flattens but starts and ends where it did.
  const Points wave = tovi::Strokes::wobbled(tovi::Strokes::traced({{0, 0}, {60, 20}}), 3);
  const Points smoothed = SmartInk::smooth(wave, 6);
  EXPECT_EQ(smoothed.front(), wave.front());
  EXPECT_EQ(smoothed.back(), wave.back());
  EXPECT_LT(SmartInk::length(smoothed), 0.7 * SmartInk::length(wave));
}

TEST(SmartInkPolyline, SimplifyKeepsTheVerticesFartherThanEpsilon) {
  const Points zigzag{{0, 0}, {5, 0.4}, {10, 0}, {15, 6}, {20, 0}, {25, -0.3}, {30, 0}};
  EXPECT_EQ(SmartInk::simplify(zigzag, 1), (Points{{0, 0}, {10, 0}, {15, 6}, {20, 0}, {30, 0}}));
  EXPECT_EQ(SmartInk::simplify(zigzag, 0.35), (Points{{0, 0}, {5, 0.4}, {10, 0}, {15, 6}, {20, 0}, {30, 0}}));
  EXPECT_EQ(SmartInk::simplify(zigzag, 6), (Points{{0, 0}, {30, 0}}));

  // A closed loop: its ends coincide, so distances are measured to that point.
  const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(SmartInk::simplify(square, 1), square);
}

TEST(SmartInkPolyline, CatmullRomRepeatsTheEndsAsNeighbours) {
  expectNear(SmartInk::catmullRom({{0, 0}, {10, 0}, {20, 0}}, 5),
             {{0, 0}, {4.375, 0}, {10, 0}, {15.625, 0}, {20, 0}});
}

TEST(SmartInkPolyline, CatmullRomPassesThroughEveryPoint) {
  const Points points{{0, 0}, {13, 7}, {13.5, 7.2}, {30, -4}, {31, 20}, {2, 18}};
  const double step = 2.5;
  const Points curve = SmartInk::catmullRom(points, step);

  std::size_t expectedCount = 1, found = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    expectedCount += std::size_t(std::max(std::ceil(points[i].distance(points[i - 1]) / step), 1.0));
  EXPECT_EQ(curve.size(), expectedCount);
  for (const Point& p : curve)
    if (found < points.size() && p == points[found]) ++found;
  EXPECT_EQ(found, points.size());
  EXPECT_EQ(curve.back(), points.back());
  for (std::size_t i = 1; i < curve.size(); ++i) EXPECT_LT(curve[i].distance(curve[i - 1]), 2 * step);
}

TEST(SmartInkPolyline, AngleAtAVertex) {
  struct Case {
    Point at, from, to;
    double expected;
  };
  const Case cases[] = {
      {{0, 0}, {5, 0}, {0, 7}, std::numbers::pi / 2},
      {{0, 0}, {5, 0}, {-2, 0}, std::numbers::pi},
      {{1, 1}, {4, 4}, {9, 9}, 0},
      {{1, 1}, {1, 1}, {9, 9}, 0},  // no direction to measure from
      {{1, 1}, {4, 4}, {1, 1}, 0},
      {{0, 0}, {1e8, 1}, {1e8, 1}, 0},  // rounding must not push the cosine past 1
  };
  for (const Case& c : cases) EXPECT_NEAR(SmartInk::angle(c.at, c.from, c.to), c.expected, 1e-7);
}

TEST(SmartInkPolyline, RefitSmoothsAStrokeBetweenItsEnds) {
  const Points stroke = tovi::Strokes::wobbled(tovi::Strokes::traced({{10, 10}, {80, 40}, {140, 10}}), 2);
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const Points refitted = SmartInk::refit(stroke, scale);
    EXPECT_EQ(refitted.front(), stroke.front());
    // Resampling stops within a quarter of its spacing of the last point.
    EXPECT_LE(refitted.back().distance(stroke.back()), 0.25 * 1.5 * scale);
    EXPECT_LT(SmartInk::length(refitted), SmartInk::length(stroke));
  }
  // Too short to refit: the evenly spaced points are the result.
  EXPECT_EQ(SmartInk::refit({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1), (Points{{0, 0}, {1.5, 0}, {3, 0}}));
}
