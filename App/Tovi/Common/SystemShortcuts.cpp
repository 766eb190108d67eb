/*
 * Switches the desktop's screenshot shortcuts off and on again, both in its stored settings and
 * live, with the backup in the store as the record that links the calls. takeOver() saves that
 * backup before it changes anything and restore() drops it only after the settings are written, so
 * an interruption in between leaves something to restore from. reapplyIfNeeded() touches the live
 * state alone, and runCheck() drives takeOver() and restore() against a scratch store and reports
 * what it read back after each.
 */
#include "Tovi/Common/SystemShortcuts.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/X11ShortcutsDesktop.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/TextLines.h"
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace tovi::SystemShortcuts {

namespace S = SystemScreenshotShortcuts;

namespace {

// The self-check's hot-key id.
constexpr std::uint32_t checkHotkeyId = 77;

QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

void log(const QString& line) { qWarning().noquote() << line; }

// Each id's live state in order; none where it cannot be asked.
std::vector<std::optional<bool>> liveStates(const Desktop& desktop) {
  // Kept in the order of S::ids, so two results can be compared whole with ==, as runCheck() does.
  std::vector<std::optional<bool>> states;
  for (const qint64 id : S::ids) states.push_back(desktop.isLive(id));
  return states;
}

// Asks `enabled` for the new state of each id. Where the desktop cannot switch live this does
// nothing, and the change rests on the written settings and the reload.
template <typename Enabled>
void setLiveAll(Desktop& desktop, Enabled enabled) {
  if (!desktop.canSetLive()) return;
  for (const qint64 id : S::ids) desktop.setLive(id, enabled(id));
}

// "[a, b, ...]", each item as `format` writes it.
template <typename T, typename Format>
QString bracketed(const std::vector<T>& items, Format format) {
  QStringList texts;
  for (const T& item : items) texts << format(item);
  return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// "[Optional(true), nil, ...]", as the report has always written live states.
QString describe(const std::vector<std::optional<bool>>& states) {
  return bracketed(states, [](const std::optional<bool>& state) {
    return state ? QStringLiteral("Optional(%1)").arg(text(*state)) : QStringLiteral("nil");
  });
}

// An id's entry for comparing two states of the settings; "absent" when there is none.
PlistValue entryOf(const PlistValue::Dictionary& hotkeys, qint64 id) {
  const auto found = hotkeys.find(QString::number(id));
  // The placeholder makes an entry missing on both sides compare equal, while one that the restore
  // added or lost shows up as a difference.
  return found == hotkeys.end() ? PlistValue(QStringLiteral("absent")) : found->second;
}

// The scratch suite stays while it holds a backup that could not be put back: it is the
// only record of the user's shortcuts then.
void clearUnlessBackupLeft(DefaultsStore& scratch) {
  if (isTakenOver(scratch)) {
    log(QStringLiteral(
            "Pictavo: keeping %1, which holds the only backup of the system's screenshot shortcuts")
            .arg(scratch.filePath()));
    return;
  }
  scratch.removeDomain();
}

}  // namespace

// The stored bytes are not decoded here, so an unreadable backup still counts as taken over until
// restore() deals with it.
bool isTakenOver(const DefaultsStore& store) { return store.get<QByteArray>(backupKey).has_value(); }

bool systemKeysOff(const Desktop& desktop) {
  for (const qint64 id : S::ids) {
    const std::optional<bool> live = desktop.isLive(id);
    // An unknown state counts as on: off, off, unknown gives false at the third id.
    if (!live || *live) return false;
  }
  return true;
}

bool takeOver(Desktop& desktop, DefaultsStore& store) {
  const PlistValue::Dictionary hotkeys = desktop.readHotkeys();
  if (!isTakenOver(store)) {
    const std::optional<QByteArray> bytes = S::encode(S::backup(hotkeys));
    if (!bytes || !store.set(backupKey, *bytes)) {
      // Without a backup the shortcuts could never be given back: leave them on.
      store.remove(backupKey);
      log(QStringLiteral(
          "Pictavo: the system's screenshot shortcuts were left on: their backup could not be stored"));
      return false;
    }
  }
  // Live switching and the reload follow even when the write failed, so shortcuts can be off for
  // now although the settings were not stored; the result is false all the same.
  const bool written = desktop.writeHotkeys(S::disabled(hotkeys));
  setLiveAll(desktop, [](qint64) { return false; });
  desktop.reloadSettings();
  if (written && systemKeysOff(desktop)) return true;
  log(QStringLiteral("Pictavo: the system's screenshot shortcuts could not be turned off (written %1)")
          .arg(text(written)));
  return false;
}

bool restore(Desktop& desktop, DefaultsStore& store) {
  const std::optional<QByteArray> bytes = store.get<QByteArray>(backupKey);
  if (!bytes) return true;
  std::optional<S::Backup> backup = S::decode(*bytes);
  if (!backup) {
    // Staying taken over for good is worse than the system's own defaults.
    log(
        QStringLiteral("Pictavo: the backup of the system's screenshot shortcuts is unreadable; "
                       "restoring the system's defaults"));
    backup = S::backup({});
  }
  // Builds on the settings as they are now, not on those from the time of the take-over, and the
  // backup supplies the earlier state of the shortcuts.
  const PlistValue::Dictionary hotkeys = S::restored(desktop.readHotkeys(), *backup);
  const bool written = desktop.writeHotkeys(hotkeys);
  // The live state is worked out from the merged dictionary, so it agrees with what was just
  // written.
  setLiveAll(desktop, [&](qint64 id) { return S::isEnabled(id, hotkeys); });
  desktop.reloadSettings();
  // With the backup still stored, a later call can try again.
  if (!written) return false;
  store.remove(backupKey);
  return true;
}

void reapplyIfNeeded(Desktop& desktop, bool useStandardKeys, const DefaultsStore& store) {
  if (!useStandardKeys || !isTakenOver(store) || !desktop.canSetLive()) return;
  for (const qint64 id : S::ids) {
    const std::optional<bool> live = desktop.isLive(id);
    if (!live || *live) desktop.setLive(id, false);
  }
}

void runCheck(HotkeyCenter& center, const QString& report,
              const std::function<void(std::shared_ptr<DefaultsStore> scratch)>& useScratch) {
  X11ShortcutsDesktop desktop(center);
  // The backup of this run goes to a scratch suite; the user's settings stay untouched.
  const auto scratch =
      DefaultsStore::suite(DefaultsStore::bundleIdentifier + QStringLiteral(".systemkeys-check"));
  useScratch(scratch);
  // An earlier check that was cut short left the shortcuts off and their backup here.
  if (isTakenOver(*scratch) && !restore(desktop, *scratch)) {
    log(QStringLiteral("Pictavo: the shortcuts an earlier check took over could not be restored"));
  }

  // Read after the leftover of an earlier check was put back, so the comparison at the end is
  // against the user's own state and not a half-finished run.
  const PlistValue::Dictionary before = desktop.readHotkeys();
  const std::vector<std::optional<bool>> liveBefore = liveStates(desktop);
  std::vector<bool> entries;
  for (const qint64 id : S::ids) entries.push_back(before.contains(QString::number(id)));
  QStringList lines;
  lines << QStringLiteral("before: entries %1 live %2").arg(bracketed(entries, text), describe(liveBefore));

  // Empties the suite so that takeOver() records a fresh backup. If the restore above failed, the
  // old backup stays and takeOver() keeps it instead of saving the switched-off state over it.
  clearUnlessBackupLeft(*scratch);
  const bool taken = takeOver(desktop, *scratch);
  // Read back separately because `taken` alone does not tell which half failed: settings off with
  // one live state unknown gives "take over: false; prefs off true".
  const PlistValue::Dictionary after = desktop.readHotkeys();
  const bool prefsOff =
      std::none_of(S::ids.begin(), S::ids.end(), [&](qint64 id) { return S::isEnabled(id, after); });
  lines << QStringLiteral("take over: %1; prefs off %2; live %3")
               .arg(text(taken), text(prefsOff), describe(liveStates(desktop)));

  center.install();
  const bool registered = center.registerHotkey(KeyCombo::systemArea, checkHotkeyId, [] {});
  lines << QStringLiteral("Ctrl+Shift+4 registered for Pictavo: %1").arg(text(registered));

  // Releases the check's own Ctrl+Shift+4 before the desktop's shortcuts return, so the two do not
  // compete for the key. This drops every hot key of `center`, not just the one registered above.
  center.unregisterAll();
  const bool restored = restore(desktop, *scratch);
  const PlistValue::Dictionary afterRestore = desktop.readHotkeys();
  // Compares the entries of S::ids only; a change to another hot key during the run does not
  // count.
  const bool same = std::all_of(S::ids.begin(), S::ids.end(),
                                [&](qint64 id) { return entryOf(before, id) == entryOf(afterRestore, id); });
  const std::vector<std::optional<bool>> liveAfter = liveStates(desktop);
  lines << QStringLiteral("restore: %1; prefs as before: %2; live %3; live as before: %4")
               .arg(text(restored), text(same), describe(liveAfter), text(liveAfter == liveBefore));

  clearUnlessBackupLeft(*scratch);
  const Result<void, std::error_code> written = AtomicFile::replace(TextLines::utf8(lines), report);
  if (!written) {
    log(QStringLiteral("Pictavo: cannot write the report %1: %2")
            .arg(report, QString::fromLocal8Bit(written.error().message())));
  }
  // Also reached when a step or the report failed, so the outcome has to be read from the report
  // or the log.
  QCoreApplication::quit();
}

}  // namespace tovi::SystemShortcuts
