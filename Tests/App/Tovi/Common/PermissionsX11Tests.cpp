// On an X server every permission is there.
#include "Tovi/Common/Permissions.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(PermissionsOnX11, AreAllGranted) {
  for (const auto pane :
       {Permissions::Pane::screenCapture, Permissions::Pane::accessibility, Permissions::Pane::microphone})
    EXPECT_TRUE(Permissions::granted(pane)) << int(pane);
}

}  // namespace
}  // namespace tovi
