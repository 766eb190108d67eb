// The standard keys' switch over a scripted desktop: the user's choice taken over or
// given back, the hand instructions when the desktop keeps its keys, and the hot keys
// registered again after each.
#include "Tovi/Common/StandardKeys.h"

#include "Platform/DefaultsStore.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeShortcutsDesktop.h"
#include "Support/LogCapture.h"
#include "Support/ScratchPreferences.h"
#include "Support/SettingsPrograms.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

class StandardKeysTest : public ::testing::Test {
 protected:
  test::ScratchPreferences scratch;
  test::FakeShortcutsDesktop desktop;
  QStringList told;
  test::FakeNotifier notifier{&told};
  int registrations = 0;
  StandardKeys keys{desktop, *scratch.store(), notifier, [this] { ++registrations; }};
  // The take-over's failures are logged; they are not this test's subject.
  test::LogCapture log;
};

TEST_F(StandardKeysTest, ApplyOnTellsHowToSwitchOffWhatCouldNotBeTakenAndRegistersAgain) {
  test::SettingsPrograms programs;
  desktop.canSet = false;

  keys.apply(true);
  EXPECT_TRUE(keys.isTakenOver());
  EXPECT_EQ(told, QStringList{"toast Turn off the system's screenshot shortcuts | In your desktop's keyboard "
                              "settings, switch them off; Pictavo then takes Ctrl+Shift+3, Ctrl+Shift+4 and "
                              "Ctrl+Shift+5. | keyboard | 6"});
  EXPECT_EQ(programs.launches, QStringList{QStringLiteral("gnome-control-center keyboard")});
  EXPECT_EQ(registrations, 1);

  // A take-over that works shows nothing.
  told.clear();
  desktop.canSet = true;
  programs.launches.clear();
  keys.apply(true);
  EXPECT_EQ(told, QStringList());
  EXPECT_TRUE(programs.launches.isEmpty());
  EXPECT_EQ(registrations, 2);
}

TEST_F(StandardKeysTest, ApplyOffRestoresAndRegistersAgain) {
  // Nothing taken over: only the hot keys are registered again.
  keys.apply(false);
  EXPECT_EQ(desktop.writes, 0);
  EXPECT_EQ(registrations, 1);

  ASSERT_TRUE(keys.takeOver());
  EXPECT_EQ(registrations, 1) << "a take-over alone registers nothing";
  keys.apply(false);
  EXPECT_FALSE(keys.isTakenOver());
  EXPECT_TRUE(desktop.hotkeys.empty());
  EXPECT_EQ(registrations, 2);
  EXPECT_EQ(told, QStringList());
}

TEST_F(StandardKeysTest, ReapplyFollowsTheSwitchItIsGiven) {
  ASSERT_TRUE(keys.takeOver());
  desktop.live[30] = true;
  desktop.sets.clear();
  keys.reapplyIfNeeded(false);
  EXPECT_TRUE(desktop.sets.empty());
  keys.reapplyIfNeeded(true);
  EXPECT_EQ(desktop.sets, (std::vector<std::pair<qint64, bool>>{{30, false}}));
  EXPECT_EQ(registrations, 0);
}

}  // namespace
}  // namespace tovi
