/*
 * Checks how a screen map and a list of window entries become one snapshot of displays, windows
 * and applications, and how displays are looked up and filters built from it. The two helpers
 * supply the input: a fixed pair of displays, and entries whose remaining fields are derived from
 * a few arguments. Each test passes these through ShareableContent::make, and the later ones hand
 * the result to ScreenGrabber's static functions.
 */
#include "Platform/ScreenGrabber.h"
#include "Platform/ShareableContent.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using WindowList::Entry;
using WindowList::Type;

// A scale-2 primary and a scale-1 display to its right.
ScreenMap twoDisplays() {
  // Each display gives its frame in points, then in pixels, then its scale: 800x500 points at
  // scale 2 are 1600x1000 pixels. B starts at x 1600 in both spaces, so points from 800 to 1600
  // lie on no display.
  return ScreenMap({{11, QStringLiteral("A"), {0, 0, 800, 500}, {0, 0, 1600, 1000}, 2},
                    {22, QStringLiteral("B"), {1600, 0, 1280, 1024}, {1600, 0, 1280, 1024}, 1}});
}

Entry entry(std::uint32_t id, std::int32_t pid, const char* className, Rect pixels,
            Type type = Type::normal) {
  Entry e;
  e.id = id;
  // The top-level window gets its own id and a frame 10 pixels larger on each side, so a mix-up
  // between it and the window itself shows in the results.
  e.topLevel = id + 1;
  e.pixelFrame = pixels;
  e.topLevelFrame = pixels.insetBy(-10, -10);
  e.pid = pid;
  e.className = QString::fromLatin1(className);
  e.type = type;
  return e;
}

TEST(ShareableContent, DescribesDisplaysWindowsAndTheirApplications) {
  const ScreenMap map = twoDisplays();
  // Process id 0 stands for an unknown owner, and the two entries of process 7 must yield one
  // application.
  const ShareableContent content = ShareableContent::make(
      map, {entry(100, 7, "Editor", {200, 100, 400, 300}), entry(200, 0, "Helper", {1700, 50, 300, 200}),
            entry(300, 9, "Viewer", {1800, 500, 100, 100}), entry(400, 7, "Editor", {0, 0, 60, 40})});

  EXPECT_EQ(content.displays, map.displays());
  ASSERT_EQ(content.windows.size(), 4u);
  const ShareableWindow& first = content.windows[0];
  EXPECT_EQ(first.windowID, 100u);
  // Pixels divided by the scale of 2: 200, 100, 400, 300 become 100, 50, 200, 150.
  EXPECT_EQ(first.frame, Rect(100, 50, 200, 150));  // points of the scale-2 display
  EXPECT_EQ(first.pixelFrame, Rect(200, 100, 400, 300));
  EXPECT_EQ(first.topLevel, 101u);
  EXPECT_EQ(first.topLevelPixelFrame, Rect(190, 90, 420, 320));
  EXPECT_EQ(first.owningApplication,
            (ShareableApplication{7, QStringLiteral("Editor"), QStringLiteral("Editor")}));
  EXPECT_EQ(content.windows[1].frame, Rect(1700, 50, 300, 200));  // the scale-1 display
  EXPECT_FALSE(content.windows[1].owningApplication.has_value());

  // Four windows give two applications: process 7 is listed once, and the window without a process
  // adds none.
  const std::vector<ShareableApplication> applications{
      {7, QStringLiteral("Editor"), QStringLiteral("Editor")},
      {9, QStringLiteral("Viewer"), QStringLiteral("Viewer")}};
  EXPECT_EQ(content.applications, applications);
}

TEST(ShareableContent, FindsDisplaysById) {
  const ShareableContent content = ShareableContent::make(twoDisplays(), {});
  ASSERT_NE(ScreenGrabber::display(22, content), nullptr);
  EXPECT_EQ(ScreenGrabber::display(22, content)->name, "B");
  EXPECT_EQ(ScreenGrabber::display(33, content), nullptr);
  EXPECT_EQ(ScreenGrabber::display(11, ShareableContent{}), nullptr);
}

TEST(ShareableContent, FilterLeavesOutOurProcessAndOnRequestNotifiers) {
  // Entry 400 has the same class as this identity but process 8, so the expected lists show that
  // the filter picks our application by process.
  const ScreenGrabber::Identity self{7, QStringLiteral("Editor")};
  const ShareableContent content = ShareableContent::make(
      twoDisplays(), {entry(100, 9, "Viewer", {200, 100, 400, 300}),
                      entry(200, 5, "Dunst", {1300, 10, 280, 80}, Type::notification),
                      entry(300, 7, "Editor", {0, 0, 60, 40}), entry(400, 8, "Editor", {0, 0, 60, 40})});
  const Display& display = content.displays[0];

  const ContentFilter plain = ScreenGrabber::filterExcludingOwnApp(display, content, false, self);
  EXPECT_EQ(plain.display, display);
  EXPECT_EQ(plain.excludedApplications,
            (std::vector<ShareableApplication>{{7, QStringLiteral("Editor"), QStringLiteral("Editor")}}));
  EXPECT_TRUE(plain.exceptingWindows.empty());
  // The content rectangle is in points; multiplied by the scale of 2 it covers the display's
  // 1600x1000 pixels.
  EXPECT_EQ(plain.contentRect(), Rect(0, 0, 800, 500));
  EXPECT_EQ(plain.pointPixelScale(), 2);

  const ContentFilter quiet = ScreenGrabber::filterExcludingOwnApp(display, content, true, self);
  // Dunst joins the list because its window is of the notification type, while Viewer's normal
  // window keeps it out.
  EXPECT_EQ(quiet.excludedApplications,
            (std::vector<ShareableApplication>{{5, QStringLiteral("Dunst"), QStringLiteral("Dunst")},
                                               {7, QStringLiteral("Editor"), QStringLiteral("Editor")}}));
}

}  // namespace
}  // namespace tovi
