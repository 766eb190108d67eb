// Which command-line mode a launch runs.
#include "Tovi/Common/LaunchArguments.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace LaunchArguments;

QString describe(const Mode& mode) {
  if (const auto* m = std::get_if<SaveCheck>(&mode))
    return QStringLiteral("save ") + m->folder + ' ' + m->report;
  if (const auto* m = std::get_if<SystemKeysCheck>(&mode)) return QStringLiteral("keys ") + m->report;
  if (const auto* m = std::get_if<Snapshots>(&mode)) return QStringLiteral("snapshots ") + m->folder;
  return QStringLiteral("normal");
}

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
  EXPECT_EQ(snapshotFolder({"pictavo", "--snapshot-windows"}), std::nullopt);
  EXPECT_EQ(snapshotFolder({"pictavo"}), std::nullopt);
  EXPECT_TRUE(launchedAtLogin({"pictavo", "--launched-at-login"}));
  EXPECT_FALSE(launchedAtLogin({"pictavo"}));
  EXPECT_FALSE(launchedAtLogin({"pictavo", "--launched-at-login=1"}));
}

TEST(LaunchArguments, HelpAndVersionAreOptionsNotValuesOfAFlag) {
  const struct {
    QStringList arguments;
    std::optional<Question> question;
  } cases[] = {
      {{"pictavo"}, std::nullopt},
      {{"pictavo", "--help"}, Question::help},
      {{"pictavo", "-h"}, Question::help},
      {{"pictavo", "--version"}, Question::version},
      // The first one asked counts, wherever it stands, unknown options before it or not.
      {{"pictavo", "--version", "--help"}, Question::version},
      {{"pictavo", "--launched-at-login", "-platform", "offscreen", "--hlep", "-h"}, Question::help},
      // A folder or report may have any name.
      {{"pictavo", "--snapshot-windows", "--help"}, std::nullopt},
      {{"pictavo", "--check-save", "-h", "--version"}, std::nullopt},
      {{"pictavo", "--check-system-keys", "--version", "-h"}, Question::help},
      // A flag short of its values is passed over, as the launch passes it over.
      {{"pictavo", "--check-save", "--help"}, Question::help},
      // Argument 0 is the program, whatever it is called; near misses are not asked.
      {{"--help"}, std::nullopt},
      {{"pictavo", "--help=1", "-help", "--Version", "help"}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(question(c.arguments), c.question) << c.arguments.join(' ').toStdString();
}

TEST(LaunchArguments, UnknownOptionIsTheFirstDashedArgumentThatIsNeitherOursNorAValue) {
  const struct {
    QStringList arguments;
    std::optional<QString> unknown;
  } cases[] = {
      {{"pictavo"}, std::nullopt},
      {{"pictavo", "--launched-at-login", "--help", "-h", "--version"}, std::nullopt},
      {{"pictavo", "--check-save", "-a", "-b", "--snapshot-windows", "-c", "--check-system-keys", "-d"},
       std::nullopt},
      // Words are not options; only what starts with "-" is checked.
      {{"pictavo", "picture.png"}, std::nullopt},
      {{"pictavo", "--hlep"}, "--hlep"},
      {{"pictavo", "-", "--x"}, "-"},
      {{"pictavo", "--launched-at-login=1"}, "--launched-at-login=1"},
      {{"pictavo", "--snapshot-windows", "/out", "-v", "--w"}, "-v"},
      // Short of its values, a flag takes none: what follows is read as it stands.
      {{"pictavo", "--check-save", "-x"}, "-x"},
      {{"-x"}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unknownOption(c.arguments), c.unknown) << c.arguments.join(' ').toStdString();
}

TEST(LaunchArguments, UsageNamesEveryOptionWithItsValues) {
  const QString text = usage();
  for (const char* option : {"-h, --help", "--version", "--launched-at-login", "--check-save FOLDER REPORT",
                             "--snapshot-windows FOLDER", "--check-system-keys REPORT"})
    EXPECT_TRUE(text.contains(QLatin1String(option))) << option;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: pictavo")));
  for (const QString& line : text.split(u'\n')) EXPECT_LE(line.size(), 90) << line.toStdString();
}

}  // namespace
}  // namespace tovi
