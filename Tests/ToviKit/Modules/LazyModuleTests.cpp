// Loading modules on first use: one that is not there is told to a caller that can do
// without it, instead of ending the program.
#include "ToviKit/Modules/LazyModule.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(LazyModule, AModuleThatCannotBeLoadedIsNullForCallersThatCanDoWithoutIt) {
  EXPECT_EQ(LazyModule::tableIfLoadable("no-such-module"), nullptr);
  EXPECT_EQ(LazyModule::apiIfLoadable<int>("no-such-module"), nullptr);
  EXPECT_FALSE(LazyModule::isLoaded("no-such-module"));
  // The module a built program has is loaded, once.
  const void* heif = LazyModule::tableIfLoadable("heif");
  ASSERT_NE(heif, nullptr);
  EXPECT_EQ(LazyModule::tableIfLoadable("heif"), heif);
  EXPECT_TRUE(LazyModule::isLoaded("heif"));
}

}  // namespace
}  // namespace tovi
