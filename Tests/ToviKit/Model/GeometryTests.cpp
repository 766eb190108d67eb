/*
 * Pins down the arithmetic of points, sizes and rectangles, mostly through tables of inputs and
 * expected values. The edge cases matter most: coinciding points, sides of zero or less, and
 * rectangles that only touch. Results of trigonometry are compared with a tolerance, plain
 * rectangle arithmetic exactly.
 */
#include "ToviKit/Model/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

using tovi::Point;
using tovi::Rect;
using tovi::Size;

namespace {

void expectPointNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}  // namespace

// The point turns around the anchor to the nearest multiple of 45 degrees and keeps its distance:
// (10, 1) lies at about 5.7 degrees, so it drops onto the axis at hypot(10, 1). A point on its
// anchor has no direction and stays put.
TEST(Point, SnapsToNearest45DegreesKeepingTheDistance) {
  const struct {
    Point p, anchor, expected;
  } cases[] = {
      {{10, 1}, {0, 0}, {std::hypot(10, 1), 0}},
      {{0, 0}, {0, 0}, {0, 0}},
      {{5, 5}, {5, 5}, {5, 5}},
      // 30 degrees: nearer 45 than 0.
      {{std::cos(M_PI / 6) * 4 + 1, std::sin(M_PI / 6) * 4 + 1}, {1, 1}, {1 + 4 * M_SQRT1_2, 1 + 4 * M_SQRT1_2}},
      {{-3, 0.2}, {0, 0}, {-std::hypot(3, 0.2), 0}},
      {{0.1, -7}, {0, 0}, {0, -std::hypot(0.1, 7)}},
  };
  for (const auto& c : cases) expectPointNear(c.p.snapped45(c.anchor), c.expected);
}

TEST(Point, ExactTieAt22AndAHalfDegreesRoundsAwayFromZero) {
  // atan2 gives exactly pi/8 here only up to rounding; build the tie from the angle.
  const double a = M_PI / 8;
  const Point p{10 * std::cos(a), 10 * std::sin(a)};
  // The angle divided by 45 degrees is one half, which rounds up to one step, so both coordinates
  // come out at about 7.07.
  const Point snapped = p.snapped45({0, 0});
  // Away from zero is 45 degrees, not 0.
  EXPECT_NEAR(snapped.x, snapped.y, 1e-6);
  EXPECT_NEAR(std::hypot(snapped.x, snapped.y), 10, 1e-9);
}

TEST(Point, DistanceToSegment) {
  const struct {
    Point p, a, b;
    double expected;
  } cases[] = {
      {{3, 4}, {0, 0}, {0, 0}, 5},       // degenerate segment: plain distance to a
      {{5, 3}, {0, 0}, {10, 0}, 3},      // perpendicular foot inside
      {{13, 4}, {0, 0}, {10, 0}, 5},     // beyond b measures to b
      {{-3, -4}, {0, 0}, {10, 0}, 5},    // before a measures to a
      {{5, 0}, {0, 0}, {10, 0}, 0},      // on the segment
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.p.distanceToSegment(c.a, c.b), c.expected);
}

// The smaller of the two side ratios wins: 10 x 10 in 40 x 20 allows 4 and 2, so it doubles to 20
// x 20. A side of zero or less gives a zero size.
TEST(Size, FittingKeepsAspectAndScalesBothWays) {
  const struct {
    Size size, bounds, expected;
  } cases[] = {
      {{0, 10}, {50, 50}, {0, 0}},
      {{10, -1}, {50, 50}, {0, 0}},
      {{100, 50}, {50, 50}, {50, 25}},
      {{10, 10}, {40, 20}, {20, 20}},
      {{1, 2}, {100, 100}, {50, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.size.fitting(c.bounds), c.expected);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so neighbours
// that share an edge never both hold a point.
TEST(Rect, ContainmentIsHalfOpen) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.999, 9.999}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, 10}));
  EXPECT_FALSE(r.contains(Point{-0.001, 5}));
  // A rectangle given with negative sizes is the same area.
  EXPECT_TRUE(Rect(10, 10, -10, -10).contains(Point{0, 0}));
  EXPECT_FALSE(Rect(10, 10, -10, -10).contains(Point{10, 10}));
  // Empty and null rectangles contain nothing.
  EXPECT_FALSE(Rect(5, 5, 0, 3).contains(Point{5, 5}));
  EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(Rect, NullIsDistinctFromEmpty) {
  const Rect apart = Rect(0, 0, 10, 10).intersected(Rect(20, 20, 5, 5));
  EXPECT_TRUE(apart.isNull());
  EXPECT_TRUE(apart.isEmpty());
  // Sharing an edge leaves a rectangle of zero width with a real position: empty, yet not null.
  // intersects() still answers false for it.
  const Rect touching = Rect(0, 0, 10, 10).intersected(Rect(10, 0, 5, 5));
  EXPECT_FALSE(touching.isNull());
  EXPECT_TRUE(touching.isEmpty());
  EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 5, 5)));
  EXPECT_EQ(Rect(0, 0, 10, 10).intersected(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
  // Null is the neutral element of a union, so a running union can start from it.
  EXPECT_EQ(Rect::null().united(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  // Taking 3 off both sides of a width of 4 would leave -2, which gives null.
  EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull());
  EXPECT_EQ(Rect(0, 0, 4, 4).insetBy(-2, 1), Rect(-2, 1, 8, 2));
}

TEST(Rect, Helpers) {
  EXPECT_EQ(Rect::fromCorners({10, 2}, {4, 8}), Rect(4, 2, 6, 6));
  EXPECT_EQ(Rect(0.5, 0.5, 1, 1).pixelAligned(), Rect(0, 0, 2, 2));
  // Edges move outwards to whole pixels: -0.5 to 1.5 becomes -1 to 2, and 1.25 to 1.75 becomes 1
  // to 2.
  EXPECT_EQ(Rect(-0.5, 1.25, 2, 0.5).pixelAligned(), Rect(-1, 1, 3, 1));
  EXPECT_EQ(Rect(1, 2, 3, 4).scaled(2), Rect(2, 4, 6, 8));
  // A negative factor swaps the corners, so the origin comes from the old far corner (4, 6) and
  // the size stays positive.
  EXPECT_EQ(Rect(1, 2, 3, 4).scaled(-1), Rect(-4, -6, 3, 4));
  // The new y is 100 - 20 - 40 = 40, measured from the opposite edge.
  EXPECT_EQ(Rect(10, 20, 30, 40).flipped(100), Rect(10, 40, 30, 40));
  EXPECT_EQ(Rect(0, 0, 10, 20).center(), (Point{5, 10}));
  EXPECT_EQ(Rect(1, 2, 3, 4).toQRectF(), QRectF(1, 2, 3, 4));
}
