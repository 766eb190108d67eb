// A settings page under the real wheel of the shared X server: one notch moves the page
// three lines, as every scroll area of Qt does by default, down and back up.
#include "Tovi/Settings/CapturePane.h"

#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"

#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// One notch is three lines of 20 px, Qt's step for a scroll area: 60 px a notch, so a
// page twice the window's height is read in a few notches.
TEST(SettingsPageX11, OneWheelNotchScrollsThreeLines) {
  test::ScratchPreferences prefs;
  CapturePane page(*prefs);
  page.resize(700, 240);
  page.move(60, 60);
  page.show();
  ASSERT_TRUE(test::waitUntil([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }));
  QScrollBar* bar = page.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 2 * 60);
  // In the margin beside the cards, where no row opens its help under the pointer.
  test::movePointer(page.mapToGlobal(QPoint(10, 120)));
  test::xdotool({QStringLiteral("click"), QStringLiteral("5")});
  ASSERT_TRUE(test::waitUntil([&] { return bar->value() > 0; }));
  EXPECT_EQ(bar->value(), 60);
  test::xdotool({QStringLiteral("click"), QStringLiteral("5")});
  ASSERT_TRUE(test::waitUntil([&] { return bar->value() > 60; }));
  EXPECT_EQ(bar->value(), 120);
  test::xdotool({QStringLiteral("click"), QStringLiteral("4")});
  EXPECT_TRUE(test::waitUntil([&] { return bar->value() == 60; }));
}

}  // namespace
}  // namespace tovi
