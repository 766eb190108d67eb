/*
 * Edits a copy of the symbolic hot-key dictionary to switch six shortcuts off and back on, and
 * turns the saved entries into bytes and back. A caller takes backup before disabled, since
 * disabled overwrites the enabled flags, and later hands that backup, possibly stored through
 * encode and decode, to restored. The input dictionaries stay unchanged; keys outside ids are
 * carried over as they are.
 */
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

#include <algorithm>
#include <charconv>

namespace tovi::SystemScreenshotShortcuts {

namespace {

const QString enabledKey = QStringLiteral("enabled");
const QString absentMark = QStringLiteral("absent");

QString keyOf(qint64 id) { return QString::number(id); }

// The id's entry when it is a dictionary.
const PlistValue::Dictionary* entry(const PlistValue::Dictionary& hotkeys, qint64 id) {
  const auto found = hotkeys.find(keyOf(id));
  // The pointer refers into hotkeys and holds only while that dictionary is unchanged.
  return found == hotkeys.end() ? nullptr : found->second.get<PlistValue::Dictionary>();
}

// A decimal integer: an optional sign, then one or more ASCII digits, in 64-bit range.
std::optional<qint64> parseId(const QString& key) {
  const QByteArray text = key.toLatin1();
  if (key.isEmpty() || text.size() != key.size()) return std::nullopt;
  const char* begin = text.constData();
  const char* end = begin + text.size();
  const char* digits = (*begin == '+' || *begin == '-') ? begin + 1 : begin;
  // Without the digit test "+-5" would pass, as from_chars below sees "-5" once the plus is
  // skipped. A lone sign has no digits and gives nothing.
  if (digits == end || !std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // from_chars takes a minus sign but no plus sign.
  qint64 id = 0;
  const auto result = std::from_chars(*begin == '+' ? digits : begin, end, id);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return id;
}

}  // namespace

const std::map<qint64, std::array<qint64, 3>>& defaults() {
  // For id 30 the values are 52, the character code of "4", key code 21, and 0x120000, shift plus
  // command; 0x160000 adds control.
  static const std::map<qint64, std::array<qint64, 3>> table{
      {28, {51, 20, 0x120000}}, {29, {51, 20, 0x160000}},  {30, {52, 21, 0x120000}},
      {31, {52, 21, 0x160000}}, {181, {54, 22, 0x120000}}, {184, {53, 23, 0x120000}},
  };
  return table;
}

Backup backup(const PlistValue::Dictionary& hotkeys) {
  Backup result;
  for (const qint64 id : ids) {
    const auto* found = entry(hotkeys, id);
    result[id] = found ? std::optional(*found) : std::nullopt;
  }
  return result;
}

PlistValue::Dictionary disabled(const PlistValue::Dictionary& hotkeys) {
  PlistValue::Dictionary result = hotkeys;
  for (const qint64 id : ids) {
    const auto* found = entry(hotkeys, id);
    PlistValue::Dictionary updated;
    if (found) {
      // An existing entry keeps its value, so a binding the user changed survives; only enabled is
      // replaced below.
      updated = *found;
    } else {
      const auto& parameters = defaults().at(id);
      updated.insert_or_assign(
          QStringLiteral("value"),
          PlistValue::Dictionary{
              {QStringLiteral("parameters"), PlistValue::Array{parameters[0], parameters[1], parameters[2]}},
              {QStringLiteral("type"), QStringLiteral("standard")}});
    }
    updated.insert_or_assign(enabledKey, false);
    result.insert_or_assign(keyOf(id), std::move(updated));
  }
  return result;
}

PlistValue::Dictionary restored(const PlistValue::Dictionary& hotkeys, const Backup& backup) {
  PlistValue::Dictionary result = hotkeys;
  for (const qint64 id : ids) {
    const auto saved = backup.find(id);
    if (saved != backup.end() && saved->second) {
      result.insert_or_assign(keyOf(id), *saved->second);
    } else {
      // Takes out the entry that disabled added for an id that had none.
      result.erase(keyOf(id));
    }
  }
  return result;
}

bool isEnabled(qint64 id, const PlistValue::Dictionary& hotkeys) {
  const auto* found = entry(hotkeys, id);
  if (!found) return true;
  const auto enabled = found->find(enabledKey);
  if (enabled == found->end()) return true;
  if (const bool* flag = enabled->second.get<bool>()) return *flag;
  if (const qint64* number = enabled->second.get<qint64>()) return *number != 0;
  return true;
}

std::optional<QByteArray> encode(const Backup& backup) {
  PlistValue::Dictionary root;
  for (const auto& [id, saved] : backup) {
    // An id without an entry is still written, as "absent"; decode reads that string, like any
    // value that is not a dictionary, as none.
    root.insert_or_assign(keyOf(id), saved ? PlistValue(*saved) : PlistValue(absentMark));
  }
  return PlistValue(std::move(root)).binaryData();
}

std::optional<Backup> decode(QByteArrayView bytes) {
  const auto parsed = PlistValue::fromData(bytes);
  const auto* root = parsed ? parsed->get<PlistValue::Dictionary>() : nullptr;
  if (!root) return std::nullopt;
  Backup result;
  for (const auto& [key, value] : *root) {
    const auto id = parseId(key);
    if (!id) continue;
    const auto* saved = value.get<PlistValue::Dictionary>();
    // Ids outside the six are kept too, but restored never looks them up.
    result[*id] = saved ? std::optional(*saved) : std::nullopt;
  }
  return result;
}

}  // namespace tovi::SystemScreenshotShortcuts
