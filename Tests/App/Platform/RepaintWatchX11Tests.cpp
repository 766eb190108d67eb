// What the shared Xvfb draws, as a watch of the screen hears it: a window's background
// painted by the server covers the window's part of the screen; a wait for what is never
// drawn ends at its bound.
#include "Platform/RepaintWatch.h"

#include "Support/RawWindows.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QTimer>

#include <chrono>

namespace tovi {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kBound{20000};

TEST(RepaintWatch, EndsWhenDrawingHasCoveredEveryAreaAwaited) {
  test::RawClient client;
  const Rect left{600, 300, 80, 60};
  const Rect right{680, 300, 80, 60};
  RepaintWatch watch;
  // Drawn before the wait begins: it counts.
  const xcb_window_t first = client.show(left, 0x224466, nullptr, true);
  xcb_window_t second = 0;
  // Half of the area is drawn only while the watch waits.
  QTimer::singleShot(0, [&] { second = client.show(right, 0x664422, nullptr, true); });
  EXPECT_TRUE(QCoro::waitFor(watch.until({left.united(right)}, kBound)));
  EXPECT_NE(second, 0u) << "it waited for the second window";
  client.destroy(first);
  client.destroy(second);
}

TEST(RepaintWatch, GivesUpAfterItsBoundWhenTheAreaIsNeverDrawn) {
  RepaintWatch watch;
  // Off the screen: nothing can ever be drawn there.
  EXPECT_FALSE(QCoro::waitFor(watch.until({Rect{5000, 5000, 10, 10}}, milliseconds(200))));
}

}  // namespace
}  // namespace tovi
