// Grabs on the shared Xvfb (1600 x 1000, openbox): exact pixels, clipping at the screen's
// edge, our floating panels left out, and covered windows captured whole.
#include "Platform/DisplayGeometry.h"
#include "Platform/FloatingPanels.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"

#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tovi {
namespace {

constexpr QRgb orange = 0xffff8000;  // every channel different, so a swap shows
constexpr QRgb navy = 0xff123456;
constexpr QRgb green = 0xff00ff00;
constexpr QRgb blue = 0xff0000ff;

Display screen() { return DisplayGeometry::displays().front(); }

QImage grab(const Rect& points) {
  const auto result = QCoro::waitFor(ScreenGrabber::shared().capture(screen(), points, {}));
  EXPECT_TRUE(result.ok()) << result.error().errorDescription().toStdString();
  return result.ok() ? result.value() : QImage();
}

// What the screen shows, our panels included.
QRgb rootPixel(Point p) {
  const auto result = X11Grabber::application().grab({p.x, p.y, 1, 1});
  return result.ok() ? result->pixel(0, 0) : 0;
}

// Everything in `area` (image pixels) is `colour`.
bool uniform(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != colour) return false;
  return true;
}

// A panel of ours that floats above everything like a toast, filled with one colour.
std::unique_ptr<QWidget> panel(const QRect& frame, QColor colour) {
  auto widget = std::make_unique<QWidget>();
  widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
  widget->setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette palette;
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  widget->setGeometry(frame);
  return widget;
}

TEST(ScreenGrabberOnX11, GrabsExactPixels) {
  test::RawClient client;
  const xcb_window_t left = client.show({100, 100, 200, 150}, 0xff8000, "Left", true);
  const xcb_window_t right = client.show({300, 100, 120, 150}, 0x123456, "Right", true);
  ASSERT_TRUE(test::waitUntil([] {
    return rootPixel({299, 249}) == orange && rootPixel({300, 100}) == navy;
  }));

  const QImage image = grab({90, 90, 340, 170});
  ASSERT_EQ(image.size(), QSize(340, 170));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_TRUE(uniform(image, {10, 10, 200, 150}, orange));
  EXPECT_TRUE(uniform(image, {210, 10, 120, 150}, navy));
  for (const QPoint outside : {QPoint(9, 10), QPoint(10, 9), QPoint(10, 160), QPoint(330, 10)})
    EXPECT_FALSE(image.pixel(outside) == orange || image.pixel(outside) == navy)
        << outside.x() << "," << outside.y();
  // Opaque however it is converted: the server's fourth byte is 0.
  EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(20, 20), orange);
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGBA8888).pixelColor(20, 20).alpha(), 255);

  // Shared memory and plain GetImage give the same pixels.
  X11Grabber& x11 = X11Grabber::application();
  const auto shared = x11.grab({90, 90, 340, 170}, X11Grabber::Method::sharedMemory);
  const auto plain = x11.grab({90, 90, 340, 170}, X11Grabber::Method::getImage);
  ASSERT_TRUE(shared.ok() && plain.ok());
  EXPECT_EQ(shared.value(), image);
  EXPECT_EQ(plain.value(), image);

  // The whole display at its full size.
  const auto whole = QCoro::waitFor(ScreenGrabber::shared().capture(screen(), std::nullopt, {}));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->size(), QSize(1600, 1000));
  EXPECT_EQ(whole->pixel(299, 249), orange);
  client.destroy(left);
  client.destroy(right);
}

TEST(ScreenGrabberOnX11, ClipsAreasToTheScreen) {
  test::RawClient client;
  client.show({1500, 900, 200, 200}, 0x00ff00, "Corner", true);  // half of it off the screen
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({1599, 999}) == green; }));

  const QImage corner = grab({1450, 850, 300, 300});
  ASSERT_EQ(corner.size(), QSize(150, 150));
  EXPECT_TRUE(uniform(corner, {50, 50, 100, 100}, green));
  EXPECT_NE(corner.pixel(49, 49), green);

  EXPECT_EQ(grab({-50, -40, 100, 100}).size(), QSize(50, 60));

  for (const Rect outside : {Rect(1600, 0, 10, 10), Rect(-20, -20, 10, 10), Rect(100, 1000, 0, 0)}) {
    const auto result = QCoro::waitFor(ScreenGrabber::shared().capture(screen(), outside, {}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().errorDescription(), "The area is outside the screen.");
  }
}

TEST(ScreenGrabberOnX11, DrawsThePointerOnlyWhenAsked) {
  test::RawClient client;
  const xcb_window_t plain = client.show({1000, 600, 200, 200}, 0xff8000, "Plain", true);
  xcb_warp_pointer(client.connection(), XCB_NONE, client.root(), 0, 0, 0, 0, 1100, 700);
  xcb_flush(client.connection());
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({1010, 610}) == orange; }));

  const Rect area(1050, 650, 100, 100);
  EXPECT_TRUE(uniform(grab(area), {0, 0, 100, 100}, orange));
  const auto withPointer =
      QCoro::waitFor(ScreenGrabber::shared().capture(screen(), area, {false, false, true}));
  ASSERT_TRUE(withPointer.ok());
  EXPECT_EQ(withPointer->size(), QSize(100, 100));
  EXPECT_FALSE(uniform(withPointer.value(), {35, 35, 30, 30}, orange));  // drawn around the pointer
  EXPECT_TRUE(uniform(withPointer.value(), {0, 0, 100, 20}, orange));    // and nowhere else
  client.destroy(plain);
}

bool mapped(const QWidget& widget) {
  xcb_connection_t* c = X11::applicationConnection();
  const X11::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, xcb_window_t(widget.winId())), nullptr));
  return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

TEST(ScreenGrabberOnX11, LeavesOurFloatingPanelsOut) {
  test::RawClient client;
  client.show({600, 300, 300, 200}, 0xff8000, "Below", true);
  const auto toast = panel({650, 350, 150, 80}, QColor(blue));
  toast->show();
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({700, 400}) == blue; }));

  // An unregistered window of ours is in the grab like any other.
  EXPECT_EQ(grab({600, 300, 300, 200}).pixel(100, 100), blue);

  FloatingPanels::add(toast.get());
  const QImage image = grab({600, 300, 300, 200});
  EXPECT_TRUE(uniform(image, {0, 0, 300, 200}, orange));
  EXPECT_TRUE(toast->isVisible());
  EXPECT_TRUE(test::waitUntil([] { return rootPixel({700, 400}) == blue; }));

  // Only panels over the grabbed area are hidden; a destroyed panel is forgotten.
  EXPECT_TRUE(FloatingPanels::hideOver({0, 0, 300, 300}).empty());
  {
    const FloatingPanels::Hidden hidden = FloatingPanels::hideOver({790, 420, 20, 20});
    EXPECT_FALSE(hidden.empty());
    EXPECT_FALSE(mapped(*toast));
    EXPECT_TRUE(toast->isVisible());
  }
  EXPECT_TRUE(mapped(*toast));
  auto gone = panel({0, 0, 50, 50}, QColor(blue));
  FloatingPanels::add(gone.get());
  gone->show();
  {
    const FloatingPanels::Hidden hidden = FloatingPanels::hideOver({0, 0, 300, 300});
    gone.reset();
  }
  EXPECT_EQ(grab({0, 0, 300, 300}).size(), QSize(300, 300));

  // A panel its owner hides while a grab runs stays hidden afterwards.
  {
    const FloatingPanels::Hidden hidden = FloatingPanels::hideOver({600, 300, 300, 200});
    toast->hide();
  }
  EXPECT_FALSE(mapped(*toast));
  EXPECT_FALSE(toast->isVisible());
  toast->show();
  FloatingPanels::remove(toast.get());
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({700, 400}) == blue; }));
  EXPECT_EQ(grab({600, 300, 300, 200}).pixel(100, 100), blue);
}

TEST(ScreenGrabberOnX11, CapturesACoveredWindowWhole) {
  QWidget window;
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(orange));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.resize(300, 200);
  window.show();
  const auto id = std::uint32_t(window.winId());
  ASSERT_TRUE(test::waitUntil([&] {
    const auto clients = test::managedClientWindows();
    return std::find(clients.begin(), clients.end(), id) != clients.end() &&
           rootPixel(Point::fromQPointF(QPointF(window.mapToGlobal(QPoint(150, 100))))) == orange;
  }));
  const QPoint centre = window.mapToGlobal(QPoint(150, 100));

  test::RawClient client;
  const xcb_window_t cover =
      client.show({double(centre.x() - 60), double(centre.y() - 40), 120, 80}, 0x00ff00, "Cover", true);
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel({double(centre.x()), double(centre.y())}) == green; }));

  const auto content = QCoro::waitFor(ScreenGrabber::shared().content());
  ASSERT_TRUE(content.ok());
  const auto listed = std::find_if(content->windows.begin(), content->windows.end(),
                                   [&](const ShareableWindow& w) { return w.windowID == id; });
  ASSERT_NE(listed, content->windows.end());

  const auto captured = QCoro::waitFor(ScreenGrabber::shared().capture(*listed, false));
  ASSERT_TRUE(captured.ok()) << captured.error().errorDescription().toStdString();
  EXPECT_EQ(captured->scale, 1);
  const QImage& image = captured->image;
  ASSERT_EQ(image.size(), listed->pixelFrame.size.toQSizeF().toSize());
  // The client area, the covered middle included, is the window's own colour.
  const QPoint clientArea = QPoint(centre.x() - 150, centre.y() - 100) -
                            Point{listed->pixelFrame.minX(), listed->pixelFrame.minY()}.toQPointF().toPoint();
  EXPECT_TRUE(uniform(image, QRect(clientArea, QSize(300, 200)), orange));

  // The screen is as it was: the cover still shows on it.
  EXPECT_EQ(rootPixel({double(centre.x()), double(centre.y())}), green);
  client.destroy(cover);
}

// A client-side-decorated window draws its own shadow inside its window and says how wide
// it is in _GTK_FRAME_EXTENTS (left, right, top, bottom).
TEST(ScreenGrabberOnX11, LeavesClientDrawnShadowsOutOnRequest) {
  test::RawClient client;
  const xcb_window_t window = client.show({400, 500, 240, 160}, 0x123456, "Shadowed", true);
  const std::uint32_t shadow[] = {10, 12, 6, 14};
  const xcb_atom_t extents = X11::atoms(client.connection(), {"_GTK_FRAME_EXTENTS"}).front();
  xcb_change_property(client.connection(), XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32, 4,
                      shadow);
  xcb_flush(client.connection());
  ASSERT_TRUE(test::waitUntil([] { return rootPixel({401, 501}) == navy; }));

  std::optional<ShareableWindow> listed;
  ASSERT_TRUE(test::waitUntil([&] {
    const auto content = QCoro::waitFor(ScreenGrabber::shared().content());
    for (const ShareableWindow& w : content->windows)
      if (w.windowID == window && w.pixelFrame != w.topLevelPixelFrame) listed = w;
    return listed.has_value();
  }));
  EXPECT_EQ(listed->pixelFrame, Rect(410, 506, 218, 140));
  EXPECT_EQ(listed->topLevelPixelFrame, Rect(400, 500, 240, 160));

  const auto without = QCoro::waitFor(ScreenGrabber::shared().capture(*listed, false));
  const auto with = QCoro::waitFor(ScreenGrabber::shared().capture(*listed, true));
  ASSERT_TRUE(without.ok() && with.ok());
  EXPECT_EQ(without->image.size(), QSize(218, 140));
  EXPECT_EQ(with->image.size(), QSize(240, 160));
  EXPECT_TRUE(uniform(without->image, {0, 0, 218, 140}, navy));
  client.destroy(window);
}

}  // namespace
}  // namespace tovi
