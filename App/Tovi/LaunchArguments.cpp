/*
 * Turns the argument list into the one mode the launch acts on, looking each flag up by exact
 * match and taking the values right after it. A flag with too few values counts as absent.
 */
#include "Tovi/LaunchArguments.h"

namespace tovi::LaunchArguments {

namespace {

// The `count` arguments after the first `flag`; none when the flag is absent or they
// are not all there.
std::optional<QStringList> valuesAfter(const QStringList& arguments, const QString& flag, qsizetype count) {
  const qsizetype at = arguments.indexOf(flag);
  // For "--check-save" at index 1 with two values, the list needs at least 4 entries: 1 + 2 >= 3
  // gives none.
  if (at < 0 || at + count >= arguments.size()) return std::nullopt;
  return arguments.mid(at + 1, count);
}

}  // namespace

Mode mode(const QStringList& arguments) {
  // This order decides when several complete flags are given, not their order on the command line.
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

}  // namespace tovi::LaunchArguments
