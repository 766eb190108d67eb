// A pinned capture stays out of our own screen grabs and is back in its place after them,
// on the shared Xvfb (1600 x 1000, openbox).
#include "Tovi/Pin/PinController.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Pin/PinWindow.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QDateTime>

namespace tovi {
namespace {

constexpr QRgb red = 0xffff0000;
constexpr QRgb green = 0xff00ff00;

// What the screen shows, the pin included.
QRgb rootPixel(QPoint p) {
  const auto result = X11Grabber::application().grab({double(p.x()), double(p.y()), 1, 1});
  return result.ok() ? result->pixel(0, 0) : 0;
}

TEST(PinControllerOnX11, APinStaysOutOfScreenGrabsAndComesBack) {
  // Green below every window, the window manager's frames too.
  test::RawClient client;
  const xcb_window_t below = client.show({0, 0, 1600, 1000}, 0x00ff00, "Below", true);
  const std::uint32_t bottom = XCB_STACK_MODE_BELOW;
  xcb_configure_window(client.connection(), below, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
  xcb_flush(client.connection());

  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  PinController::shared().pin(std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                                            QDateTime::currentDateTime()));
  ASSERT_EQ(PinController::shared().windows().size(), 1u);
  PinWindow* pin = PinController::shared().windows().front();
  const auto id = std::uint32_t(pin->winId());
  ASSERT_TRUE(test::waitUntil(
      [&] { return rootPixel(pin->frameGeometry().center()) == red && ActiveWindow::current() == id; }));
  const QRect frame = pin->frameGeometry();
  const auto states = test::RawClient::property(X11::applicationConnection(), id, "_NET_WM_STATE");

  const Display screen = DisplayGeometry::displays().front();
  const auto whole = QCoro::waitFor(ScreenGrabber::shared().capture(screen, std::nullopt, {}));
  const Rect around = Rect::fromQRectF(QRectF(frame.adjusted(-20, -20, 20, 20)));
  const auto area = QCoro::waitFor(ScreenGrabber::shared().capture(screen, around, {}));
  ASSERT_TRUE(whole.ok() && area.ok());
  EXPECT_TRUE(test::lacks(whole.value(), red));
  EXPECT_TRUE(test::uniform(whole.value(), frame, green));
  EXPECT_TRUE(test::uniform(area.value(), area->rect(), green));

  // Back in its place, above other windows and active.
  EXPECT_TRUE(pin->isVisible());
  EXPECT_TRUE(
      test::waitUntil([&] { return rootPixel(frame.center()) == red && ActiveWindow::current() == id; }));
  EXPECT_EQ(pin->frameGeometry(), frame);
  EXPECT_EQ(test::RawClient::property(X11::applicationConnection(), id, "_NET_WM_STATE"), states);
  pin->close();
}

}  // namespace
}  // namespace tovi
