/*
 * Reads and writes the screenshot shortcuts' settings as one dictionary in a named suite of the
 * store, and works out from the hotkey center whether a shortcut is in force.
 */
#include "Tovi/Common/X11ShortcutsDesktop.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

namespace tovi {

namespace {

const QString hotkeysKey = QStringLiteral("AppleSymbolicHotKeys");
const QString domainSuite = QStringLiteral("com.apple.symbolichotkeys");

}  // namespace

PlistValue::Dictionary X11ShortcutsDesktop::readHotkeys() const {
  const auto suite = DefaultsStore::suite(domainSuite);
  // A missing entry reads as an empty dictionary.
  return suite->get<PlistValue::Dictionary>(hotkeysKey).value_or(PlistValue::Dictionary{});
}

bool X11ShortcutsDesktop::writeHotkeys(const PlistValue::Dictionary& hotkeys) {
  return DefaultsStore::suite(domainSuite)->set(hotkeysKey, hotkeys);
}

std::optional<bool> X11ShortcutsDesktop::isLive(qint64 id) const {
  const std::optional<KeyCombo> combo = SystemScreenshotShortcuts::combo(id);
  // Without a combination or a working center the answer is unknown, not false.
  if (!combo || !center_.isAvailable()) return std::nullopt;
  // Grabs are exclusive: while we hold the combination, no other program has it.
  if (center_.holds(*combo)) return false;
  // Live exactly when the probe returns false.
  return !center_.probe(*combo);
}

}  // namespace tovi
