#include "Platform/WindowList.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using WindowList::Entry;
using WindowList::Type;
namespace Level = WindowList::Level;

constexpr std::int32_t ownPID = 4242;

ScreenMap singleDisplay(double scale) {
  return ScreenMap({{1, QStringLiteral("screen"), {0, 0, 1600 / scale, 1000 / scale}, {0, 0, 1600, 1000}, scale}});
}

Entry entry(std::uint32_t id, Rect pixels) {
  Entry e;
  e.id = id;
  e.topLevel = id + 1000;
  e.pixelFrame = pixels;
  e.topLevelFrame = pixels;
  e.pid = 100;
  e.className = QStringLiteral("Probe");
  return e;
}

TEST(WindowList, KeepsOnlyWindowsAUserMayPick) {
  const struct {
    const char* what;
    Entry entry;
    bool listed;
  } cases[] = {
      {"ordinary", entry(1, {10, 10, 300, 200}), true},
      {"40 x 24", entry(1, {10, 10, 40, 24}), true},
      {"39 wide", entry(1, {10, 10, 39, 24}), false},
      {"23 high", entry(1, {10, 10, 40, 23}), false},
      {"own process", [] { auto e = entry(1, {10, 10, 300, 200}); e.pid = ownPID; return e; }(), false},
      {"names no process", [] { auto e = entry(1, {10, 10, 300, 200}); e.pid = 0; return e; }(), true},
      {"opacity 0", [] { auto e = entry(1, {10, 10, 300, 200}); e.opacity = 0; return e; }(), false},
      {"opacity 0.05", [] { auto e = entry(1, {10, 10, 300, 200}); e.opacity = 0.05; return e; }(), false},
      {"opacity 0.06", [] { auto e = entry(1, {10, 10, 300, 200}); e.opacity = 0.06; return e; }(), true},
      {"kept above", [] { auto e = entry(1, {10, 10, 300, 200}); e.level = Level::floating; return e; }(), true},
      {"desktop", [] { auto e = entry(1, {0, 0, 1600, 1000}); e.type = Type::desktop; e.level = Level::desktop; return e; }(), false},
      {"dock", [] { auto e = entry(1, {0, 0, 1600, 30}); e.type = Type::dock; e.level = Level::dock; return e; }(), false},
      {"dock at an ordinary level", [] { auto e = entry(1, {0, 0, 1600, 30}); e.type = Type::dock; return e; }(), false},
      {"notification", [] { auto e = entry(1, {1200, 10, 300, 80}); e.type = Type::notification; e.level = Level::notification; return e; }(), false},
      {"main menu level", [] { auto e = entry(1, {10, 10, 300, 200}); e.level = Level::mainMenu; return e; }(), false},
      {"pop-up", [] { auto e = entry(1, {10, 10, 300, 200}); e.level = Level::popup; return e; }(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowList::onScreen({c.entry}, ownPID, singleDisplay(1)).size(), c.listed ? 1u : 0u) << c.what;
}

TEST(WindowList, GivesFramesInPointsFrontToBack) {
  Entry front = entry(7, {200, 100, 400, 300});
  front.className = QStringLiteral("Front");
  Entry tiny = entry(8, {0, 0, 79, 400});  // 39.5 points wide at scale 2
  Entry back = entry(9, {100, 60, 80, 48});  // exactly 40 x 24 points
  back.pid = 0;
  back.className.clear();

  const std::vector<WindowInfo> listed = WindowList::onScreen({front, tiny, back}, ownPID, singleDisplay(2));
  const std::vector<WindowInfo> expected{{7, {100, 50, 200, 150}, Level::normal, 100, QStringLiteral("Front")},
                                         {9, {50, 30, 40, 24}, Level::normal, 0, QString()}};
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace tovi
