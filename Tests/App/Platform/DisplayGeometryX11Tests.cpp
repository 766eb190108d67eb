// Displays and the screen map against what the X server itself reports, at scale 1 and,
// in a child process, with Qt scaling the screen by 2.
#include "Platform/DisplayGeometry.h"
#include "Platform/ScreenMap.h"

#include "Support/ChildRun.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tovi {
namespace {

xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The setup data belongs to the connection, so the screen pointer is good as long as the
// connection is and is never freed here.
xcb_screen_t* rootScreen() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data; }

// With no source window the move is unconditional, and with the root as destination the
// coordinates are absolute. They bypass Qt and its scaling. The protocol carries 16-bit integers,
// so a fraction would be lost.
void warpPointer(Point pixels) {
  xcb_warp_pointer(connection(), XCB_NONE, rootScreen()->root, 0, 0, 0, 0, std::int16_t(pixels.x),
                   std::int16_t(pixels.y));
  // Requests wait in xcb's buffer until flushed.
  xcb_flush(connection());
}

Point pointerPixels() {
  auto* reply =
      xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), rootScreen()->root), nullptr);
  const Point p{double(reply->root_x), double(reply->root_y)};
  // xcb hands the reply over to its caller, who frees it with free().
  std::free(reply);
  return p;
}

void checkAgainstTheServer(double scale) {
  const std::vector<Display> displays = DisplayGeometry::displays();
  ASSERT_EQ(displays.size(), 1u);
  const xcb_screen_t* s = rootScreen();
  EXPECT_EQ(displays[0].scale, scale);
  EXPECT_EQ(displays[0].pixelFrame, Rect(0, 0, s->width_in_pixels, s->height_in_pixels));
  EXPECT_EQ(displays[0].frame, Rect(0, 0, s->width_in_pixels / scale, s->height_in_pixels / scale));

  const ScreenMap map = ScreenMap::current();
  // Even coordinates stay whole when halved: at scale 2, pixel (1598, 998) is point (799, 499),
  // which the integer QCursor::pos() can hold, so the way back to pixels is exact.
  for (const Point pixels : {Point{1000, 600}, Point{0, 0}, Point{1598, 998}}) {
    warpPointer(pixels);
    // This round trip also shows that the server has moved the pointer before Qt is asked about
    // it.
    ASSERT_EQ(pointerPixels(), pixels);
    EXPECT_EQ(Point::fromQPointF(QCursor::pos()), map.toPoints(pixels));
    EXPECT_EQ(map.toPixels(Point::fromQPointF(QCursor::pos())), pixels);
    EXPECT_EQ(DisplayGeometry::screenUnderMouse(), QGuiApplication::primaryScreen());
  }
}

TEST(DisplayGeometryOnX11, PixelFramesAreTheServersRootPixels) { checkAgainstTheServer(1); }

TEST(DisplayGeometryOnX11, PixelFramesAreTheServersRootPixelsAtScaleTwo) {
  // Qt reads the factor as the application starts, so a running process can't change it. The
  // parent only starts the child, which gets past this line to the checks.
  if (!test::inChild()) return test::runInChild({}, {QStringLiteral("QT_SCREEN_SCALE_FACTORS=2")});
  checkAgainstTheServer(2);
}

}  // namespace
}  // namespace tovi
