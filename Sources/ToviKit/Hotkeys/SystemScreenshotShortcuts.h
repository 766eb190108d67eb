#pragma once

#include "ToviKit/Hotkeys/KeyCombo.h"
#include "ToviKit/PropertyList/PlistValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <map>
#include <optional>

// The system's own screenshot shortcuts as symbolic hot-key entries: their ids and
// default bindings, switching them off in the symbolic hot-key dictionary, and the
// backup that puts them back exactly as they were. Pure functions; reading and
// writing the system's preferences is the caller's work.
//
// The dictionary maps an id in decimal ("30") to an entry:
//   {"enabled": Boolean, "value": {"parameters": [character, key code, flags], "type": "standard"}}
namespace tovi::SystemScreenshotShortcuts {

// ⇧⌘3, ⌃⇧⌘3, ⇧⌘4, ⌃⇧⌘4, ⇧⌘6, ⇧⌘5; every operation walks them in this order.
inline constexpr std::array<qint64, 6> ids{28, 29, 30, 31, 181, 184};

// The parameters written for an id of `ids` that has no entry yet: the key's
// character, its key code and its modifier flags (shift 0x20000, control 0x40000,
// command 0x100000).
const std::map<qint64, std::array<qint64, 3>>& defaults();

// The combination an id of `ids` stands for (KeyCombo::systemScreen for 28, ...);
// none for any other id.
std::optional<KeyCombo> combo(qint64 id);

// Each id's entry before a takeover; none where there was no entry.
using Backup = std::map<qint64, std::optional<PlistValue::Dictionary>>;

// One key per id of `ids`: its entry when that is a dictionary, else none.
Backup backup(const PlistValue::Dictionary& hotkeys);
// Every id's entry switched off ("enabled" false); an id without a dictionary entry
// gets a new one with the default binding. Everything else is kept.
PlistValue::Dictionary disabled(const PlistValue::Dictionary& hotkeys);
// The ids' entries put back from the backup; an id that the backup holds as none,
// or does not hold, is removed. Other keys are kept.
PlistValue::Dictionary restored(const PlistValue::Dictionary& hotkeys, const Backup& backup);
// Whether the id's shortcut is on: yes without a dictionary entry; else its
// "enabled" Boolean, or an integer that is not zero; any other "enabled" counts as on.
bool isEnabled(qint64 id, const PlistValue::Dictionary& hotkeys);

// The stored form: a binary property list mapping each id in decimal to its entry
// or to the string "absent". Nothing when it cannot be written.
std::optional<QByteArray> encode(const Backup& backup);
// A backup from a property list in any format. Nothing unless the root is a
// dictionary; keys that are no decimal 64-bit integer are skipped, and a value that
// is not a dictionary reads as none.
std::optional<Backup> decode(QByteArrayView bytes);

}  // namespace tovi::SystemScreenshotShortcuts
