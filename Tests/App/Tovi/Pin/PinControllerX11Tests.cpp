// A pinned capture on the shared Xvfb (1600 x 1000, openbox): it stays out of our own
// screen grabs and is back in its place after them, lets clicks through to the window below
// while locked, and keeps its proportions when the window manager resizes it.
#include "Tovi/Pin/PinController.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Pin/PinWindow.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdint>

namespace tovi {
namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;

// What the screen shows, the pin included.
QRgb rootPixel(QPoint p) {
  const auto result = X11Grabber::application().grab({double(p.x()), double(p.y()), 1, 1});
  return result.hasValue() ? result->pixel(0, 0) : 0;
}

TEST(PinControllerOnX11, APinStaysOutOfScreenGrabsAndComesBack) {
  ScreenGrabber grabber(X11Grabber::application());
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  PinController pins(actions, notifier);
  // Green below every window, the window manager's frames too.
  test::RawClient client;
  const xcb_window_t below = client.show({0, 0, 1600, 1000}, 0x00ff00, "Below", true);
  const std::uint32_t bottom = XCB_STACK_MODE_BELOW;
  xcb_configure_window(client.connection(), below, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
  xcb_flush(client.connection());

  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  pins.pin(std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                         QDateTime::currentDateTime()));
  ASSERT_EQ(pins.windows().size(), 1u);
  PinWindow* pin = pins.windows().front();
  const auto id = std::uint32_t(pin->winId());
  ASSERT_TRUE(test::waitUntil(
      [&] { return rootPixel(pin->frameGeometry().center()) == red && ActiveWindow::current() == id; }));
  const QRect frame = pin->frameGeometry();
  const auto states = test::RawClient::property(X11::applicationConnection(), id, "_NET_WM_STATE");

  const Display screen = DisplayGeometry::displays().front();
  const auto whole = QCoro::waitFor(grabber.capture(screen, std::nullopt, {}));
  const Rect around = Rect::fromQRectF(QRectF(frame.adjusted(-20, -20, 20, 20)));
  const auto area = QCoro::waitFor(grabber.capture(screen, around, {}));
  ASSERT_TRUE(whole.hasValue() && area.hasValue());
  EXPECT_TRUE(test::lacks(whole.value(), red));
  EXPECT_TRUE(test::uniform(whole.value(), frame, green));
  EXPECT_TRUE(test::uniform(area.value(), area->rect(), green));

  // Back in its place, above other windows and active.
  EXPECT_TRUE(pin->isVisible());
  EXPECT_TRUE(
      test::waitUntil([&] { return rootPixel(frame.center()) == red && ActiveWindow::current() == id; }));
  EXPECT_EQ(pin->frameGeometry(), frame);
  EXPECT_EQ(test::RawClient::property(X11::applicationConnection(), id, "_NET_WM_STATE"), states);
  // On every workspace, before the grab and after it.
  EXPECT_EQ(test::RawClient::property(X11::applicationConnection(), id, "_NET_WM_DESKTOP"),
            std::vector<std::uint32_t>{0xFFFFFFFF});
  pin->close();
}

// The top-level window (for a managed window, its manager's frame) that takes a click at
// `at`, once the window manager has given the frame the input shape of its window: a click
// that comes sooner goes to the frame.
xcb_window_t clickedAt(QPoint at) {
  xcb_connection_t* c = X11::applicationConnection();
  const xcb_window_t root = X11::defaultScreen(c)->root;
  xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, std::int16_t(at.x()), std::int16_t(at.y()));
  const X11::Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
  return pointer ? pointer->child : XCB_NONE;
}

// The window's ancestor that lies directly on the root window.
xcb_window_t topLevel(xcb_window_t window) {
  xcb_connection_t* c = X11::applicationConnection();
  for (;;) {
    const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree || tree->parent == tree->root) return window;
    window = tree->parent;
  }
}

// Counts the presses of the mouse on a widget, as Qt hands them to it.
class PressCounter : public QObject {
 public:
  explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

TEST(PinControllerOnX11, ALockedPinLetsClicksThroughUntilUnlocked) {
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  PinController pins(actions, notifier);
  QWidget below;
  below.setGeometry(400, 250, 800, 500);
  below.show();
  const PressCounter belowPresses(&below);
  ASSERT_TRUE(test::waitUntil([&] { return below.windowHandle()->isExposed(); }));

  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  pins.pin(std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                         QDateTime::currentDateTime()));
  PinWindow* pin = pins.windows().front();
  const PressCounter pinPresses(pin);
  const QPoint centre = pin->frameGeometry().center();
  ASSERT_TRUE(below.geometry().contains(centre));
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel(centre) == red; }));

  pin->lock();
  const xcb_window_t belowFrame = topLevel(xcb_window_t(below.winId()));
  ASSERT_TRUE(test::waitUntil([&] { return clickedAt(centre) == belowFrame; }));
  test::click(centre);
  EXPECT_TRUE(test::waitUntil([&] { return belowPresses.presses == 1; }));
  EXPECT_EQ(pinPresses.presses, 0);
  // Still shown over the window below, the red slightly faded.
  const QRgb faded = rootPixel(centre);
  EXPECT_NE(faded, red);
  EXPECT_GT(qRed(faded), qGreen(faded) + 150);
  EXPECT_TRUE(pin->isVisible());

  pins.unlockAll();
  // Far enough from the first click not to make a double click with it.
  const QPoint second = centre + QPoint(40, 0);
  const xcb_window_t pinFrame = topLevel(xcb_window_t(pin->winId()));
  ASSERT_TRUE(test::waitUntil([&] { return clickedAt(second) == pinFrame; }));
  test::click(second);
  EXPECT_TRUE(test::waitUntil([&] { return pinPresses.presses == 1; }));
  EXPECT_EQ(belowPresses.presses, 1);
  pins.closeAll();
}

TEST(PinControllerOnX11, AResizeThroughTheWindowManagerKeepsTheProportions) {
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  PinController pins(actions, notifier);
  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  pins.pin(std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                         QDateTime::currentDateTime()));
  PinWindow* pin = pins.windows().front();
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel(pin->geometry().center()) == red; }));

  // Another client asks for a taller window, as a user dragging the bottom edge does.
  test::RawClient client;
  const std::uint32_t height = 200;
  xcb_configure_window(client.connection(), xcb_window_t(pin->winId()), XCB_CONFIG_WINDOW_HEIGHT, &height);
  xcb_flush(client.connection());
  EXPECT_TRUE(test::waitUntil([&] { return pin->size() == QSize(400, 200); }));
  EXPECT_EQ(pin->size(), QSize(400, 200));
  pins.closeAll();
}

}  // namespace
}  // namespace tovi
