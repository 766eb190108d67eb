// A new user's first captures, taken as they would take them: the built application on an
// empty home, its default area hot key and drags over a coloured window. Each capture
// leaves a thumbnail of it in the screen's bottom-left corner, the newest lowest, and the
// thumbnails close themselves while the pointer is elsewhere.
#include "CaptureSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace tovi {
namespace {

constexpr std::uint32_t kColour = 0xE0A020;

TEST(QuickAccessControllerEndToEnd, ANewUsersCapturesStackUpInTheCornerAndCloseThemselves) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  // The thumbnails close 30 s after they show rather than 7: a loaded machine may take longer
  // than 7 s from one thumbnail to the next capture's, and the first would be gone.
  const std::shared_ptr<DefaultsStore> settings = home.standardSuite();
  ASSERT_TRUE(settings && settings->set(QStringLiteral("quickAccessAutoClose"), qint64(30)));
  test::CaptureSession session(home, kColour);
  ASSERT_TRUE(session.started());
  const auto shows = [&](const Rect& frame) { return session.shows(frame); };

  ASSERT_TRUE(session.captureArea({1220, 60}, {1520, 260})) << "the overlay never opened";
  const Rect first(16, 824, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return shows(first); })) << "no thumbnail of 300 x 200 pixels";

  ASSERT_TRUE(session.captureArea({1220, 60}, {1520, 160})) << "the overlay never opened again";
  const Rect second(16, 874, 240, 110);
  const Rect firstMovedUp(16, 704, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return shows(second) && shows(firstMovedUp); }))
      << "the second thumbnail did not come below the first";

  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  for (const Rect& frame : {firstMovedUp, second}) {
    // Each shows its capture, which covers it.
    EXPECT_EQ(screen.pixel(int(frame.midX()), int(frame.midY())) & 0xFFFFFF, kColour);
    // Near the corner, within its rounding and its border.
    EXPECT_EQ(screen.pixel(int(frame.minX()) + 6, int(frame.minY()) + 6) & 0xFFFFFF, kColour);
  }

  // The pointer rests where the drag ended: the countdowns run out.
  EXPECT_TRUE(test::waitUntil([&] { return !shows(firstMovedUp); })) << "the first never closed";
  EXPECT_TRUE(test::waitUntil([&] { return !shows(second); })) << "the second never closed";
}

}  // namespace
}  // namespace tovi
