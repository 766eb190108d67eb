#include "Platform/ScreenMap.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// A scale-2 primary with a scale-1 display to its right, as Qt lays them out on X11: each
// display keeps its top-left corner in both spaces, so the points leave a gap (1440 to
// 2880) where the pixels have none.
ScreenMap mixedScales() {
  return ScreenMap({{1, QStringLiteral("A"), {0, 0, 1440, 900}, {0, 0, 2880, 1800}, 2},
                    {2, QStringLiteral("B"), {2880, 0, 1920, 1080}, {2880, 0, 1920, 1080}, 1}});
}

TEST(ScreenMap, ConvertsPointsInGapsByTheNearestDisplay) {
  const ScreenMap map = mixedScales();
  const struct {
    Point points;
    Point pixels;
  } cases[] = {
      {{720, 450}, {1440, 900}},     // inside A
      {{2000, 100}, {4000, 200}},    // in the gap, nearer A: A's mapping carries on
      {{2800, 100}, {2800, 100}},    // in the gap, nearer B
      {{3000, 1200}, {3000, 1200}},  // below B
      {{-10, -10}, {-20, -20}},      // above and left of A
  };
  for (const auto& c : cases) EXPECT_EQ(map.toPixels(c.points), c.pixels) << c.points.x << "," << c.points.y;

  EXPECT_EQ(map.displayAt({2000, 100}), nullptr);
  EXPECT_EQ(map.displayAtPixel({2000, 100})->id, 1u);
  EXPECT_EQ(map.toPoints(Point{2879, 1799}), (Point{1439.5, 899.5}));
  EXPECT_EQ(map.toPoints(Point{2880, 0}), (Point{2880, 0}));
  EXPECT_EQ(map.display(2)->name, "B");
  EXPECT_EQ(map.display(3), nullptr);
}

TEST(ScreenMap, ConvertsRectanglesByTheDisplayTheyMostlyCover) {
  const ScreenMap map = mixedScales();
  EXPECT_EQ(map.toPixels(Rect(100, 100, 50, 20)), Rect(200, 200, 100, 40));
  // Entirely in the gap: by the display nearest to its centre.
  EXPECT_EQ(map.toPixels(Rect(2700, 0, 100, 100)), Rect(2700, 0, 100, 100));
  // Pixels mostly on B although the rectangle starts on A.
  EXPECT_EQ(map.toPoints(Rect(2800, 0, 400, 100)), Rect(2800, 0, 400, 100));
  // Unstandardized rectangles convert as their standard form.
  EXPECT_EQ(map.toPixels(Rect(150, 120, -50, -20)), Rect(200, 200, 100, 40));
  EXPECT_TRUE(map.toPixels(Rect::null()).isNull());
  EXPECT_TRUE(map.toPoints(Rect::null()).isNull());
}

TEST(ScreenMap, WithoutDisplaysLeavesEverythingAsItIs) {
  const ScreenMap map({});
  EXPECT_EQ(map.toPixels(Point{10, 20}), (Point{10, 20}));
  EXPECT_EQ(map.toPoints(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(map.primaryHeight(), 0);
  EXPECT_EQ(map.displayAt({0, 0}), nullptr);
}

}  // namespace
}  // namespace tovi
