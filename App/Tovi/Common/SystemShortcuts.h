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

namespace SystemShortcuts {

// What the take-over needs of the desktop, handed to each operation: the real one is
// X11ShortcutsDesktop, tests stand in for it.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // The desktop's settings of its symbolic hot keys, read afresh (empty when missing).
  virtual PlistValue::Dictionary readHotkeys() const = 0;
  // Writes them and makes them durable; whether they are stored.
  virtual bool writeHotkeys(const PlistValue::Dictionary& hotkeys) = 0;
  // Whether the shortcut of an id is in force right now; none when that cannot be asked.
  virtual std::optional<bool> isLive(qint64 id) const = 0;
  // Whether setLive() can switch a shortcut at once; where it cannot, only the settings
  // change.
  virtual bool canSetLive() const = 0;
  // Switches the shortcut of an id on or off at once; only where canSetLive().
  virtual void setLive(qint64 id, bool enabled) = 0;
  // Makes the desktop read its changed settings, without waiting.
  virtual void reloadSettings() = 0;
};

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
bool takeOver(Desktop& desktop, DefaultsStore& store);
// Puts the shortcuts back from the backup and drops it; true with no backup. An
// unreadable backup restores the system defaults (the six entries removed). False, the
// backup kept, when the settings could not be written.
bool restore(Desktop& desktop, DefaultsStore& store);
// At launch, while the standard keys are in use (`useStandardKeys`) and the shortcuts taken
// over: switches off live whatever shortcut is in force again (or cannot be asked).
// Settings untouched.
void reapplyIfNeeded(Desktop& desktop, bool useStandardKeys, const DefaultsStore& store);

// The self-check: really takes the shortcuts over and gives them back, on a scratch
// preferences suite that it first hands to `useScratch` (the application's settings are
// kept there from then on, never in the user's), registering a hot key with `center`
// between, writes a four-line report to `report` and quits the application.
void runCheck(HotkeyCenter& center, const QString& report,
              const std::function<void(std::shared_ptr<DefaultsStore> scratch)>& useScratch);

}  // namespace SystemShortcuts

}  // namespace tovi
