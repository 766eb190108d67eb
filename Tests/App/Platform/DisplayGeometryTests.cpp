#include "Platform/DisplayGeometry.h"
#include "Platform/ScreenMap.h"

#include "Support/ChildRun.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tovi {
namespace {

// Two displays side by side, each with its top-left corner at the same place in points and
// pixels: "Left" (primary) 1440 x 900 points at scale 1, "Right" 1280 x 800 points at
// scale 2 (2560 x 1600 pixels) from x = 1440.
bool onTwoDisplays() {
  if (test::inChild()) return true;
  test::runInChild({QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("two-displays"))}, {});
  return false;
}

TEST(DisplayGeometryTwoDisplays, ListsThePrimaryFirstWithStableIdsAndScales) {
  if (!onTwoDisplays()) return;
  const std::vector<Display> displays = DisplayGeometry::displays();
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].name, "Left");
  EXPECT_EQ(displays[0].frame, Rect(0, 0, 1440, 900));
  EXPECT_EQ(displays[0].pixelFrame, Rect(0, 0, 1440, 900));
  EXPECT_EQ(displays[0].scale, 1);
  EXPECT_EQ(displays[1].name, "Right");
  EXPECT_EQ(displays[1].frame, Rect(1440, 0, 1280, 800));
  EXPECT_EQ(displays[1].pixelFrame, Rect(1440, 0, 2560, 1600));
  EXPECT_EQ(displays[1].scale, 2);

  // FNV-1a of the names: the same on every start.
  EXPECT_EQ(displays[0].id, 0x92773890u);
  EXPECT_EQ(displays[1].id, 0x1e9e9f85u);
  for (const Display& d : displays) {
    QScreen* screen = DisplayGeometry::screen(d.id);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->name(), d.name);
    EXPECT_EQ(DisplayGeometry::displayID(screen), d.id);
  }
  EXPECT_EQ(DisplayGeometry::screen(12345), nullptr);
  EXPECT_EQ(DisplayGeometry::displayID(nullptr), 0u);
}

TEST(DisplayGeometryTwoDisplays, FindsTheScreenOnEachSideOfTheSeam) {
  if (!onTwoDisplays()) return;
  const struct {
    Point point;
    const char* screen;  // null: no screen holds it
  } cases[] = {
      {{0, 0}, "Left"},       {{1439.5, 899}, "Left"}, {{1440, 0}, "Right"}, {{2719.9, 799.9}, "Right"},
      {{1500, 800}, nullptr}, {{2720, 10}, nullptr},   {{-1, 10}, nullptr},  {{1000, 900}, nullptr},
  };
  for (const auto& c : cases) {
    QScreen* screen = DisplayGeometry::screenAt(c.point);
    EXPECT_EQ(screen ? screen->name() : QString(), QString::fromLatin1(c.screen))
        << c.point.x << "," << c.point.y;
  }
}

TEST(DisplayGeometryTwoDisplays, ScreenUnderMouseFollowsThePointerAndFallsBackToThePrimary) {
  if (!onTwoDisplays()) return;
  const struct {
    QPoint pointer;
    const char* screen;
  } cases[] = {{{1439, 450}, "Left"}, {{1440, 450}, "Right"}, {{2000, 850}, "Left"}, {{5000, 10}, "Left"}};
  for (const auto& c : cases) {
    QCursor::setPos(c.pointer);
    ASSERT_EQ(QCursor::pos(), c.pointer);
    ASSERT_NE(DisplayGeometry::screenUnderMouse(), nullptr);
    EXPECT_EQ(DisplayGeometry::screenUnderMouse()->name(), c.screen) << c.pointer.x() << "," << c.pointer.y();
  }
}

TEST(DisplayGeometryTwoDisplays, ConvertsPointsAndPixelsPerDisplay) {
  if (!onTwoDisplays()) return;
  const ScreenMap map = ScreenMap::current();
  EXPECT_EQ(map.primaryHeight(), 900);
  const struct {
    Point points;
    Point pixels;
  } cases[] = {
      {{0, 0}, {0, 0}},          {{1439, 899}, {1439, 899}},      {{1440, 0}, {1440, 0}},
      {{1540, 50}, {1640, 100}}, {{2719.5, 799.5}, {3999, 1599}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map.toPixels(c.points), c.pixels) << c.points.x << "," << c.points.y;
    EXPECT_EQ(map.toPoints(c.pixels), c.points) << c.pixels.x << "," << c.pixels.y;
  }
  // A window frame straddling the seam converts by the display it mostly lies on.
  EXPECT_EQ(map.toPixels(Rect(1400, 100, 400, 300)), Rect(1360, 200, 800, 600));
  EXPECT_EQ(map.toPoints(Rect(1360, 200, 800, 600)), Rect(1400, 100, 400, 300));
  EXPECT_EQ(map.toPixels(Rect(1200, 100, 400, 300)), Rect(1200, 100, 400, 300));
}

// Rectangles between the top-left space and the bottom-left one whose origin is the primary
// display's bottom-left corner; the same formula works both ways.
TEST(DisplayGeometry, FlipsRectanglesBetweenTopLeftAndBottomLeftSpaces) {
  const struct {
    Rect topLeft;
    double primaryHeight;
    Rect bottomLeft;
  } cases[] = {
      {{100, 50, 200, 100}, 900, {100, 750, 200, 100}},    {{0, 0, 1440, 900}, 900, {0, 0, 1440, 900}},
      {{1440, 0, 1280, 800}, 900, {1440, 100, 1280, 800}},  // a shorter display beside the primary
      {{-300, 950, 50, 40}, 900, {-300, -90, 50, 40}},      // below the primary
      {{100, 50, 200, 100}, 0, {100, -150, 200, 100}},      // no displays: height 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayGeometry::appKitRect(c.topLeft, c.primaryHeight), c.bottomLeft);
    EXPECT_EQ(DisplayGeometry::cgFrame(c.bottomLeft, c.primaryHeight), c.topLeft);
  }
}

TEST(DisplayGeometry, OneOffscreenDisplayIsItsOwnPixelSpace) {
  const std::vector<Display> displays = DisplayGeometry::displays();
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].frame, Rect::fromQRectF(QRectF(QGuiApplication::primaryScreen()->geometry())));
  EXPECT_EQ(displays[0].pixelFrame, displays[0].frame);
  EXPECT_EQ(DisplayGeometry::screenUnderMouse(), QGuiApplication::primaryScreen());
}

}  // namespace
}  // namespace tovi
