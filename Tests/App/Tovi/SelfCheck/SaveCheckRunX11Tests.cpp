// The built application's "--check-save" on the shared X server, as a new user runs it.
#include "SaveCheckRun.h"

namespace tovi {
namespace {

using SaveCheckOnX11 = test::SaveCheckRun;

TEST_F(SaveCheckOnX11, SavesIntoTheChosenFolderAndKeepsTheFileAfterADrag) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  const QString folder = path(QStringLiteral("shots"));
  ASSERT_TRUE(QDir().mkpath(folder));
  expectACompleteCheck(folder, folder);
}

}  // namespace
}  // namespace tovi
