// The Caps Lock state read from the X server follows the lock key, typed through XTest.
#include "Platform/CapsLock.h"

#include "Support/X11Helpers.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace tovi {
namespace {

TEST(CapsLockOnX11, FollowsTheLockKey) {
  ASSERT_FALSE(CapsLock::isOn()) << "Caps Lock was left on";
  test::typeKey(XK_Caps_Lock);
  // Never leave the lock on for the tests that follow on this server.
  const auto off = qScopeGuard([] {
    if (CapsLock::isOn()) test::typeKey(XK_Caps_Lock);
  });
  EXPECT_TRUE(test::waitUntil([] { return CapsLock::isOn(); }));
  test::typeKey(XK_Caps_Lock);
  EXPECT_TRUE(test::waitUntil([] { return !CapsLock::isOn(); }));
}

}  // namespace
}  // namespace tovi
