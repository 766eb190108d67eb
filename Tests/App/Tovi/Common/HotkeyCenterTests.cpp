// The hot-key center's bookkeeping over a backend that stands in for the X server.
#include "Tovi/Common/HotkeyCenter.h"

#include "Support/FakeHotkeyBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tovi {
namespace {

// Runs a real center over a fake backend. The center owns the backend; the raw pointer is taken
// before the move and is valid as long as the center lives.
class HotkeyCenterTest : public ::testing::Test {
 protected:
  HotkeyCenterTest() {
    auto owned = std::make_unique<FakeHotkeyBackend>();
    backend = owned.get();
    center = std::make_unique<HotkeyCenter>(std::move(owned));
  }
  HotkeyCenter::Action record(int tag) {
    // The tag tells which registration ran, even when several used the same id.
    return [this, tag] { runs.push_back(tag); };
  }

  FakeHotkeyBackend* backend;
  std::unique_ptr<HotkeyCenter> center;
  std::vector<int> runs;
};

// An id holds one combination at a time: registering 3 again releases the area combination and
// drops its action, so a press runs only tag 2.
TEST_F(HotkeyCenterTest, RegisteringAnIdAgainKeepsOnlyTheNewCombination) {
  center->install();
  ASSERT_TRUE(center->registerHotkey(KeyCombo::area, 3, record(1)));
  ASSERT_TRUE(center->registerHotkey(KeyCombo::screen, 3, record(2)));
  EXPECT_EQ(backend->held, (std::map<std::uint32_t, KeyCombo>{{3, KeyCombo::screen}}));
  backend->press(3);
  EXPECT_EQ(runs, std::vector<int>{2});

  // Refused after a success: the earlier registration is gone all the same.
  EXPECT_FALSE(center->registerHotkey(KeyCombo::systemArea, 3, record(3)));
  EXPECT_TRUE(backend->held.empty());
  EXPECT_TRUE(center->registeredIds().empty());
  backend->press(3);
  EXPECT_EQ(runs, std::vector<int>{2});
}

// holds() goes by combination, not id, so it must follow when id 1 moves from one combination to
// another.
TEST_F(HotkeyCenterTest, HoldsWhatItsRegistrationsHold) {
  ASSERT_TRUE(center->registerHotkey(KeyCombo::area, 1, record(1)));
  EXPECT_TRUE(center->holds(KeyCombo::area));
  EXPECT_FALSE(center->holds(KeyCombo::screen));
  ASSERT_TRUE(center->registerHotkey(KeyCombo::screen, 1, record(1)));
  EXPECT_FALSE(center->holds(KeyCombo::area));
  EXPECT_TRUE(center->holds(KeyCombo::screen));
  center->unregisterAll();
  EXPECT_FALSE(center->holds(KeyCombo::screen));
  EXPECT_TRUE(center->isAvailable());
}

TEST_F(HotkeyCenterTest, PressesRunActionsOnlyOnceInstalledAndOnlyForRegisteredIds) {
  ASSERT_TRUE(center->registerHotkey(KeyCombo::area, 1, record(1)));
  // A press before install() is dropped and not kept for later: after the next press the list is
  // still just {1}. That single entry also shows that installing twice does not run an action
  // twice.
  backend->press(1);
  EXPECT_TRUE(runs.empty());
  center->install();
  center->install();
  backend->press(1);
  backend->press(12);
  EXPECT_EQ(runs, std::vector<int>{1});

  // Clearing twice does no harm and leaves the center installed, so later registrations need no
  // new install().
  center->unregisterAll();
  center->unregisterAll();
  EXPECT_TRUE(backend->held.empty());
  backend->press(1);
  EXPECT_EQ(runs, std::vector<int>{1});
  EXPECT_TRUE(center->isInstalled());
}

// The action replaces itself while it is running, so the center must not destroy the function
// under its own feet. The first press runs the old action, the second the new one, giving {1, 2}.
TEST_F(HotkeyCenterTest, AnActionMayRegisterItsIdAgain) {
  center->install();
  ASSERT_TRUE(center->registerHotkey(KeyCombo::area, 1, [this] {
    runs.push_back(1);
    center->registerHotkey(KeyCombo::screen, 1, record(2));
  }));
  backend->press(1);
  backend->press(1);
  EXPECT_EQ(runs, (std::vector<int>{1, 2}));
}

// Without a backend each call has to return quietly, with registering and probing reported as
// refused.
TEST(HotkeyCenter, WithoutABackendEverythingIsRefused) {
  HotkeyCenter center(nullptr);
  EXPECT_FALSE(center.isAvailable());
  center.install();
  EXPECT_FALSE(center.registerHotkey(KeyCombo::area, 1, [] {}));
  EXPECT_FALSE(center.probe(KeyCombo::area));
  center.unregisterAll();
  EXPECT_TRUE(center.registeredIds().empty());
}

// Each modifier adds its own bit: 0x100 + 0x200 + 0x800 + 0x1000 = 0x1B00 for all four. Keypad and
// group switch add nothing.
TEST(HotkeyCenter, CarbonModifiersOfKeyEventModifiers) {
  const struct {
    Qt::KeyboardModifiers modifiers;
    std::uint32_t mask;
  } cases[] = {
      {Qt::ControlModifier | Qt::AltModifier, 0x900},
      {Qt::ShiftModifier, 0x200},
      {Qt::MetaModifier, 0x1000},
      {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier, 0x1B00},
      {Qt::KeypadModifier, 0},
      {Qt::GroupSwitchModifier | Qt::ControlModifier, 0x100},
      {Qt::NoModifier, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HotkeyCenter::carbonModifiers(c.modifiers), c.mask) << c.modifiers;
}

// While one of our windows holds the keyboard, it hands its presses over instead.
TEST_F(HotkeyCenterTest, PressesHandedOverByOurWindowsRunTheirActionsButNotRepeats) {
  ASSERT_TRUE(center->registerHotkey(KeyCombo::area, 1, record(1)));
  // Before install() the press is not taken, even though the combination is registered.
  EXPECT_FALSE(center->handleKeyPress(KeyCombo::area.keyCode, KeyCombo::area.modifiers, false));
  center->install();
  EXPECT_TRUE(center->handleKeyPress(KeyCombo::area.keyCode, KeyCombo::area.modifiers, false));
  // A repeat is taken but runs nothing, so a held key triggers its action once. An unregistered
  // combination is reported as not taken.
  EXPECT_TRUE(center->handleKeyPress(KeyCombo::area.keyCode, KeyCombo::area.modifiers, true));
  EXPECT_FALSE(center->handleKeyPress(KeyCombo::screen.keyCode, KeyCombo::screen.modifiers, false));
  EXPECT_EQ(runs, std::vector<int>{1});
}

}  // namespace
}  // namespace tovi
