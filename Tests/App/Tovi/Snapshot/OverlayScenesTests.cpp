#include "Tovi/Snapshot/OverlayScenes.h"

#include "Tovi/Capture/SelectionView.h"

#include "Support/ModelPrinters.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Mode = SelectionModel::Mode;

// The demo windows' frames are fractions of the screen: equal up to rounding.
void expectNear(Point seen, Point expected) {
  EXPECT_NEAR(seen.x, expected.x, 1e-9);
  EXPECT_NEAR(seen.y, expected.y, 1e-9);
}
void expectNear(const std::optional<Rect>& seen, const std::optional<Rect>& expected) {
  ASSERT_EQ(seen.has_value(), expected.has_value());
  if (!seen) return;
  expectNear(seen->origin, expected->origin);
  expectNear(Point{seen->size.width, seen->size.height}, Point{expected->size.width, expected->size.height});
}

// On a 1600 × 1000 point screen the mail window is (128, 120, 896, 620) and the notes
// window (832, 90, 608, 500).
TEST(OverlayScenes, StageEachViewOverTheDemoWindows) {
  struct Expected {
    const char* name;
    SelectionPurpose purpose;
    bool frozen;
    Mode mode;
    std::optional<Rect> selection;
    Point mouse;
    bool confirmed;
    bool toolbar;
  };
  const Expected expected[] = {
      // The mail inset by 30 and 70, the pointer at its far corner.
      {"04-select-area", SelectionPurpose::screenshot, true, Mode::area, Rect(158, 190, 836, 480), {994, 670}, false,
       false},
      {"05-select-window", SelectionPurpose::screenshot, true, Mode::window, Rect(128, 120, 896, 620), {576, 430},
       false, false},
      // No selection: only the pointer with its loupe, near the mail's top-left corner.
      {"06-magnifier", SelectionPurpose::screenshot, true, Mode::area, std::nullopt, {158, 138}, false, false},
      {"07-all-in-one", SelectionPurpose::allInOne, true, Mode::area, Rect(128, 160, 896, 540), {576, 430}, true,
       true},
      // Over the live screen.
      {"08-record-choose", SelectionPurpose::record, false, Mode::area, Rect(832, 90, 608, 500), {1136, 340}, true,
       true},
  };
  const DemoContent::Desktop desktop = DemoContent::desktop({1600, 1000}, 1);
  const std::vector<OverlayScenes::Staging> stagings = OverlayScenes::stagings(desktop);
  ASSERT_EQ(stagings.size(), std::size(expected));
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  const Display display{1, QString(), {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1};
  for (std::size_t i = 0; i < stagings.size(); ++i) {
    const Expected& e = expected[i];
    const OverlayScenes::Staging& staging = stagings[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(staging.name, QLatin1String(e.name));
    EXPECT_EQ(staging.purpose, e.purpose);
    EXPECT_EQ(staging.frozen, e.frozen);
    // A fresh view of the scene's purpose, as each scene's session makes one.
    SelectionView view(staging.purpose, display, desktop.image, staging.frozen, {}, *selection);
    view.setMouse({5, 5});
    OverlayScenes::apply(view, staging);
    EXPECT_EQ(view.mode(), e.mode);
    expectNear(view.selection(), e.selection);
    expectNear(view.mouse(), e.mouse);
    EXPECT_EQ(view.confirmed(), e.confirmed);
    EXPECT_EQ(view.toolbar() != nullptr, e.toolbar);
  }
}

}  // namespace
}  // namespace tovi
