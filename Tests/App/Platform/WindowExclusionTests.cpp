// Which windows a display capture, or a capture through a filter, leaves out.
#include "Platform/ScreenGrabber.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using WindowList::Type;
namespace Level = WindowList::Level;

// The process id and identifier that count as our own in these tests.
const ScreenGrabber::Identity self{4242, QStringLiteral("Pictavo")};

// Builds a window from just what the exclusion rules look at: id, owner, layer and type. The three
// frames are equal because position plays no part here.
ShareableWindow window(std::uint32_t id, std::optional<ShareableApplication> owner, int layer = Level::normal,
                       Type type = Type::normal) {
  ShareableWindow w;
  w.windowID = id;
  w.frame = w.pixelFrame = w.topLevelPixelFrame = Rect(0, 0, 100, 100);
  w.windowLayer = layer;
  w.type = type;
  w.owningApplication = std::move(owner);
  return w;
}

// Each case puts a single window through the rules, so the number of windows returned, 1 or 0,
// tells whether it was excluded.
TEST(WindowExclusion, FirstMatchingRuleDecides) {
  const ShareableApplication ours{4242, QStringLiteral("Pictavo")};
  const ShareableApplication ourOtherProcess{5000, QStringLiteral("Pictavo")};
  const ShareableApplication files{600, QStringLiteral("Nautilus")};
  const ShareableApplication notifier{700, QStringLiteral("Dunst")};
  const ScreenGrabber::Options none{};
  // The first flag hides desktop icons and the second hides notifications; the third stays false
  // in all these sets.
  const ScreenGrabber::Options icons{true, false, false};
  const ScreenGrabber::Options banners{false, true, false};
  const ScreenGrabber::Options both{true, true, false};

  const struct {
    const char* what;
    ShareableWindow window;
    ScreenGrabber::Options options;
    // Ids of windows that stay in the capture even when they are ours. The list counts by id:
    // keeping 2 does nothing for window 1.
    std::set<std::uint32_t> keeping;
    bool excluded;
  } cases[] = {
      {"own process", window(1, ours), none, {}, true},
      {"own process, kept on request", window(1, ours), both, {1}, false},
      {"another window kept on request", window(1, ours), none, {2}, true},
      {"our identifier in another process", window(1, ourOtherProcess), none, {}, true},
      {"no owning application", window(1, std::nullopt, Level::desktop, Type::desktop), both, {}, false},
      {"desktop with desktop icons shown",
       window(1, files, Level::desktop, Type::desktop),
       banners,
       {},
       false},
      {"desktop with desktop icons hidden", window(1, files, Level::desktop, Type::desktop), icons, {}, true},
      {"file manager window with desktop icons hidden", window(1, files), icons, {}, false},
      {"notification with notifications shown",
       window(1, notifier, Level::notification, Type::notification),
       icons,
       {},
       false},
      {"notification with notifications hidden",
       window(1, notifier, Level::notification, Type::notification),
       banners,
       {},
       true},
      {"other program's window, everything hidden", window(1, notifier), both, {}, false},
  };
  for (const auto& c : cases) {
    const ShareableContent content{{}, {c.window}, {}};
    EXPECT_EQ(ScreenGrabber::excludedWindows(content, c.options, c.keeping, self).size(),
              c.excluded ? 1u : 0u)
        << c.what;
  }
}

// An absent identifier must not match an application whose identifier is empty, or window 1 would
// be left out as ours. Window 2 is excluded by its process id alone, although its identifier is a
// different one.
TEST(WindowExclusion, WithoutAnIdentifierOnlyTheProcessCounts) {
  const ScreenGrabber::Identity unnamed{4242, std::nullopt};
  const ShareableContent content{{},
                                 {window(1, ShareableApplication{5000, QString()}),
                                  window(2, ShareableApplication{4242, QStringLiteral("x")})},
                                 {}};
  const auto excluded = ScreenGrabber::excludedWindows(content, {}, {}, unnamed);
  ASSERT_EQ(excluded.size(), 1u);
  EXPECT_EQ(excluded[0].windowID, 2u);
}

// The ids are deliberately out of numeric order: of 5, 3, 9, 1, window 3 belongs to another
// program and 9 is kept, which leaves 5 and then 1. A result sorted by id would fail.
TEST(WindowExclusion, ListsLeftOutWindowsInContentOrder) {
  const ShareableApplication ours{4242, QStringLiteral("Pictavo")};
  const ShareableApplication other{600, QStringLiteral("Other")};
  const ShareableContent content{
      {}, {window(5, ours), window(3, other), window(9, ours), window(1, ours)}, {}};
  std::vector<std::uint32_t> ids;
  for (const ShareableWindow& w : ScreenGrabber::excludedWindows(content, {}, {9}, self))
    ids.push_back(w.windowID);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{5, 1}));
}

// This overload takes its rules from a filter instead of options and an identity. It matches whole
// applications, so window 3, with our identifier but process 5000, stays in when process 4242 is
// listed. The options-based overload would exclude it.
TEST(WindowExclusion, AFilterLeavesOutItsApplicationsButTheWindowsItLetsIn) {
  const ShareableApplication ours{4242, QStringLiteral("Pictavo")};
  const ShareableApplication ourOtherProcess{5000, QStringLiteral("Pictavo")};
  const ShareableApplication notifier{700, QStringLiteral("Dunst")};
  const ShareableContent content{
      {},
      {window(1, ours), window(2, notifier, Level::notification, Type::notification),
       window(3, ourOtherProcess), window(4, std::nullopt), window(5, ours)},
      {}};
  const struct {
    const char* what;
    // The applications to leave out, the ids of windows let in regardless, and the ids expected to
    // be excluded. With ours listed and 5 let in, windows 1 and 5 match the application, 5 is
    // spared and 1 remains.
    std::vector<ShareableApplication> applications;
    std::vector<std::uint32_t> letIn;
    std::vector<std::uint32_t> excluded;
  } cases[] = {
      {"nothing left out", {}, {}, {}},
      {"one process, not others of its class", {ours}, {}, {1, 5}},
      {"two applications, in the content's order", {notifier, ours}, {}, {1, 2, 5}},
      {"a window let in", {ours}, {5}, {1}},
      {"a window let in that was not left out", {ours}, {2}, {1, 5}},
  };
  for (const auto& c : cases) {
    ContentFilter filter{{}, c.applications, {}};
    // The excepted window is built without an owner, unlike its counterpart in the content, so it
    // has to be recognised by its id and not by comparing whole windows.
    for (const std::uint32_t id : c.letIn) filter.exceptingWindows.push_back(window(id, std::nullopt));
    std::vector<std::uint32_t> ids;
    for (const ShareableWindow& w : ScreenGrabber::excludedWindows(filter, content))
      ids.push_back(w.windowID);
    // Comparing the vectors checks order too: naming the notifier before ours still gives 1, 2, 5,
    // the order of the content.
    EXPECT_EQ(ids, c.excluded) << c.what;
  }
}

}  // namespace
}  // namespace tovi
