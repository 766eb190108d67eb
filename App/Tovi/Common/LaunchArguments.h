#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the command line asks of a launch. Flags are found by exact match at any
// position, argument 0 included, the first occurrence counting.
namespace tovi::LaunchArguments {

// "--check-save <folder> <report>"
struct SaveCheck {
  QString folder;
  QString report;
  friend bool operator==(const SaveCheck&, const SaveCheck&) = default;
};
// "--check-system-keys <report>"
struct SystemKeysCheck {
  QString report;
  friend bool operator==(const SystemKeysCheck&, const SystemKeysCheck&) = default;
};
// "--snapshot-windows <folder>"
struct Snapshots {
  QString folder;
  friend bool operator==(const Snapshots&, const Snapshots&) = default;
};
struct NormalStart {
  friend bool operator==(const NormalStart&, const NormalStart&) = default;
};
using Mode = std::variant<SaveCheck, SystemKeysCheck, Snapshots, NormalStart>;

// The marker the login item's autostart entry passes.
inline constexpr const char* loginMarker = "--launched-at-login";

// The first mode whose flag is followed by all its values, in the order save check,
// system-keys check, snapshots; a flag short of values is passed over.
Mode mode(const QStringList& arguments);
// The argument after the first "--snapshot-windows"; none when the flag is absent or last.
std::optional<QString> snapshotFolder(const QStringList& arguments);
// Whether the login item started this launch.
bool launchedAtLogin(const QStringList& arguments);

// What a command line can ask without starting the program: help or the version.
enum class Question { help, version };
// The first "-h", "--help" or "--version" after argument 0, values of a mode's flag not
// counted; none when there is none. Answered before anything starts, without a display.
std::optional<Question> question(const QStringList& arguments);
// The first argument that looks like an option ("-" first) and is none of ours, nor a
// value of one of our flags; none when every option is known. `arguments` are those left
// once Qt has taken its own (-platform, -display, …).
std::optional<QString> unknownOption(const QStringList& arguments);
// What "--help" prints: how to start the program and every option.
QString usage();

}  // namespace tovi::LaunchArguments
