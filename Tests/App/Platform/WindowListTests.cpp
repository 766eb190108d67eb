/*
 * Checks which windows the on-screen list offers and in what form, with hand-built entries and a
 * made-up display, so no X server is needed. Each test passes entries, a process id to leave out
 * and a screen map to WindowList::onScreen. One test runs a table of single entries through the
 * filter; the other checks order and the conversion from pixels to points.
 */
#include "Platform/WindowList.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using WindowList::Entry;
using WindowList::Type;
namespace Level = WindowList::Level;

constexpr std::int32_t ownPID = 4242;

// The pixel size stays 1600 x 1000 and the point size shrinks with the scale: at scale 2 the
// display is 800 x 500 points.
ScreenMap singleDisplay(double scale) {
  return ScreenMap(
      {{1, QStringLiteral("screen"), {0, 0, 1600 / scale, 1000 / scale}, {0, 0, 1600, 1000}, scale}});
}

Entry entry(std::uint32_t id, Rect pixels, std::int32_t pid = 100, double opacity = -1,
            Type type = Type::normal, int level = Level::normal) {
  Entry e;
  e.id = id;
  // Differs from the id, so a result carrying the wrong one of the two would fail the comparison.
  e.topLevel = id + 1000;
  e.pixelFrame = pixels;
  e.topLevelFrame = pixels;
  e.pid = pid;
  e.opacity = opacity;
  e.type = type;
  e.level = level;
  e.className = QStringLiteral("Probe");
  return e;
}

TEST(WindowList, KeepsOnlyWindowsAUserMayPick) {
  const Rect ordinary(10, 10, 300, 200);
  // Limits are tested on both sides: 40 x 24 is still listed, and opacity must exceed 0.05. Type
  // and level each exclude on their own, as the dock at an ordinary level shows.
  const struct {
    const char* what;
    Entry entry;
    bool listed;
  } cases[] = {
      {"ordinary", entry(1, ordinary), true},
      {"40 x 24", entry(1, {10, 10, 40, 24}), true},
      {"39 wide", entry(1, {10, 10, 39, 24}), false},
      {"23 high", entry(1, {10, 10, 40, 23}), false},
      {"own process", entry(1, ordinary, ownPID), false},
      {"names no process", entry(1, ordinary, 0), true},
      {"opacity 0", entry(1, ordinary, 100, 0), false},
      {"opacity 0.05", entry(1, ordinary, 100, 0.05), false},
      {"opacity 0.06", entry(1, ordinary, 100, 0.06), true},
      {"opaque", entry(1, ordinary, 100, 1), true},
      {"kept above", entry(1, ordinary, 100, -1, Type::normal, Level::floating), true},
      {"desktop", entry(1, {0, 0, 1600, 1000}, 100, -1, Type::desktop, Level::desktop), false},
      {"dock", entry(1, {0, 0, 1600, 30}, 100, -1, Type::dock, Level::dock), false},
      {"dock at an ordinary level", entry(1, {0, 0, 1600, 30}, 100, -1, Type::dock), false},
      {"notification", entry(1, {1200, 10, 300, 80}, 100, -1, Type::notification, Level::notification),
       false},
      {"main menu level", entry(1, ordinary, 100, -1, Type::normal, Level::mainMenu), false},
      {"pop-up", entry(1, ordinary, 100, -1, Type::normal, Level::popup), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowList::onScreen({c.entry}, ownPID, singleDisplay(1)).size(), c.listed ? 1u : 0u) << c.what;
}

TEST(WindowList, GivesFramesInPointsFrontToBack) {
  Entry front = entry(7, {200, 100, 400, 300});
  front.className = QStringLiteral("Front");
  Entry tiny = entry(8, {0, 0, 79, 400});    // 39.5 points wide at scale 2
  Entry back = entry(9, {100, 60, 80, 48});  // exactly 40 x 24 points
  back.pid = 0;
  back.className.clear();

  const std::vector<WindowInfo> listed = WindowList::onScreen({front, tiny, back}, ownPID, singleDisplay(2));
  // The front frame is halved and the 79 pixel window is gone, though 79 would pass a limit
  // counted in pixels.
  const std::vector<WindowInfo> expected{
      {7, {100, 50, 200, 150}, Level::normal, 100, QStringLiteral("Front")},
      {9, {50, 30, 40, 24}, Level::normal, 0, QString()}};
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace tovi
