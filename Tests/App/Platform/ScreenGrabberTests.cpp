// The grabber's arithmetic and its errors; the grabs themselves are checked on a real X
// server (ScreenGrabberX11Tests).
#include "Platform/ScreenGrabber.h"
#include "Platform/X11Grabber.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace tovi {
namespace {

// Compares pixel sizes, root-pixel rectangles and error texts with values worked out by hand, and
// needs no screen. Each size is points times scale, rounded, and raised to 1 where it comes to
// nothing: 100.25 at scale 2 is 200.5 and gives 201, while 0.2 at scale 1 rounds to 0 and gives 1.
TEST(ScreenGrabber, AsksForTheRoundedPixelCountAtLeastOne) {
  const struct {
    Size points;
    double scale;
    QSize pixels;
  } cases[] = {
      {{1512, 982}, 2, {3024, 1964}},
      {{100.25, 50.5}, 2, {201, 101}},
      {{100.25, 50.25}, 1, {100, 50}},
      {{0.5, 0.5}, 1, {1, 1}},
      {{0, 0}, 2, {1, 1}},
      {{0.2, 0.2}, 1, {1, 1}},
      {{1600, 1000}, 1, {1600, 1000}},
      {{333.3, 10}, 1.5, {500, 15}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenGrabber::pixelSize(c.points, c.scale), c.pixels)
        << c.points.width << "x" << c.points.height;
}

TEST(ScreenGrabber, MapsDisplayRectanglesToRootPixels) {
  // Starts at 1440 points but at root pixel 2880. The rectangles passed below count from the
  // display's own corner, so {0, 0} lands on 2880.
  const Display right{2, QStringLiteral("B"), {1440, 0, 960, 540}, {2880, 0, 1920, 1080}, 2};
  EXPECT_EQ(ScreenGrabber::pixelRect(right, {0, 0, 960, 540}), Rect(2880, 0, 1920, 1080));
  // The origin is rounded as well as the size: 2880 + 10.25 * 2 = 2900.5 gives 2901, and 100.25 *
  // 2 = 200.5 gives 201.
  EXPECT_EQ(ScreenGrabber::pixelRect(right, {10.25, 20, 100.25, 50.5}), Rect(2901, 40, 201, 101));
  // Width -100 from x 110 means 10 to 110, so the left edge is 2880 + 20 = 2900.
  EXPECT_EQ(ScreenGrabber::pixelRect(right, {110, 70, -100, -50}), Rect(2900, 40, 200, 100));  // standardized
  EXPECT_EQ(ScreenGrabber::pixelRect(right, {5, 5, 0, 0}), Rect(2890, 10, 1, 1));
}

TEST(CaptureError, TellsTheUserWhatWentWrong) {
  EXPECT_EQ(CaptureError::noPermission().errorDescription(),
            "Pictavo needs the Screen Recording permission to capture the screen.");
  EXPECT_EQ(CaptureError::noDisplay().errorDescription(), "The screen is not available.");
  EXPECT_EQ(CaptureError::failed(QStringLiteral("Disk on fire.")).errorDescription(), "Disk on fire.");
}

TEST(ScreenGrabber, FailsClearlyWithoutAnXServer) {
  ScreenGrabber grabber(X11Grabber::application());
  // These tests run on Qt's offscreen platform: there is no X connection to grab from.
  const Display display{1, QStringLiteral("screen"), {0, 0, 800, 600}, {0, 0, 800, 600}, 1};
  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_FALSE(content.hasValue());
  EXPECT_EQ(content.error(), CaptureError::failed(QStringLiteral("Screen capture needs an X11 session.")));
  const auto still = QCoro::waitFor(grabber.capture(display, std::nullopt, {}));
  ASSERT_FALSE(still.hasValue());
  EXPECT_EQ(still.error().errorDescription(), "Screen capture needs an X11 session.");
}

}  // namespace
}  // namespace tovi
