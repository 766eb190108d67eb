// Proves the shared X server fixture: a real window manager manages our windows.
#include "Support/X11Helpers.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

TEST(XServer, WindowManagerListsAShownWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("fixture probe"));
  window.resize(200, 120);
  window.show();
  const auto id = std::uint32_t(window.winId());
  const auto listed = [&] {
    const auto clients = tovi::test::managedClientWindows();
    return std::find(clients.begin(), clients.end(), id) != clients.end();
  };
  EXPECT_TRUE(tovi::test::waitUntil(listed));
  window.close();
}
