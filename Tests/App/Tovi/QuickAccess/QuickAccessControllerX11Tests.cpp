// A new user's first captures, taken as they would take them: the built application on an
// empty home, its default area hot key and drags over a coloured window. Each capture
// leaves a thumbnail of it in the screen's bottom-left corner, the newest lowest, and the
// thumbnails close themselves while the pointer is elsewhere.
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>

namespace tovi {
namespace {

constexpr std::uint32_t kColour = 0xE0A020;

TEST(QuickAccessControllerEndToEnd, ANewUsersCapturesStackUpInTheCornerAndCloseThemselves) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());

  test::RawClient client;
  // Away from the middle, where the first start's onboarding opens.
  const xcb_window_t coloured = client.show({1200, 40, 360, 260}, kColour, "Coloured", true);

  QProcess pictavo;
  home.start(pictavo, {});
  ASSERT_TRUE(pictavo.waitForStarted());
  const auto shows = [&](const Rect& frame) {
    const std::vector<Rect> windows = client.windowsOf(pictavo.processId());
    return std::find(windows.begin(), windows.end(), frame) != windows.end();
  };
  const auto end = qScopeGuard([&] {
    pictavo.kill();
    pictavo.waitForFinished();
    client.destroy(coloured);
  });

  // Capture Area's keys for someone who has not chosen yet: the standard ⇧⌘4.
  ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_4, {XK_Control_L, XK_Shift_L}))
      << "the overlay never opened";
  test::drag({1220, 60}, {1520, 260});
  const Rect first(16, 824, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return shows(first); }, 20000)) << "no thumbnail of 300 x 200 pixels";

  ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_4, {XK_Control_L, XK_Shift_L}))
      << "the overlay never opened again";
  test::drag({1220, 60}, {1520, 160});
  const Rect second(16, 874, 240, 110);
  const Rect firstMovedUp(16, 704, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return shows(second) && shows(firstMovedUp); }, 20000))
      << "the second thumbnail did not come below the first";

  // Kept next to the test executables as thumbnail-stack.png.
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  screen.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("thumbnail-stack.png")));
  for (const Rect& frame : {firstMovedUp, second}) {
    // Each shows its capture, which covers it.
    EXPECT_EQ(screen.pixel(int(frame.midX()), int(frame.midY())) & 0xFFFFFF, kColour);
    EXPECT_EQ(screen.pixel(int(frame.minX()) + 2, int(frame.minY()) + 2) & 0xFFFFFF, kColour);
  }

  // The pointer rests where the drag ended: the countdowns run out.
  EXPECT_TRUE(test::waitUntil([&] { return !shows(firstMovedUp); }, 20000)) << "the first never closed";
  EXPECT_TRUE(test::waitUntil([&] { return !shows(second); }, 20000)) << "the second never closed";
}

}  // namespace
}  // namespace tovi
