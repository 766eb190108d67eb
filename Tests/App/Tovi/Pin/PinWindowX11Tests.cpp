// A new user pins a capture from its thumbnail with the built application, on the shared
// Xvfb (1600 x 1000, openbox), and closes the pin with Escape.
#include "App/Tovi/QuickAccess/CaptureSession.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <X11/keysym.h>

namespace tovi {
namespace {

QImage screenArea(const QRect& area) {
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

TEST(PinWindowEndToEnd, ANewUserPinsACaptureFromItsThumbnail) {
  constexpr QRgb colour = 0xff30a050;
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  test::CaptureSession session(home, colour & 0xffffff);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.captureArea({1220, 60}, {1520, 260})) << "the overlay never opened";
  const Rect thumbnail(16, 824, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return session.shows(thumbnail); }, 20000)) << "no thumbnail";

  // The pointer comes onto the picture; the fourth button of the action bar pins it.
  QCursor::setPos(QPoint(136, 880));
  const QPoint pinButton(16 + (240 - 184) / 2 + 3 + 17 + 3 * (34 + 2), 824 + 160 - 7 - 34 + 3 + 14);
  ASSERT_TRUE(test::waitUntil([&] { return screenArea({pinButton, QSize(1, 1)}).pixel(0, 0) != colour; }, 20000))
      << "no action bar under the pointer";
  test::click(pinButton);

  // 300 x 200 points in the middle of the screen, its corners rounded off.
  const QRect pin(650, 400, 300, 200);
  const auto pinShows = [&] {
    const QImage inside = screenArea(pin.adjusted(4, 4, -4, -4));
    return test::uniform(inside, inside.rect(), colour);
  };
  ASSERT_TRUE(test::waitUntil(pinShows, 20000)) << "no pin in the middle of the screen";
  const QImage around = screenArea(pin.adjusted(-1, -1, 1, 1));
  // Kept next to the test executables as pin-centred.png.
  QGuiApplication::primaryScreen()->grabWindow(0).save(
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pin-centred.png")));
  for (const QPoint outside : {QPoint(0, 100), QPoint(301, 100), QPoint(150, 0), QPoint(150, 201), QPoint(1, 1)})
    EXPECT_NE(around.pixel(outside), colour) << outside.x() << "," << outside.y();

  test::typeKey(XK_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return screenArea({pin.center(), QSize(1, 1)}).pixel(0, 0) != colour; }, 20000))
      << "Escape did not close the pin";
}

}  // namespace
}  // namespace tovi
