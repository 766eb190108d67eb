/*
 * Checks the conversion of a scroll distance into wheel clicks, and an injector that has no server
 * to talk to.
 */
#include "Platform/InputInjector.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Part clicks are dropped, so 239 gives 3, but 0 and 59 are raised to 1.
TEST(InputInjector, OneWheelClickPerSixtyPixelsAndAtLeastOne) {
  EXPECT_EQ(InputInjector::clicksFor(0), 1);
  EXPECT_EQ(InputInjector::clicksFor(59), 1);
  EXPECT_EQ(InputInjector::clicksFor(180), 3);
  EXPECT_EQ(InputInjector::clicksFor(239), 3);
}

TEST(InputInjector, WithoutAServerNothingIsAvailable) {
  const std::unique_ptr<InputInjector> injector = InputInjector::connect(":999");
  EXPECT_FALSE(injector->available());
  // Neither call has a result to check; returning is the test.
  injector->warpPointer({1, 1});
  injector->scrollDown({1, 1}, 2);
}

}  // namespace
}  // namespace tovi
