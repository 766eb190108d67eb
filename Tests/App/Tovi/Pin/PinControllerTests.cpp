// Pinned captures: their size on the screen, locking, and leaving the list when closed.
#include "Tovi/Pin/PinController.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Pin/PinWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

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
  PinController& pins = PinController::shared();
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
  EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Slightly see-through: what lies below tints the red.
  EXPECT_NE(first->grab().toImage().pixelColor(50, 25), QColor(Qt::red));
  first->setLocked(false);
  EXPECT_FALSE(first->testAttribute(Qt::WA_TransparentForMouseEvents));

  first->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(pins.windows().size(), 1u);
  EXPECT_EQ(pins.windows().front()->size(), QSize(50, 50));
  pins.windows().front()->close();
  EXPECT_TRUE(pins.windows().empty());
}

}  // namespace
}  // namespace tovi
