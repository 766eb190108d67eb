// Which window of another program has the keyboard, and giving it back, on the shared X
// server with its window manager.
#include "Platform/ActiveWindow.h"

#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>

namespace tovi {
namespace {

TEST(ActiveWindow, NamesOnlyAnotherProgramsWindowAndGivesItTheKeysBack) {
  test::RawClient client;
  ASSERT_FALSE(xcb_connection_has_error(client.connection()));
  const xcb_window_t foreign = client.show({100, 100, 300, 200}, 0x808080, "Foreign");
  ASSERT_TRUE(test::waitUntil([&] {
    const auto managed = test::managedClientWindows();
    return std::find(managed.begin(), managed.end(), foreign) != managed.end();
  }));
  ActiveWindow::activate(foreign);
  ASSERT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() == foreign; }));

  // One of our own windows in front: nothing of another program to give the keys back to.
  QWidget ours;
  ours.setGeometry(500, 300, 200, 100);
  ours.show();
  ours.activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return ours.isActiveWindow(); }));
  // The manager names the active window in a property of its own, which may change a
  // moment after the focus.
  EXPECT_TRUE(test::waitUntil([&] { return ActiveWindow::current() == ours.winId(); }));
  EXPECT_EQ(ActiveWindow::foreign(), std::nullopt);

  ActiveWindow::activate(foreign);
  EXPECT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() == foreign && !ours.isActiveWindow(); }));

  // A window that went away is left alone, without an error.
  client.destroy(foreign);
  ASSERT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() != foreign; }));
  ActiveWindow::activate(foreign);
}

}  // namespace
}  // namespace tovi
