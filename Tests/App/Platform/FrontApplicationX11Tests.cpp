// The application the user works in, on the shared X server with its window manager.
#include "Platform/FrontApplication.h"

#include "Platform/ActiveWindow.h"

#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>

namespace tovi {
namespace {

// The foreign window is active first, so the empty name at the end comes from our own window
// taking over and not from there having been no active window at all.
TEST(FrontApplication, IsTheActiveProgramsClassAndNoneForOurOwnWindows) {
  test::RawClient client;
  ASSERT_FALSE(xcb_connection_has_error(client.connection()));
  const xcb_window_t foreign = client.show({120, 120, 300, 200}, 0x707070, "Sketchbook");
  // Activation is a request to the window manager, so the window has to be on its list first.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto managed = test::managedClientWindows();
    return std::find(managed.begin(), managed.end(), foreign) != managed.end();
  }));
  // Asked again on each poll until it holds, since one request may not take effect.
  ASSERT_TRUE(test::waitUntil([&] {
    if (ActiveWindow::foreign() != foreign) ActiveWindow::activate(foreign);
    return ActiveWindow::foreign() == foreign;
  }));
  EXPECT_EQ(FrontApplication::name(), std::optional<QString>(QStringLiteral("Sketchbook")));

  QWidget ours;
  ours.setGeometry(500, 300, 200, 100);
  ours.show();
  ours.activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return ours.isActiveWindow(); }));
  EXPECT_EQ(FrontApplication::name(), std::nullopt);
  client.destroy(foreign);
}

}  // namespace
}  // namespace tovi
