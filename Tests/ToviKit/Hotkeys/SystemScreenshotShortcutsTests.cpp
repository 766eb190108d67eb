/*
 * Checks the functions that switch off the system's six screenshot shortcuts and later put them
 * back, working on in-memory property-list dictionaries. The order of use is backup of the
 * original, encode to bytes, disabled for the time in between, then decode and restored; the last
 * test runs that whole path on random dictionaries. A backup maps an id to its entry, or to
 * nullopt when there was none, and restored removes what is marked so. An id appears as a
 * dictionary key in decimal text. The helpers at the top build the expected entries and the random
 * input.
 */
#include "Support/PlistPrinter.h"

#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

#include <gtest/gtest.h>

#include <random>

namespace S = tovi::SystemScreenshotShortcuts;
using tovi::PlistValue;
using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

namespace {

QString key(qint64 id) { return QString::number(id); }

// The entry that disabled writes when it finds no usable one: already off, with the parameters in
// the order character, key code, flags.
Dictionary defaultEntry(qint64 character, qint64 code, qint64 flags) {
  return Dictionary{{QStringLiteral("enabled"), false},
                    {QStringLiteral("value"),
                     Dictionary{{QStringLiteral("parameters"), Array{character, code, flags}},
                                {QStringLiteral("type"), QStringLiteral("standard")}}}};
}

// Differs from the default entries in its character and key code and has an extra note key, so a
// test notices if an entry is rebuilt instead of kept.
Dictionary customEntry(bool enabled) {
  return Dictionary{{QStringLiteral("enabled"), enabled},
                    {QStringLiteral("value"),
                     Dictionary{{QStringLiteral("parameters"), Array{65535, 99, 0x120000}},
                                {QStringLiteral("type"), QStringLiteral("standard")}}},
                    {QStringLiteral("note"), QStringLiteral("kept")}};
}

QByteArray binary(const Dictionary& root) { return PlistValue(root).binaryData().value(); }

// Random property-list values of every kind, for the round-trip property.
class RandomPlist {
 public:
  // A fixed seed repeats the same values on one build; the standard leaves the distributions'
  // results to the library, so another platform may see others.
  explicit RandomPlist(unsigned seed) : engine_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

  QString text() {
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("30"), QStringLiteral("Ü"),
                                     QStringLiteral("⌘"), QStringLiteral(" "), QStringLiteral("😀")};
    // Joins zero to four pieces, so the empty text can occur, and so can "30", which is one of the
    // six ids.
    QString s;
    for (int n = below(5); n > 0; --n) s += pieces[below(6)];
    return s;
  }

  PlistValue value(int depth) {
    // Past depth 2 cases 6 and 7, the two that nest, can no longer be drawn, which ends the
    // recursion. An array adds one level and a dictionary two, one here and one for its values.
    switch (below(depth > 2 ? 6 : 8)) {
      case 0: return below(2) == 1;
      case 1: return std::uniform_int_distribution<qint64>()(engine_);
      case 2: return std::uniform_real_distribution<double>(-1e9, 1e9)(engine_);
      case 3: return text();
      case 4: return text().toUtf8();
      case 5:
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
            .addMSecs(std::uniform_int_distribution<qint64>(-1'000'000'000'000, 1'000'000'000'000)(engine_));
      case 6: {
        Array array;
        for (int n = below(4); n > 0; --n) array.push_back(value(depth + 1));
        return array;
      }
      default: return dictionary(depth + 1);
    }
  }

  Dictionary dictionary(int depth) {
    Dictionary d;
    // A text drawn twice replaces the earlier value, so fewer entries than were drawn can result.
    for (int n = below(4); n > 0; --n) d.insert_or_assign(text(), value(depth + 1));
    return d;
  }

  // A symbolic hot-key dictionary: some of the six ids with entries or junk, and other ids.
  Dictionary hotkeys() {
    Dictionary d;
    for (const qint64 id : S::ids) {
      // Equal chances of no entry, a well-formed one, a random dictionary and a value of random
      // kind, which may again be a dictionary.
      switch (below(4)) {
        case 0: break;
        case 1: d.insert_or_assign(key(id), customEntry(below(2) == 1)); break;
        case 2: d.insert_or_assign(key(id), dictionary(0)); break;
        default: d.insert_or_assign(key(id), value(0)); break;
      }
    }
    // These ids can hit one of the six as well and then overwrite what the loop above chose.
    for (int n = below(4); n > 0; --n) d.insert_or_assign(key(below(300)), value(0));
    return d;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace

TEST(SystemScreenshotShortcuts, IdsAndDefaultsMatchTheSystemCombos) {
  EXPECT_EQ(S::ids, (std::array<qint64, 6>{28, 29, 30, 31, 181, 184}));
  // Character, key code, flags: 51 is the digit 3 and 20 its key. The flags of 29 and 31 exceed
  // those of 28 and 30 by 262144, or 0x40000.
  const std::map<qint64, std::array<qint64, 3>> expected{
      {28, {51, 20, 1179648}}, {29, {51, 20, 1441792}}, {30, {52, 21, 1179648}},
      {31, {52, 21, 1441792}}, {181, {54, 22, 1179648}}, {184, {53, 23, 1179648}}};
  EXPECT_EQ(S::defaults(), expected);
  // Each default binding is the key of the matching system preset.
  const std::map<qint64, tovi::KeyCombo> presets{
      {28, tovi::KeyCombo::systemScreen}, {29, tovi::KeyCombo::systemScreenCopy},
      {30, tovi::KeyCombo::systemArea},   {31, tovi::KeyCombo::systemAreaCopy},
      {181, tovi::KeyCombo::systemWindow}, {184, tovi::KeyCombo::systemPanel}};
  for (const auto& [id, parameters] : S::defaults()) {
    EXPECT_EQ(qint64(presets.at(id).keyCode), parameters[1]) << id;
    // The character must be what the key prints: for id 28, 51 gives "3", and so does keyName(20).
    EXPECT_EQ(tovi::KeyCombo::keyName(presets.at(id).keyCode), QString(QChar(char16_t(parameters[0])))) << id;
    EXPECT_EQ(S::combo(id), presets.at(id)) << id;
  }
  EXPECT_EQ(S::combo(32), std::nullopt);
}

TEST(SystemScreenshotShortcuts, DisabledOfEmptyWritesTheSixDefaultEntries) {
  const Dictionary expected{
      {QStringLiteral("28"), defaultEntry(51, 20, 1179648)},  {QStringLiteral("29"), defaultEntry(51, 20, 1441792)},
      {QStringLiteral("30"), defaultEntry(52, 21, 1179648)},  {QStringLiteral("31"), defaultEntry(52, 21, 1441792)},
      {QStringLiteral("181"), defaultEntry(54, 22, 1179648)}, {QStringLiteral("184"), defaultEntry(53, 23, 1179648)},
  };
  EXPECT_EQ(S::disabled({}), expected);
  for (const qint64 id : S::ids) EXPECT_FALSE(S::isEnabled(id, S::disabled({})));
}

TEST(SystemScreenshotShortcuts, DisabledKeepsCustomValuesAndOtherKeys) {
  // Id 30 has to be switched off, 31 is off already, and 28 holds something that is no dictionary
  // and must give way to the default entry. The keys 32 and other lie outside the six and must
  // come through unchanged.
  const Dictionary hotkeys{
      {QStringLiteral("30"), customEntry(true)},
      {QStringLiteral("31"), customEntry(false)},
      {QStringLiteral("28"), QStringLiteral("not a dictionary")},
      {QStringLiteral("32"), customEntry(true)},
      {QStringLiteral("other"), 5},
  };
  const Dictionary result = S::disabled(hotkeys);
  Dictionary entry30 = customEntry(true);
  entry30.insert_or_assign(QStringLiteral("enabled"), false);
  EXPECT_EQ(result.at(QStringLiteral("30")), PlistValue(entry30));
  EXPECT_EQ(result.at(QStringLiteral("31")), PlistValue(customEntry(false)));
  EXPECT_EQ(result.at(QStringLiteral("28")), PlistValue(defaultEntry(51, 20, 1179648)));
  EXPECT_EQ(result.at(QStringLiteral("32")), PlistValue(customEntry(true)));
  EXPECT_EQ(result.at(QStringLiteral("other")), PlistValue(5));
  EXPECT_EQ(result.size(), 8u);
}

TEST(SystemScreenshotShortcuts, BackupOfEmptyIsSixAbsentAndEncodesAsStrings) {
  const S::Backup backup = S::backup({});
  ASSERT_EQ(backup.size(), 6u);
  for (const qint64 id : S::ids) EXPECT_EQ(backup.at(id), std::nullopt) << id;

  const auto bytes = S::encode(backup);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->startsWith("bplist00"));
  Dictionary stored;
  // Property lists have no null, so a missing entry is stored as the text "absent".
  for (const qint64 id : S::ids) stored.insert_or_assign(key(id), QStringLiteral("absent"));
  EXPECT_EQ(PlistValue::fromData(*bytes), PlistValue(stored));
  EXPECT_EQ(S::decode(*bytes), backup);
}

TEST(SystemScreenshotShortcuts, BackupTakesDictionaryEntriesOnly) {
  // The value true under 28 counts as no entry, and 99 is not one of the six, so it stays out of
  // the backup.
  const Dictionary hotkeys{{QStringLiteral("30"), customEntry(true)},
                           {QStringLiteral("28"), true},
                           {QStringLiteral("99"), customEntry(false)}};
  const S::Backup backup = S::backup(hotkeys);
  const S::Backup expected{{28, std::nullopt}, {29, std::nullopt}, {30, customEntry(true)},
                           {31, std::nullopt}, {181, std::nullopt}, {184, std::nullopt}};
  EXPECT_EQ(backup, expected);
  EXPECT_EQ(S::decode(S::encode(backup).value()), expected);
}

TEST(SystemScreenshotShortcuts, DecodeRejectsWhatIsNoDictionaryPropertyList) {
  EXPECT_EQ(S::decode(QByteArray()), std::nullopt);
  EXPECT_EQ(S::decode(QByteArray("garbage that is no property list")), std::nullopt);
  EXPECT_EQ(S::decode(PlistValue(Array{customEntry(true)}).binaryData().value()), std::nullopt);
  EXPECT_EQ(S::decode(PlistValue(QStringLiteral("absent")).binaryData().value()), std::nullopt);
  // An empty dictionary is a valid backup without ids, unlike the inputs above, which give no
  // backup.
  EXPECT_EQ(S::decode(binary({})), S::Backup{});
}

TEST(SystemScreenshotShortcuts, DecodeParsesDecimalKeysAndSkipsTheRest) {
  // A key counts if it is an optional sign and ASCII digits that fit a qint64: +181 gives 181,
  // while a space, a second sign or 9223372036854775808, one past the maximum, drops the entry.
  // The value does not decide that: under a good key, whatever is no dictionary, such as 12 or an
  // array, becomes nullopt.
  const Dictionary root{
      {QStringLiteral("30"), customEntry(true)},
      {QStringLiteral("x"), customEntry(true)},
      {QStringLiteral(""), customEntry(true)},
      {QStringLiteral("+"), customEntry(true)},
      {QStringLiteral("-"), customEntry(true)},
      {QStringLiteral("+181"), customEntry(false)},
      {QStringLiteral("-7"), customEntry(true)},
      {QStringLiteral(" 31"), customEntry(true)},
      {QStringLiteral("31 "), customEntry(true)},
      {QStringLiteral("3.0"), customEntry(true)},
      {QStringLiteral("+-5"), customEntry(true)},
      {QStringLiteral("٣"), customEntry(true)},  // not an ASCII digit
      {QStringLiteral("9223372036854775807"), QStringLiteral("absent")},
      {QStringLiteral("-9223372036854775808"), 12},
      {QStringLiteral("9223372036854775808"), customEntry(true)},
      {QStringLiteral("184"), QStringLiteral("absent")},
      {QStringLiteral("29"), Array{}},
  };
  const S::Backup expected{
      {30, customEntry(true)},
      {181, customEntry(false)},
      {-7, customEntry(true)},
      {std::numeric_limits<qint64>::max(), std::nullopt},
      {std::numeric_limits<qint64>::min(), std::nullopt},
      {184, std::nullopt},
      {29, std::nullopt},
  };
  EXPECT_EQ(S::decode(binary(root)), expected);
  EXPECT_EQ(S::decode(binary({{QStringLiteral("30"), customEntry(true)}, {QStringLiteral("x"), customEntry(true)}})),
            (S::Backup{{30, customEntry(true)}}));
}

TEST(SystemScreenshotShortcuts, DecodeReadsXml) {
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>30</key><dict><key>enabled</key><true/></dict>
  <key>31</key><string>absent</string>
</dict></plist>)";
  EXPECT_EQ(S::decode(xml), (S::Backup{{30, Dictionary{{QStringLiteral("enabled"), true}}}, {31, std::nullopt}}));
}

TEST(SystemScreenshotShortcuts, RestoredPutsBackEntriesAndRemovesTheAbsent) {
  const Dictionary current = S::disabled({{QStringLiteral("30"), customEntry(true)},
                                          {QStringLiteral("77"), QStringLiteral("other id")}});
  // 181 was disabled with its default entry, and the backup replaces that. 184 is missing from the
  // backup and is treated like nullopt: its entry goes.
  const S::Backup backup{{28, std::nullopt}, {29, std::nullopt}, {30, customEntry(true)},
                         {31, std::nullopt}, {181, customEntry(false)}};  // no key for 184
  const Dictionary result = S::restored(current, backup);
  const Dictionary expected{{QStringLiteral("30"), customEntry(true)},
                            {QStringLiteral("181"), customEntry(false)},
                            {QStringLiteral("77"), QStringLiteral("other id")}};
  EXPECT_EQ(result, expected);
  EXPECT_FALSE(result.contains(QStringLiteral("184")));
  // Restoring from an empty backup removes all six and nothing else.
  EXPECT_EQ(S::restored(current, {}), (Dictionary{{QStringLiteral("77"), QStringLiteral("other id")}}));
}

TEST(SystemScreenshotShortcuts, IsEnabledOverEveryValueKind) {
  const auto with = [](PlistValue enabled) {
    return Dictionary{{QStringLiteral("28"), Dictionary{{QStringLiteral("enabled"), std::move(enabled)}}}};
  };
  struct Row {
    const char* what;
    Dictionary hotkeys;
    bool enabled;
  };
  // Of these kinds, false and the integer 0 turn the shortcut off. A missing entry or key, a real
  // 0.0 and the text "false" leave it on.
  const Row rows[] = {
      {"no entry", {}, true},
      {"entry is no dictionary", {{QStringLiteral("28"), false}}, true},
      {"no enabled key", {{QStringLiteral("28"), Dictionary{}}}, true},
      {"false", with(false), false},
      {"true", with(true), true},
      {"zero", with(0), false},
      {"one", with(1), true},
      {"negative", with(-1), true},
      {"real zero", with(0.0), true},
      {"string", with(QStringLiteral("false")), true},
      {"data", with(QByteArray()), true},
      {"date", with(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), true},
      {"array", with(Array{false}), true},
      {"dictionary", with(Dictionary{}), true},
      {"other id off", {{QStringLiteral("29"), Dictionary{{QStringLiteral("enabled"), false}}}}, true},
  };
  for (const Row& row : rows) EXPECT_EQ(S::isEnabled(28, row.hotkeys), row.enabled) << row.what;
}

TEST(SystemScreenshotShortcuts, EncodeFailsForUnwritableEntries) {
  // A default-constructed QDateTime is invalid and has no form in a property list.
  const Dictionary bad{{QStringLiteral("when"), QDateTime()}};
  EXPECT_EQ(S::encode({{30, bad}}), std::nullopt);
}

// What the take-over relies on: whatever the system writes in between, restoring
// from the stored backup gives the six ids back exactly as they were, and keeps the
// other keys of the dictionary current at restore time.
TEST(SystemScreenshotShortcuts, RoundTripPropertyOverRandomDictionaries) {
  // One generator serves the 300 runs, so a failing run is repeated by starting again from the
  // first.
  RandomPlist random(20261212);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    const Dictionary original = random.hotkeys();
    const auto bytes = S::encode(S::backup(original));
    ASSERT_TRUE(bytes);
    const auto backup = S::decode(*bytes);
    ASSERT_TRUE(backup);

    Dictionary current = S::disabled(original);
    for (int n = random.below(4); n > 0; --n) {  // the system changes things meanwhile
      // Half of the changes aim at the six ids, which restored must undo; the others mostly hit
      // keys it must leave alone.
      const QString changed = key(random.below(2) ? S::ids[size_t(random.below(6))] : random.below(300));
      if (random.below(3) == 0) {
        current.erase(changed);
      } else {
        current.insert_or_assign(changed, random.value(0));
      }
    }

    const Dictionary result = S::restored(current, *backup);
    for (const qint64 id : S::ids) {
      const auto was = original.find(key(id));
      // An id that held something other than a dictionary was backed up as absent, so it must be
      // gone after restoring, not back.
      const bool hadEntry = was != original.end() && was->second.get<Dictionary>();
      ASSERT_EQ(result.contains(key(id)), hadEntry) << id;
      if (hadEntry) {
        EXPECT_EQ(result.at(key(id)), was->second) << id;
      }
    }
    // Compared with current, not original: what changed in the meantime under other keys must
    // stay.
    for (const auto& [k, v] : current) {
      const bool isSix = std::any_of(S::ids.begin(), S::ids.end(), [&](qint64 id) { return key(id) == k; });
      if (!isSix) {
        EXPECT_EQ(result.at(k), v) << k.toStdString();
      }
    }
  }
}
