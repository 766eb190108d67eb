#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <QLatin1String>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Taking over the desktop's own screenshot shortcuts (⇧⌘3, ⇧⌘4, ⇧⌘5 and their
// relatives) and giving them back exactly as they were. The shortcuts' settings are a
// symbolic hot-key dictionary (see SystemScreenshotShortcuts); while they are taken over,
// their backup sits in the preferences' store, and its presence is the taken-over state.
// Also the "--check-system-keys" self-check. Main thread only.
namespace tovi {

class DefaultsStore;
class HotkeyCenter;
class Notifier;

namespace SystemShortcuts {

// What the take-over needs of the desktop, handed to each operation. Each part can be stood
// in for (tests).
struct Desktop {
  // The desktop's settings of its symbolic hot keys, read afresh (empty when missing).
  std::function<PlistValue::Dictionary()> readHotkeys;
  // Writes them and makes them durable; whether they are stored.
  std::function<bool(const PlistValue::Dictionary&)> writeHotkeys;
  // Whether the shortcut of an id is in force right now; none when that cannot be asked.
  std::function<std::optional<bool>(qint64 id)> isLive;
  // Switches the shortcut of an id on or off at once. Empty: the desktop cannot.
  std::function<void(qint64 id, bool enabled)> setLive;
  // Makes the desktop read its changed settings, without waiting. Empty: nothing to do.
  std::function<void()> reloadSettings;
};

// The X11 desktop. Its settings are a suite of our store standing in for the system
// domain ("com.apple.symbolichotkeys", key "AppleSymbolicHotKeys"); a shortcut is in
// force while another program holds its combination (asked with a key grab, never for
// a combination we hold ourselves, which no other program can have then); no program's
// grab can be switched off from outside, and there is no settings reload. `center` holds
// our combinations and asks for the others; it must outlive the desktop.
Desktop x11Desktop(HotkeyCenter& center);

// The key of the backup in the preferences' store, which every operation is handed.
inline constexpr QLatin1String backupKey{"systemScreenshotShortcutsBackup"};

// Whether the shortcuts are taken over: a backup is stored.
bool isTakenOver(const DefaultsStore& store);
// Whether none of the six shortcuts is in force; false as soon as one is, or cannot be
// asked.
bool systemKeysOff(const Desktop& desktop);

// Stores the backup (unless one is stored: repeated take-overs keep the state from before
// the first), switches the shortcuts off in the settings and live, and has the desktop
// reload. True when the settings were written and no shortcut is in force; else logs and
// returns false, the backup staying stored. When no backup exists and none can be
// stored, nothing is switched off (false).
bool takeOver(const Desktop& desktop, DefaultsStore& store);
// Puts the shortcuts back from the backup and drops it; true with no backup. An
// unreadable backup restores the system defaults (the six entries removed). False, the
// backup kept, when the settings could not be written.
bool restore(const Desktop& desktop, DefaultsStore& store);
// At launch, while the standard keys are in use (`useStandardKeys`) and the shortcuts taken
// over: switches off live whatever shortcut is in force again (or cannot be asked).
// Settings untouched.
void reapplyIfNeeded(const Desktop& desktop, bool useStandardKeys, const DefaultsStore& store);
// The user's choice from onboarding and the shortcut settings: takes the shortcuts over
// (on a failure telling the user through `notifier` how to switch them off by hand) or
// restores them, then registers the application's hot keys again with `registerHotkeys`.
void apply(const Desktop& desktop, bool on, DefaultsStore& store, Notifier& notifier,
           const std::function<void()>& registerHotkeys);

// The self-check: really takes the shortcuts over and gives them back, on a scratch
// preferences suite that it first hands to `useScratch` (the application's settings are
// kept there from then on, never in the user's), registering a hot key with `center`
// between, writes a four-line report to `report` and quits the application.
void runCheck(HotkeyCenter& center, const QString& report,
              const std::function<void(std::shared_ptr<DefaultsStore> scratch)>& useScratch);

}  // namespace SystemShortcuts

}  // namespace tovi
