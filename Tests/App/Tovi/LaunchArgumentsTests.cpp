// Which command-line mode a launch runs.
#include "Tovi/LaunchArguments.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace LaunchArguments;

// Flattens a mode and its values into one string, so that a table row checks both the chosen mode
// and what it was given. An alternative matched by none of the three tests reads as "normal".
QString describe(const Mode& mode) {
  if (const auto* m = std::get_if<SaveCheck>(&mode))
    return QStringLiteral("save ") + m->folder + ' ' + m->report;
  if (const auto* m = std::get_if<SystemKeysCheck>(&mode)) return QStringLiteral("keys ") + m->report;
  if (const auto* m = std::get_if<Snapshots>(&mode)) return QStringLiteral("snapshots ") + m->folder;
  return QStringLiteral("normal");
}

// The rows fix the precedence: a complete save check wins even when it is written after a complete
// keys check. A flag without enough values yields to the next mode, so a snapshot folder followed
// by a bare keys flag gives "snapshots /out". Values are taken as they stand, even when they look
// like flags: after "/a", "--check-system-keys" becomes the report.
TEST(LaunchArguments, DispatchTable) {
  const struct {
    QStringList arguments;
    QString mode;
  } cases[] = {
      {{"pictavo"}, "normal"},
      {{"pictavo", "--check-save", "/a", "/b"}, "save /a /b"},
      {{"pictavo", "--check-save", "/a"}, "normal"},
      {{"pictavo", "--check-save", "/a", "--check-system-keys"}, "save /a --check-system-keys"},
      {{"pictavo", "--check-save", "/a", "--snapshot-windows", "/out"}, "save /a --snapshot-windows"},
      {{"pictavo", "--check-save", "/a"}, "normal"},
      {{"pictavo", "--check-system-keys"}, "normal"},
      {{"pictavo", "--check-system-keys", "/r"}, "keys /r"},
      {{"pictavo", "--snapshot-windows", "/out", "--check-system-keys"}, "snapshots /out"},
      {{"pictavo", "--check-system-keys", "/r", "--check-save", "/a", "/b"}, "save /a /b"},
      {{"pictavo", "--snapshot-windows"}, "normal"},
      {{"pictavo", "--snapshot-windows", "/one", "--snapshot-windows", "/two"}, "snapshots /one"},
      // Argument 0 is searched too.
      {{"--check-system-keys", "/r"}, "keys /r"},
      // The first occurrence counts, even when a later one has its values.
      {{"pictavo", "--check-save", "/a", "/b", "--check-save"}, "save /a /b"},
      {{"pictavo", "--check-save=/a", "/b", "/c"}, "normal"},
      {{"pictavo", "--launched-at-login"}, "normal"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(mode(c.arguments)), c.mode) << c.arguments.join(' ').toStdString();
}

TEST(LaunchArguments, SnapshotFolderAndLoginMarker) {
  EXPECT_EQ(snapshotFolder({"pictavo", "--snapshot-windows", "/out"}), QStringLiteral("/out"));
  // A flag without its folder gives the same empty answer as no flag at all.
  EXPECT_EQ(snapshotFolder({"pictavo", "--snapshot-windows"}), std::nullopt);
  EXPECT_EQ(snapshotFolder({"pictavo"}), std::nullopt);
  EXPECT_TRUE(launchedAtLogin({"pictavo", "--launched-at-login"}));
  EXPECT_FALSE(launchedAtLogin({"pictavo"}));
  // The marker has to match a whole argument; a value joined to it with "=" makes it a different
  // one.
  EXPECT_FALSE(launchedAtLogin({"pictavo", "--launched-at-login=1"}));
}

}  // namespace
}  // namespace tovi
