/*
 * Pins down what each setting reads when its key is missing, of the wrong kind or malformed, what
 * a set writes, and which signals follow. The store is filled first and an instance is built on it
 * afterwards; a second instance on the same store then shows what was persisted, as opposed to
 * what the first holds in memory. Tests that have to cover the whole table generate their lists
 * from the PICTAVO_SETTINGS macro, either as member pointers for one value type or with the type
 * hidden behind functions. The last tests reach the store through an Application and through a
 * separate process.
 */
#include "Tovi/Common/Preferences.h"

#include "Support/EventBound.h"
#include "Support/PlistPrinter.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Application.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tovi {
namespace {

using Setting = Preferences::Setting;

// Each test works on a suite of its own, removed afterwards.
class PreferencesTest : public ::testing::Test {
 protected:
  // A store holding one value, and preferences read from it.
  std::unique_ptr<Preferences> readWith(const QString& key, const PlistValue& stored) {
    // Clearing first leaves exactly one key in the store. The instance is built after the value is
    // set, so it cannot have read an earlier state.
    store_->removeDomain();
    store_->set(key, stored);
    return std::make_unique<Preferences>(store_);
  }
  std::unique_ptr<Preferences> fresh() { return std::make_unique<Preferences>(store_); }
  // Goes past the getters, so a test sees the kind and value really stored, or none when the key
  // is absent.
  std::optional<PlistValue> stored(Setting setting) const { return store_->value(Preferences::key(setting)); }
  // The JSON object a data setting holds.
  QJsonObject storedJson(Setting setting) const {
    // A missing key, a value that is no data and broken JSON all give the same empty object, so an
    // empty result alone does not prove that "{}" was written.
    const std::optional<QByteArray> data = store_->get<QByteArray>(Preferences::key(setting));
    return data ? QJsonDocument::fromJson(*data).object() : QJsonObject();
  }

  test::ScratchPreferences scratch_;
  const std::shared_ptr<DefaultsStore> store_ = scratch_.store();
};

// Every setting `preferences` announces, in order.
std::shared_ptr<std::vector<Setting>> recordChanges(Preferences& preferences) {
  // The connected function holds its own share of the list, which therefore lives as long as the
  // connection, even if the caller drops its copy.
  auto changes = std::make_shared<std::vector<Setting>>();
  QObject::connect(&preferences, &Preferences::changed, [changes](Setting s) { changes->push_back(s); });
  return changes;
}

TEST_F(PreferencesTest, EmptyStoreGivesEveryDefaultAndStaysEmpty) {
  const Preferences p(store_);
  EXPECT_TRUE(p.afterCopy());
  EXPECT_TRUE(p.afterSave());
  EXPECT_TRUE(p.afterQuickAccess());
  EXPECT_FALSE(p.afterEditor());
  EXPECT_EQ(p.saveFolderChosen(), std::nullopt);
  EXPECT_EQ(p.fileNameTemplate(), QStringLiteral("{product} {kind} {date} at {time}"));
  EXPECT_EQ(p.imageFormat(), ImageFormat::png);
  EXPECT_FALSE(p.downscaleRetina());
  EXPECT_TRUE(p.freezeScreen());
  EXPECT_FALSE(p.hideDesktopIcons());
  EXPECT_TRUE(p.hideNotifications());
  EXPECT_TRUE(p.windowShadow());
  EXPECT_FALSE(p.windowBackground());
  EXPECT_EQ(p.windowBackgroundPreset(), BackgroundStyle::Preset::dusk);
  EXPECT_FALSE(p.autoRedact());
  EXPECT_TRUE(p.playSound());
  EXPECT_TRUE(p.showMagnifier());
  EXPECT_FALSE(p.quickAccessOnRight());
  EXPECT_EQ(p.quickAccessAutoClose(), 7);
  EXPECT_EQ(p.recordFormat(), VideoFormat::mp4);
  EXPECT_EQ(p.recordFPS(), 60);
  EXPECT_TRUE(p.recordShowCursor());
  EXPECT_TRUE(p.recordShowClicks());
  EXPECT_FALSE(p.recordShowKeys());
  EXPECT_FALSE(p.recordSystemAudio());
  EXPECT_FALSE(p.recordMicrophone());
  EXPECT_EQ(p.recordMicrophoneID(), std::nullopt);
  EXPECT_TRUE(p.recordCountdown());
  EXPECT_EQ(p.historyDays(), 30);
  EXPECT_FALSE(p.onboardingDone());
  // Undecided and decided are told apart here, while useStandardKeys() answers true for undecided.
  EXPECT_EQ(p.useStandardKeysStored(), std::nullopt);
  EXPECT_TRUE(p.useStandardKeys());
  EXPECT_TRUE(p.smartPen());
  EXPECT_EQ(p.textStyle(), TextStyle{});
  EXPECT_EQ(p.textSize(), 20.0);
  EXPECT_FALSE(p.smartNames());
  EXPECT_TRUE(p.showInDock());
  EXPECT_EQ(p.fileCounter(), 0);
  EXPECT_TRUE(p.hotkeyOverrides().empty());

  // Reading must not write the defaults back: after all the getters above the store is still empty
  // and has no file on disk.
  EXPECT_TRUE(store_->contents().empty());
  EXPECT_FALSE(QFileInfo::exists(store_->filePath()));
}

TEST_F(PreferencesTest, KeysAreThePropertyNamesSaveForThree) {
  const QMetaEnum names = QMetaEnum::fromType<Setting>();
  // The case list and the meta enumeration have to agree, so a setting added to one alone fails
  // here.
  ASSERT_EQ(allCases<Setting>().size(), 38u);
  ASSERT_EQ(names.keyCount(), 38);
  for (const Setting s : allCases<Setting>()) {
    // The enumerator's own name is the expected key. The three exceptions are stored under shorter
    // names, and a changed key would leave values already stored unread.
    const QString name = QString::fromLatin1(names.valueToKey(int(s)));
    if (s == Setting::saveFolderChosen) {
      EXPECT_EQ(Preferences::key(s), QStringLiteral("saveFolder"));
    } else if (s == Setting::useStandardKeysStored) {
      EXPECT_EQ(Preferences::key(s), QStringLiteral("useStandardKeys"));
    } else if (s == Setting::hotkeyOverrides) {
      EXPECT_EQ(Preferences::key(s), QStringLiteral("hotkeys"));
    } else {
      EXPECT_EQ(Preferences::key(s), name);
    }
  }
}

// The accessors of one setting of type T.
template <typename T>
struct Accessors {
  Setting setting;
  // Both pointers use T itself, so a getter returning a reference, or a setter taking one, does
  // not fit.
  T (Preferences::*get)() const;
  void (Preferences::*set)(T);
};

// Every setting of type T, in the order of the table.
template <typename T>
std::vector<Accessors<T>> settingsOfType() {
  std::vector<Accessors<T>> found;
  const auto add = [&found](Setting setting, auto get, auto set) {
    // The test has to be made at compile time: for a setter of another type, the push_back would
    // not compile. Such settings are dropped without a word, which is how one pass over the table
    // picks out a single type.
    if constexpr (std::is_same_v<decltype(set), void (Preferences::*)(T)>) {
      found.push_back({setting, get, set});
    }
  };
// The first name serves as both enumerator and getter, the second forms the setter: afterCopy and
// AfterCopy give Setting::afterCopy, &Preferences::afterCopy and &Preferences::setAfterCopy.
#define PICTAVO_SETTING_ADD(name, Name, ...) add(Setting::name, &Preferences::name, &Preferences::set##Name);
  PICTAVO_SETTINGS(PICTAVO_SETTING_ADD)
#undef PICTAVO_SETTING_ADD
  return found;
}

// A value unequal to `value`, for every type of the table.
bool otherThan(bool value) { return !value; }
qint64 otherThan(qint64 value) { return value + 1; }
// One half is exact in binary, so a default of 20.0 becomes 20.5 and is read back equal.
double otherThan(double value) { return value + 0.5; }
QString otherThan(const QString& value) { return value + QStringLiteral("x"); }
// Takes the next case and wraps from the last to the first, so the result differs as long as the
// enumeration has at least two cases. The constraint keeps Booleans and numbers with their own
// overloads.
template <typename E>
E otherThan(E value) requires std::is_enum_v<E> {
  const std::vector<E> cases = allCases<E>();
  const auto it = std::find(cases.begin(), cases.end(), value);
  return std::next(it) == cases.end() ? cases.front() : *std::next(it);
}
TextStyle otherThan(TextStyle style) {
  style.bold = !style.bold;
  return style;
}
// Any overrides become none, and none become one command that is switched off.
Preferences::HotkeyOverrides otherThan(const Preferences::HotkeyOverrides& overrides) {
  if (!overrides.empty()) return {};
  return {{HotkeyAction::captureArea, std::nullopt}};
}
// A held value becomes none, and none becomes something other than the type's empty value: an
// undecided flag turns true, a missing text turns "x". It has to stand below the overloads for
// bool and QString, because for such types a template finds only what was declared before it.
template <typename T>
std::optional<T> otherThan(const std::optional<T>& value) {
  if (value) return std::nullopt;
  return otherThan(T());
}

// One setting of the table, whatever its type.
struct AnySetting {
  Setting setting;
  // Sets a value other than the one held.
  std::function<void(Preferences&)> change;
  // Sets the value held once more.
  std::function<void(Preferences&)> repeat;
  // Whether two instances hold the same value.
  std::function<bool(const Preferences&, const Preferences&)> same;
};

// T is taken from the setter. Converting the getter's result to T makes a copy and selects the
// overload of otherThan for the stored type, whatever the getter's exact return type is.
template <typename Getter, typename T>
AnySetting anySetting(Setting setting, Getter get, void (Preferences::*set)(T)) {
  return {setting, [get, set](Preferences& p) { (p.*set)(otherThan(T((p.*get)()))); },
          [get, set](Preferences& p) { (p.*set)(T((p.*get)())); },
          [get](const Preferences& a, const Preferences& b) { return (a.*get)() == (b.*get)(); }};
}

// Every setting, in the order of the table.
std::vector<AnySetting> everySetting() {
  // Each entry of the table expands to one anySetting call followed by a comma, so the table's
  // order becomes the list's order.
  return {
#define PICTAVO_SETTING_ANY(name, Name, ...) \
  anySetting(Setting::name, &Preferences::name, &Preferences::set##Name),
      PICTAVO_SETTINGS(PICTAVO_SETTING_ANY)
#undef PICTAVO_SETTING_ANY
  };
}

TEST_F(PreferencesTest, EverySettingRoundTripsUnderItsOwnKey) {
  for (const AnySetting& s : everySetting()) {
    const QString key = Preferences::key(s.setting);
    SCOPED_TRACE(key.toStdString());
    // Emptied for each setting, so any key found below was written by the setting under test.
    store_->removeDomain();
    const auto p = fresh();
    // Away from the default, then back to it or on to a third value.
    for (int round = 0; round < 2; ++round) {
      // The automatic close goes from 7 to 8 and then 9, a Boolean flips and flips back. An
      // optional setting gets a value and then none, which removes its key; the loop over the
      // stored keys then has nothing to check.
      s.change(*p);
      for (const auto& [storedKey, value] : store_->contents()) EXPECT_EQ(storedKey, key);
      EXPECT_TRUE(s.same(*p, *fresh()));
    }
  }
}

TEST_F(PreferencesTest, EverySettingIsAnnouncedOnceWhenChangedAndAssignedAtEverySet) {
  Preferences p(store_);
  std::vector<std::string> log;
  QObject::connect(&p, &Preferences::changed,
                   [&](Setting s) { log.push_back("changed " + Preferences::key(s).toStdString()); });
  QObject::connect(&p, &Preferences::assigned,
                   [&](Setting s) { log.push_back("assigned " + Preferences::key(s).toStdString()); });
  // The observers are tied to this object, which outlives every set below.
  QObject context;
  std::map<Setting, int> observed;
  for (const AnySetting& s : everySetting()) {
    // The setting is copied into the function, because s refers to a list that is gone once this
    // loop ends.
    p.observe(s.setting, &context, [&observed, setting = s.setting] { ++observed[setting]; });
  }

  std::vector<std::string> expected;
  for (const AnySetting& s : everySetting()) {
    s.change(p);
    s.repeat(p);
    const std::string key = Preferences::key(s.setting).toStdString();
    // The real change gives "changed" and then "assigned", the repeat gives "assigned" alone.
    // Comparing the complete log fixes the order of the two signals as well as their number.
    expected.insert(expected.end(), {"changed " + key, "assigned " + key, "assigned " + key});
  }
  EXPECT_EQ(log, expected);
  // Looking up a setting whose observer never ran creates a 0, so a missing call is reported and
  // not skipped. The repeated set must not have raised the count to 2.
  for (const Setting setting : allCases<Setting>())
    EXPECT_EQ(observed[setting], 1) << Preferences::key(setting).toStdString();
}

TEST_F(PreferencesTest, EverySettingIsWrittenEvenWhenUnchanged) {
  // A kind no setting reads, so each reads its default and keeps the date until written.
  const PlistValue foreign(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
  for (const AnySetting& s : everySetting()) {
    SCOPED_TRACE(Preferences::key(s.setting).toStdString());
    store_->removeDomain();
    store_->set(Preferences::key(s.setting), foreign);
    const auto p = fresh();
    // Sets the default just read. The date has to go even though the value did not change: a plain
    // setting writes its default over it, and an optional one holding none removes the key.
    s.repeat(*p);
    EXPECT_NE(stored(s.setting), foreign);
    EXPECT_TRUE(s.same(*p, *fresh()));
  }
}

TEST_F(PreferencesTest, BooleansTakeOnlyBooleans) {
  const Preferences defaults(store_);
  for (const Accessors<bool>& b : settingsOfType<bool>()) {
    // Read leniently, as LenientFlagAndCounter shows.
    if (b.setting == Setting::onboardingDone) continue;
    const QString key = Preferences::key(b.setting);
    SCOPED_TRACE(key.toStdString());
    const bool defaultValue = (defaults.*b.get)();
    const bool other = !defaultValue;
    // "afterEditor" holding the text "true" reads false; "afterCopy" holding "false" reads true.
    for (const PlistValue& wrongKind :
         {PlistValue(other ? "true" : "false"), PlistValue(other ? 1 : 0), PlistValue(QByteArray("1"))}) {
      EXPECT_EQ((*readWith(key, wrongKind).*b.get)(), defaultValue) << ::testing::PrintToString(wrongKind);
    }
    EXPECT_EQ((*readWith(key, other).*b.get)(), other);

    // Written as a Boolean, read back by the next instance.
    store_->removeDomain();
    (*fresh().*b.set)(other);
    // The kind matters as much as the value: a 1 in the store would be refused by the next reader,
    // as the loop above shows.
    EXPECT_EQ(stored(b.setting), PlistValue(other));
    EXPECT_EQ((*fresh().*b.get)(), other);
  }
}

TEST_F(PreferencesTest, LenientFlagAndCounter) {
  // A Boolean counts as 1 or 0 and 3.9 is cut down to 3. Text counts as a number only if it spells
  // one: "12" gives 12, while "YES" raises the flag but leaves the counter at 0.
  const struct {
    PlistValue stored;
    bool onboardingDone;
    qint64 fileCounter;
  } cases[] = {
      {true, true, 1}, {41, true, 41}, {"YES", true, 0}, {"12", true, 12}, {3.9, true, 3}, {"no", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    // Each read clears the store first, so the two settings are checked separately and never share
    // it.
    EXPECT_EQ(readWith(Preferences::key(Setting::onboardingDone), c.stored)->onboardingDone(),
              c.onboardingDone);
    EXPECT_EQ(readWith(Preferences::key(Setting::fileCounter), c.stored)->fileCounter(), c.fileCounter);
  }
}

TEST_F(PreferencesTest, NumbersTakeOnlyTheirKind) {
  const Preferences defaults(store_);
  for (const Accessors<qint64>& i : settingsOfType<qint64>()) {
    // Read leniently, as LenientFlagAndCounter shows.
    if (i.setting == Setting::fileCounter) continue;
    const QString key = Preferences::key(i.setting);
    SCOPED_TRACE(key.toStdString());
    // No range is enforced on reading: -1 and 0 come back as stored, also for settings where they
    // make an unusual value.
    EXPECT_EQ((*readWith(key, -1).*i.get)(), -1);
    EXPECT_EQ((*readWith(key, 0).*i.get)(), 0);
    // 5.0 is refused although it is a whole number, because what counts is the kind that was
    // stored.
    for (const PlistValue& wrongKind : {PlistValue(5.0), PlistValue("5"), PlistValue(true)}) {
      EXPECT_EQ((*readWith(key, wrongKind).*i.get)(), (defaults.*i.get)())
          << ::testing::PrintToString(wrongKind);
    }
  }
  const QString size = Preferences::key(Setting::textSize);
  // The text size is the one number here that takes two kinds: the integer 14 reads as 14.0. Text
  // and Booleans still give the default of 20.0.
  EXPECT_EQ(readWith(size, 14)->textSize(), 14.0);
  EXPECT_EQ(readWith(size, 18.5)->textSize(), 18.5);
  EXPECT_EQ(readWith(size, "18")->textSize(), 20.0);
  EXPECT_EQ(readWith(size, true)->textSize(), 20.0);
}

TEST_F(PreferencesTest, TextsTakeOnlyTexts) {
  EXPECT_EQ(readWith(QStringLiteral("fileNameTemplate"), "{date}")->fileNameTemplate(),
            QStringLiteral("{date}"));
  // The bytes spell a usable template, yet data is not text and the default is returned.
  EXPECT_EQ(readWith(QStringLiteral("fileNameTemplate"), QByteArray("{date}"))->fileNameTemplate(),
            FileNamer::defaultTemplate());
  EXPECT_EQ(readWith(QStringLiteral("saveFolder"), "~/Shots")->saveFolderChosen(), QStringLiteral("~/Shots"));
  EXPECT_EQ(readWith(QStringLiteral("saveFolder"), 1)->saveFolderChosen(), std::nullopt);
  EXPECT_EQ(readWith(QStringLiteral("recordMicrophoneID"), "mic-1")->recordMicrophoneID(),
            QStringLiteral("mic-1"));
}

TEST_F(PreferencesTest, EnumerationsMatchRawValuesExactly) {
  // A text that matches no case gives the default, png. The "PNG" row alone could not tell a match
  // from that fallback; "GIF" in the next table can, because its default is mp4.
  const struct {
    const char* text;
    ImageFormat format;
  } images[] = {{"jpeg", ImageFormat::jpeg}, {"heic", ImageFormat::heic}, {"pdf", ImageFormat::pdf},
                {"jpg", ImageFormat::png},   {"PNG", ImageFormat::png},   {"", ImageFormat::png}};
  for (const auto& c : images) {
    EXPECT_EQ(readWith(QStringLiteral("imageFormat"), c.text)->imageFormat(), c.format) << c.text;
  }
  const struct {
    const char* text;
    VideoFormat format;
  } videos[] = {{"gif", VideoFormat::gif},
                {"GIF", VideoFormat::mp4},
                {"mp4", VideoFormat::mp4},
                {"webm", VideoFormat::mp4}};
  for (const auto& c : videos) {
    EXPECT_EQ(readWith(QStringLiteral("recordFormat"), c.text)->recordFormat(), c.format) << c.text;
  }
  using Preset = BackgroundStyle::Preset;
  // "none" is a preset of its own and is kept, whereas "Ocean" and "sunset" match nothing and fall
  // back to dusk.
  const struct {
    const char* text;
    Preset preset;
  } presets[] = {
      {"ocean", Preset::ocean}, {"none", Preset::none}, {"Ocean", Preset::dusk}, {"sunset", Preset::dusk}};
  for (const auto& c : presets) {
    EXPECT_EQ(readWith(QStringLiteral("windowBackgroundPreset"), c.text)->windowBackgroundPreset(), c.preset)
        << c.text;
  }
  EXPECT_EQ(readWith(QStringLiteral("imageFormat"), QByteArray("jpeg"))->imageFormat(), ImageFormat::png);
}

TEST_F(PreferencesTest, TextStyleReadsOnlyWholeJsonData) {
  TextStyle custom;
  custom.font = TextStyle::Font::hand;
  custom.bold = true;
  custom.background = TextStyle::Background::solid;
  custom.alignment = TextStyle::Alignment::right;
  // This is the indented form, so reading does not depend on the compact spacing.
  const QByteArray json = QJsonDocument(custom.toJson()).toJson();
  const QString key = QStringLiteral("textStyle");
  EXPECT_EQ(readWith(key, json)->textStyle(), custom);

  // One missing member turns the whole style into the default, although the font and the bold flag
  // could still be read. The last unusable value is the complete JSON stored as text.
  QJsonObject missingKey = custom.toJson();
  missingKey.remove(QStringLiteral("alignment"));
  for (const PlistValue& unusable :
       {PlistValue(QJsonDocument(missingKey).toJson()), PlistValue(QByteArray("{")),
        PlistValue(QByteArray("[]")), PlistValue(QString::fromUtf8(json))}) {
    EXPECT_EQ(readWith(key, unusable)->textStyle(), TextStyle{}) << ::testing::PrintToString(unusable);
  }

  // Written as JSON data with the seven keys.
  store_->removeDomain();
  // The writer is a temporary that is gone after this statement, so the two checks below rest on
  // the store alone.
  fresh()->setTextStyle(custom);
  EXPECT_EQ(storedJson(Setting::textStyle), custom.toJson());
  EXPECT_EQ(fresh()->textStyle(), custom);
}

TEST_F(PreferencesTest, HotkeyOverridesDecodeAsAWhole) {
  using H = HotkeyAction;
  // Null means switched off, and an unknown command with a sound combination is skipped. Its
  // combination is checked all the same: a keyCode of -1 under noSuchCommand discards captureArea
  // too. 4294967296 is refused as one past the 32-bit range.
  const struct {
    const char* json;
    Preferences::HotkeyOverrides expected;
  } cases[] = {
      {R"({"captureArea":null,"noSuchCommand":{"keyCode":1,"modifiers":256}})",
       {{H::captureArea, std::nullopt}}},
      {R"({"openHistory":{"keyCode":4,"modifiers":4352},"recordGIF":null})",
       {{H::openHistory, KeyCombo{4, 4352}}, {H::recordGIF, std::nullopt}}},
      {R"({})", {}},
      {"not json", {}},
      {R"([{"captureArea":null}])", {}},
      // One member that is neither null nor a combination spoils every member.
      {R"({"captureArea":null,"captureText":{"keyCode":1}})", {}},
      {R"({"captureArea":null,"noSuchCommand":{"keyCode":-1,"modifiers":0}})", {}},
      {R"({"captureArea":null,"captureText":"⌘T"})", {}},
      {R"({"captureArea":{"keyCode":1,"modifiers":4294967296}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto p = readWith(QStringLiteral("hotkeys"), QByteArray(c.json));
    EXPECT_EQ(p->hotkeyOverrides(), c.expected);
  }
  // Text instead of data is no stored form at all.
  EXPECT_TRUE(readWith(QStringLiteral("hotkeys"), R"({"captureArea":null})")->hotkeyOverrides().empty());

  // Without overrides every command falls back to its scheme's combination.
  const auto p = readWith(QStringLiteral("hotkeys"), QByteArray("not json"));
  // Nothing was decided about the scheme either, so the standard combinations are the ones in
  // force.
  for (const HotkeyAction action : allCases<HotkeyAction>())
    EXPECT_EQ(p->combo(action), standardCombo(action));
}

TEST_F(PreferencesTest, HotkeyOverridesAreWrittenAsJsonData) {
  const Preferences::HotkeyOverrides overrides{{HotkeyAction::captureArea, std::nullopt},
                                               {HotkeyAction::openHistory, KeyCombo{4, 4352}}};
  fresh()->setHotkeyOverrides(overrides);
  // Compared as parsed objects, so spacing and member order do not matter. A command that is
  // switched off must appear as null; leaving it out would bring its scheme's combination back.
  EXPECT_EQ(storedJson(Setting::hotkeyOverrides),
            QJsonDocument::fromJson(R"({"captureArea":null,"openHistory":{"keyCode":4,"modifiers":4352}})")
                .object());
  EXPECT_EQ(fresh()->hotkeyOverrides(), overrides);
}

TEST_F(PreferencesTest, OtherSettingsRoundTripThroughTheStore) {
  TextStyle style;
  style.italic = true;
  {
    // The block ends this instance before anything is checked, so nothing below can come from its
    // memory.
    Preferences p(store_);
    p.setSaveFolderChosen(QStringLiteral("/tmp/shots"));
    p.setFileNameTemplate(QStringLiteral("{kind} {counter}"));
    p.setImageFormat(ImageFormat::heic);
    p.setWindowBackgroundPreset(BackgroundStyle::Preset::paper);
    p.setQuickAccessAutoClose(0);
    p.setRecordFormat(VideoFormat::gif);
    p.setRecordFPS(30);
    p.setRecordMicrophoneID(QStringLiteral("usb-mic"));
    p.setHistoryDays(-1);
    p.setOnboardingDone(true);
    p.setUseStandardKeysStored(false);
    p.setTextStyle(style);
    p.setTextSize(31.5);
    p.setFileCounter(41);
    p.setCombo(KeyCombo{0, KeyCombo::command}, HotkeyAction::captureText);
  }
  // Enumerations are kept as their raw value.
  EXPECT_EQ(stored(Setting::imageFormat), PlistValue("heic"));
  EXPECT_EQ(stored(Setting::recordFormat), PlistValue("gif"));
  EXPECT_EQ(stored(Setting::windowBackgroundPreset), PlistValue("paper"));
  EXPECT_EQ(stored(Setting::textSize), PlistValue(31.5));
  EXPECT_EQ(stored(Setting::fileCounter), PlistValue(41));
  // Fifteen sets, fifteen keys: no set touched a key of another setting, and the combination went
  // into the single hotkeys key.
  EXPECT_EQ(store_->contents().size(), 15u);

  const auto p = fresh();
  EXPECT_EQ(p->saveFolderChosen(), QStringLiteral("/tmp/shots"));
  EXPECT_EQ(p->fileNameTemplate(), QStringLiteral("{kind} {counter}"));
  EXPECT_EQ(p->imageFormat(), ImageFormat::heic);
  EXPECT_EQ(p->windowBackgroundPreset(), BackgroundStyle::Preset::paper);
  EXPECT_EQ(p->quickAccessAutoClose(), 0);
  EXPECT_EQ(p->recordFormat(), VideoFormat::gif);
  EXPECT_EQ(p->recordFPS(), 30);
  EXPECT_EQ(p->recordMicrophoneID(), QStringLiteral("usb-mic"));
  EXPECT_EQ(p->historyDays(), -1);
  EXPECT_TRUE(p->onboardingDone());
  EXPECT_EQ(p->useStandardKeysStored(), false);
  EXPECT_EQ(p->textStyle(), style);
  EXPECT_EQ(p->textSize(), 31.5);
  EXPECT_EQ(p->fileCounter(), 41);
  EXPECT_EQ(p->combo(HotkeyAction::captureText), (KeyCombo{0, KeyCombo::command}));
}

TEST_F(PreferencesTest, SignalsOnlyRealChangesButAlwaysWrites) {
  Preferences p(store_);
  const auto changes = recordChanges(p);
  int afterCopyChanges = 0;
  QObject context;
  p.observe(Setting::afterCopy, &context, [&] { ++afterCopyChanges; });

  // True is already the default, so nothing is announced, yet the key now exists in the store.
  p.setAfterCopy(true);
  EXPECT_TRUE(changes->empty());
  EXPECT_EQ(stored(Setting::afterCopy), PlistValue(true));

  p.setAfterCopy(false);
  p.setPlaySound(false);
  EXPECT_EQ(*changes, (std::vector{Setting::afterCopy, Setting::playSound}));
  EXPECT_EQ(afterCopyChanges, 1);
  EXPECT_EQ(stored(Setting::afterCopy), PlistValue(false));

  // Three further kinds set to the values they already hold: a JSON style, a map and an optional.
  // The count stays at the 2 from above, so the comparison works on values for them too.
  p.setTextStyle(TextStyle{});
  p.setHotkeyOverrides({});
  p.setSaveFolderChosen(std::nullopt);
  EXPECT_EQ(changes->size(), 2u);
}

TEST_F(PreferencesTest, NoneRemovesTheKeyOfAnOptionalSetting) {
  Preferences p(store_);
  p.setSaveFolderChosen(QStringLiteral("/x"));
  p.setRecordMicrophoneID(QStringLiteral("mic"));
  p.setUseStandardKeysStored(false);
  EXPECT_FALSE(p.useStandardKeys());
  // Confirms that the three keys were there, without which the empty store below would prove
  // nothing.
  ASSERT_EQ(store_->contents().size(), 3u);

  p.setSaveFolderChosen(std::nullopt);
  p.setRecordMicrophoneID(std::nullopt);
  p.setUseStandardKeysStored(std::nullopt);
  EXPECT_TRUE(store_->contents().empty());
  EXPECT_EQ(p.useStandardKeysStored(), std::nullopt);
  // Removing the key returns to undecided, which counts as the standard keys again, although the
  // last value stored was false.
  EXPECT_TRUE(p.useStandardKeys());
  const auto next = fresh();
  EXPECT_EQ(next->useStandardKeysStored(), std::nullopt);
  EXPECT_EQ(next->saveFolderChosen(), std::nullopt);
  EXPECT_EQ(next->recordMicrophoneID(), std::nullopt);
}

TEST_F(PreferencesTest, ComboFollowsOverridesThenTheSchemeInForce) {
  Preferences p(store_);
  // Never decided counts as the standard keys.
  EXPECT_EQ(p.combo(HotkeyAction::captureArea), KeyCombo::systemArea);
  // No override is set in this test, so each answer follows the flag at once. The own scheme has
  // no combination for captureScreenToClipboard, hence the none.
  p.setUseStandardKeysStored(false);
  EXPECT_EQ(p.combo(HotkeyAction::captureArea), KeyCombo::area);
  EXPECT_EQ(p.combo(HotkeyAction::captureScreenToClipboard), std::nullopt);
  p.setUseStandardKeysStored(true);
  EXPECT_EQ(p.combo(HotkeyAction::captureScreenToClipboard), KeyCombo::systemScreenCopy);
}

// The blocks share one store, so each starts from what the one before it left: the scheme flag
// stays true from the second block on, and its switched-off command stays among the overrides.
// That is why the later blocks ask about captureArea alone.
TEST_F(PreferencesTest, SetComboStoresOnlyDeparturesFromTheScheme) {
  using H = HotkeyAction;
  {
    // Own scheme: clearing a command that has no own combination leaves no entry.
    Preferences p(store_);
    p.setUseStandardKeysStored(false);
    p.setCombo(std::nullopt, H::captureScreenToClipboard);
    // None is also what the own scheme gives this command, so the two are equal and no override is
    // kept.
    EXPECT_TRUE(p.hotkeyOverrides().empty());
    EXPECT_EQ(p.combo(H::captureScreenToClipboard), std::nullopt);
    EXPECT_EQ(storedJson(Setting::hotkeyOverrides), QJsonObject());
  }
  {
    // Standard scheme: the same clearing switches the shortcut off.
    Preferences p(store_);
    p.setUseStandardKeysStored(true);
    p.setCombo(std::nullopt, H::captureScreenToClipboard);
    // The standard scheme does have a combination here, so none is a departure and must be stored,
    // or the shortcut would return at the next start.
    EXPECT_EQ(p.hotkeyOverrides(),
              (Preferences::HotkeyOverrides{{H::captureScreenToClipboard, std::nullopt}}));
    EXPECT_EQ(p.combo(H::captureScreenToClipboard), std::nullopt);
    EXPECT_EQ(fresh()->combo(H::captureScreenToClipboard), std::nullopt);
  }
  {
    // Recording exactly the standard combination removes the override.
    Preferences p(store_);
    p.setCombo(KeyCombo{9, KeyCombo::command}, H::captureArea);
    EXPECT_EQ(p.combo(H::captureArea), (KeyCombo{9, KeyCombo::command}));
    p.setCombo(KeyCombo::systemArea, H::captureArea);
    EXPECT_FALSE(p.hotkeyOverrides().contains(H::captureArea));
    EXPECT_EQ(p.combo(H::captureArea), KeyCombo::systemArea);
  }
  {
    // An override equal to the other scheme's combination stays.
    Preferences p(store_);
    // Compared with the standard scheme, in force at this moment, this combination is a departure
    // and is stored. Changing the scheme afterwards does not look through the overrides again,
    // although the entry now equals the scheme's own combination.
    p.setCombo(KeyCombo::area, H::captureArea);
    p.setUseStandardKeysStored(false);
    EXPECT_TRUE(p.hotkeyOverrides().contains(H::captureArea));
    EXPECT_EQ(p.combo(H::captureArea), KeyCombo::area);
  }
}

TEST_F(PreferencesTest, SetComboAlwaysAnnouncesTheOverrides) {
  Preferences p(store_);
  const auto changes = recordChanges(p);
  // The overrides are empty before and after, yet each call announces them. This differs from
  // setHotkeyOverrides, which stays silent when given the value it already holds.
  p.setCombo(standardCombo(HotkeyAction::openHistory), HotkeyAction::openHistory);
  p.setCombo(standardCombo(HotkeyAction::openHistory), HotkeyAction::openHistory);
  EXPECT_EQ(*changes, (std::vector{Setting::hotkeyOverrides, Setting::hotkeyOverrides}));
  EXPECT_EQ(stored(Setting::hotkeyOverrides), PlistValue(QByteArray("{}")));
}

TEST_F(PreferencesTest, SmartNamesPrewarmOnceWhenSwitchedOn) {
  int prewarms = 0;
  // The hook belongs to the whole process and the replacement refers to a local counter, so the
  // original is kept and put back at the end.
  const std::function<void()> original = SmartTitle::prewarm;
  SmartTitle::prewarm = [&] { ++prewarms; };
  Preferences p(store_);
  // The prewarm hangs on this connection, so it has to be made before the sets below.
  Application::followSettings(p);
  p.setSmartNames(false);
  EXPECT_EQ(prewarms, 0);
  p.setSmartNames(true);
  // A repeated true is no change and must not prewarm again. Only the step from off to on counts,
  // which is why switching off and on once more brings the number to 2.
  p.setSmartNames(true);
  EXPECT_EQ(prewarms, 1);
  p.setSmartNames(false);
  p.setSmartNames(true);
  EXPECT_EQ(prewarms, 2);
  SmartTitle::prewarm = original;
}

TEST_F(PreferencesTest, OverrideAfterFirstUseChangesNothing) {
  Application app;
  // The first use settles which store this application works on, here the standard one because no
  // override is set yet.
  Preferences& before = app.preferences();
  const QString standardFile = before.defaults().filePath();
  Preferences::setDefaultsOverride(store_);
  // Same object and same file: the override is recorded but does not reach an instance that
  // already exists.
  EXPECT_EQ(&app.preferences(), &before);
  EXPECT_EQ(app.preferences().defaults().filePath(), standardFile);
  EXPECT_EQ(Preferences::defaultsOverride(), store_);
  // An application that had not asked yet takes the override.
  Application later;
  EXPECT_EQ(&later.preferences().defaults(), store_.get());
  // The override is shared by the process, so it is taken back to keep later tests off this
  // scratch store.
  Preferences::setDefaultsOverride(nullptr);
}

TEST_F(PreferencesTest, OverrideBeforeFirstUseServesAFreshProcess) {
  // The temporary instance is gone after this statement, and the reader shares no memory with this
  // process, so the 5 can only arrive through the stored file.
  Preferences(store_).setHistoryDays(5);
  QProcess reader;
  reader.start(QStringLiteral(PICTAVO_DEFAULTS_READER), {QStringLiteral("preferences"), store_->name()});
  ASSERT_TRUE(reader.waitForFinished(test::eventBound));
  EXPECT_EQ(reader.exitCode(), 0);
  // The name shows that the reader used the overriding store, and the 5 that it read the stored
  // days, since the default would be 30.
  EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), store_->name() + QStringLiteral(" 5\n"));
}

}  // namespace
}  // namespace tovi
