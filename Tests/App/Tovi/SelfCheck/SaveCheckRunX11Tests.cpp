// The built application's "--check-save" on the shared X server, as a new user runs it.
#include "SaveCheckRun.h"

namespace tovi {
namespace {

using SaveCheckOnX11 = test::SaveCheckRun;

TEST_F(SaveCheckOnX11, SavesIntoTheChosenFolderAndKeepsTheFileAfterADrag) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  // Relative to the working directory.
  expectACompleteCheck(QStringLiteral("./shots/"));
}

}  // namespace
}  // namespace tovi
