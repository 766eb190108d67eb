// Pinned captures: their size on the screen, locking, and leaving the list when closed,
// however they close.
#include "Tovi/Pin/PinController.h"

#include "Support/FakeCaptureActions.h"
#include "Support/FakeNotifier.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Pin/PinWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tovi {
namespace {

std::shared_ptr<CaptureItem> redCapture(int width, int height, double scale) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  return std::make_shared<CaptureItem>(CaptureKind::area, image, scale, std::nullopt,
                                       QDateTime::currentDateTime());
}

TEST(PinController, FitsTheCaptureIntoPartOfTheScreen) {
  // Small enough: its own size in points, centred.
  EXPECT_EQ(PinController::frame({400, 300}, {0, 0, 1920, 1080}), Rect(760, 390, 400, 300));
  // Too wide for 60 % of 1000 points: 600 x 150, centred in the area (which starts at 100, 50).
  EXPECT_EQ(PinController::frame({4000, 1000}, {100, 50, 1000, 800}), Rect(300, 375, 600, 150));
  // Too tall.
  EXPECT_EQ(PinController::frame({100, 2000}, {0, 0, 1000, 1000}), Rect(485, 200, 30, 600));
}

TEST(PinController, PinsLocksAndForgetsClosedWindows) {
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  PinController pins(actions, notifier);
  ASSERT_TRUE(pins.windows().empty());
  pins.pin(redCapture(200, 100, 2));
  pins.pin(redCapture(50, 50, 1));
  ASSERT_EQ(pins.windows().size(), 2u);
  PinWindow* first = pins.windows().front();
  // Its size in points: 200 x 100 pixels at twice the density.
  EXPECT_EQ(first->size(), QSize(100, 50));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->locked());
  EXPECT_EQ(first->grab().toImage().pixelColor(50, 25), QColor(Qt::red));

  first->setLocked(true);
  EXPECT_TRUE(first->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
  // Slightly see-through: what lies below tints the red.
  EXPECT_NE(first->grab().toImage().pixelColor(50, 25), QColor(Qt::red));
  first->setLocked(false);
  EXPECT_FALSE(first->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));

  first->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(pins.windows().size(), 1u);
  EXPECT_EQ(pins.windows().front()->size(), QSize(50, 50));
  pins.windows().front()->close();
  EXPECT_TRUE(pins.windows().empty());
}

TEST(PinController, FitsAsMeasuredInPoints) {
  struct Case {
    const char* name;
    QSize pixels;
    double scale;
    Rect area;
    Rect expected;
  };
  const Case cases[] = {
      // 1500 x 1000 pt is more than 864 x 540: reduced by 0.54, centred.
      {"too big", {3000, 2000}, 2, {0, 0, 1440, 900}, {315, 180, 810, 540}},
      {"never enlarged", {400, 300}, 2, {0, 0, 1440, 900}, {620, 375, 200, 150}},
      // Reduced by 0.6 x 1000 / 1500 = 0.4: no rounding on the way.
      {"fractions kept", {1500, 1001}, 1, {0, 0, 1000, 1000}, {200, 299.8, 600, 400.4}},
      {"giant", {20000, 20000}, 1, {0, 0, 1440, 900}, {450, 180, 540, 540}},
      {"no screen", {3000, 2000}, 2, PinController::area(nullptr), {315, 180, 810, 540}},
  };
  EXPECT_EQ(PinController::area(nullptr), Rect(0, 0, 1440, 900));
  for (const Case& c : cases) {
    const Rect frame = PinController::frame(PinWindow::pointSize(c.pixels, c.scale), c.area);
    EXPECT_DOUBLE_EQ(frame.minX(), c.expected.minX()) << c.name;
    EXPECT_DOUBLE_EQ(frame.minY(), c.expected.minY()) << c.name;
    EXPECT_DOUBLE_EQ(frame.width(), c.expected.width()) << c.name;
    EXPECT_DOUBLE_EQ(frame.height(), c.expected.height()) << c.name;
  }
}

TEST(PinController, ClosesOneAllOrFromAMenuAndUnlocksAll) {
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  PinController pins(actions, notifier);
  for (int i = 0; i < 3; ++i) pins.pin(redCapture(100 + i, 100, 1));
  std::vector<PinWindow*> three = pins.windows();
  ASSERT_EQ(three.size(), 3u);
  for (PinWindow* pin : three) pin->lock();
  pins.unlockAll();
  for (PinWindow* pin : three) {
    EXPECT_FALSE(pin->locked());
    EXPECT_DOUBLE_EQ(pin->pictureOpacity(), 1.0);
  }

  // The middle one, from its own menu: the other two stay, oldest first.
  three[1]->menu()->actions().last()->trigger();
  EXPECT_EQ(pins.windows(), (std::vector<PinWindow*>{three[0], three[2]}));
  // Closing it again removes nothing more.
  QCoreApplication::processEvents();
  EXPECT_EQ(pins.windows().size(), 2u);

  // All of them while a menu is open.
  three[0]->menu()->popup(three[0]->geometry().center());
  pins.closeAll();
  EXPECT_TRUE(pins.windows().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PinController, APinOutlivingItsControllerClosesQuietly) {
  test::FakeCaptureActions actions;
  test::FakeNotifier notifier;
  QPointer<PinWindow> pin;
  {
    PinController pins(actions, notifier);
    pins.pin(redCapture(100, 100, 1));
    pin = pins.windows().front();
  }
  ASSERT_TRUE(pin);
  pin->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(pin);
}

}  // namespace
}  // namespace tovi
