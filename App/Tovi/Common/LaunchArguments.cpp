/*
 * Answers what a command line asks of a launch, from the argument list alone and without keeping
 * state. There are two ways of looking: mode(), snapshotFolder() and launchedAtLogin() search the
 * whole list for a flag by exact match, while question() and unknownOption() step through it with
 * walk(), which jumps over the values of known flags. Only walk() consults the options table, so a
 * new flag needs a row there as well as its own lookup.
 */
#include "Tovi/Common/LaunchArguments.h"

namespace tovi::LaunchArguments {

namespace {

// The `count` arguments after the first `flag`; none when the flag is absent or they
// are not all there.
std::optional<QStringList> valuesAfter(const QStringList& arguments, const QString& flag, qsizetype count) {
  const qsizetype at = arguments.indexOf(flag);
  // The last value sits at index at + count, which must lie inside the list. With the flag at 1
  // and count 2, four arguments are enough (1 + 2 < 4) and three are not.
  if (at < 0 || at + count >= arguments.size()) return std::nullopt;
  return arguments.mid(at + 1, count);
}

// Every option of ours and how many values follow it.
struct Option {
  const char* name;
  qsizetype values;
};
// A flag missing here is reported by unknownOption(), and a wrong count makes walk() take values
// for options or options for values.
constexpr Option options[] = {
    {"--check-save", 2}, {"--check-system-keys", 1}, {"--snapshot-windows", 1}, {loginMarker, 0}, {"-h", 0},
    {"--help", 0},       {"--version", 0},
};

// Calls `visit` with each argument after argument 0 that is not a value of a flag before
// it, and the option it is (none for any other argument), until `visit` returns true.
// A flag without all its values is passed over, as mode() passes it over.
template <typename Visit>
void walk(const QStringList& arguments, Visit visit) {
  for (qsizetype at = 1; at < arguments.size(); ++at) {
    const QString& argument = arguments[at];
    const Option* known = nullptr;
    for (const Option& option : options)
      if (argument == QLatin1String(option.name)) known = &option;
    // The flag itself is visited before its values are jumped over, so a visitor sees the flag but
    // not what belongs to it.
    if (visit(argument, known)) return;
    // For "--check-save a b --help" at index 1 this moves to 3 and the loop goes on to "--help" at
    // 4. In "--check-save --help" the values are not all there, nothing is skipped, and "--help"
    // is visited as an option.
    if (known && at + known->values < arguments.size()) at += known->values;
  }
}

}  // namespace

Mode mode(const QStringList& arguments) {
  // The order of these tests decides when several flags are complete: a save check wins over a
  // system-keys check, and both over snapshots, wherever they stand on the line.
  if (const auto values = valuesAfter(arguments, QStringLiteral("--check-save"), 2)) {
    return SaveCheck{values->at(0), values->at(1)};
  }
  if (const auto values = valuesAfter(arguments, QStringLiteral("--check-system-keys"), 1)) {
    return SystemKeysCheck{values->at(0)};
  }
  if (const std::optional<QString> folder = snapshotFolder(arguments)) return Snapshots{*folder};
  return NormalStart{};
}

std::optional<QString> snapshotFolder(const QStringList& arguments) {
  const auto values = valuesAfter(arguments, QStringLiteral("--snapshot-windows"), 1);
  return values ? std::optional(values->at(0)) : std::nullopt;
}

bool launchedAtLogin(const QStringList& arguments) { return arguments.contains(QLatin1String(loginMarker)); }

std::optional<Question> question(const QStringList& arguments) {
  std::optional<Question> found;
  walk(arguments, [&found](const QString& argument, const Option* known) {
    if (!known) return false;
    // Setting the result ends the walk, so the earlier of "--help" and "--version" is the one
    // answered.
    if (argument == u"-h" || argument == u"--help") found = Question::help;
    if (argument == u"--version") found = Question::version;
    return found.has_value();
  });
  return found;
}

std::optional<QString> unknownOption(const QStringList& arguments) {
  std::optional<QString> found;
  walk(arguments, [&found](const QString& argument, const Option* known) {
    // Words without a leading "-" are let through, and a value such as "-out" after a complete
    // flag never gets here.
    if (!known && argument.startsWith(u'-')) found = argument;
    return found.has_value();
  });
  return found;
}

// Written by hand rather than built from the options table, so a change to either has to be
// carried over to the other.
QString usage() {
  return QStringLiteral(
      "Usage: pictavo [OPTION]\n"
      "\n"
      "Pictavo takes screenshots and screen recordings on an X11 desktop. Started without\n"
      "options it stays in the tray and waits for its keyboard shortcuts; started again, it\n"
      "brings the running Pictavo forward.\n"
      "\n"
      "Options:\n"
      "  -h, --help                  show this help and exit\n"
      "  --version                   show the version and exit\n"
      "  --launched-at-login         start without opening a window (the login item's start)\n"
      "  --check-save FOLDER REPORT  check that captures are saved into FOLDER, across two\n"
      "                              runs with the same arguments: the first chooses FOLDER\n"
      "                              and quits, the second saves a test capture there and\n"
      "                              quits; each adds its findings to the file REPORT\n"
      "  --snapshot-windows FOLDER   save a picture of every window, staged over made-up\n"
      "                              content, into FOLDER, with a report.txt, then quit\n"
      "  --check-system-keys REPORT  take the standard screenshot keys over and give them\n"
      "                              back, writing how each step went to the file REPORT,\n"
      "                              then quit\n"
      "\n"
      "The checks and the snapshots keep their settings apart from yours. Qt's own options\n"
      "(-platform, -display, ...) are understood too.\n");
}

}  // namespace tovi::LaunchArguments
