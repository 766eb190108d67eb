// The values derived from the settings or kept beside them: the save folder, the file
// namer, the last captured area and the reset to defaults.
#include "Tovi/Common/Preferences.h"

#include "Support/PlistPrinter.h"
#include "Support/ScratchPreferences.h"
#include "Support/TestEnvironment.h"
#include "Tovi/Application.h"
#include "Tovi/Common/WindowRegistry.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tovi {
namespace {

using Setting = Preferences::Setting;
using LastArea = Preferences::LastArea;

// A suite of its own for each test, and the stand-in of the system screenshot tool's
// settings, both removed afterwards.
class PreferencesDerivedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This suite has a fixed name, unlike the scratch one, so whatever an earlier run left in it
    // is removed before the test as well as after it.
    tool_ = DefaultsStore::suite(Preferences::screenshotToolSuite);
    ASSERT_TRUE(tool_);
    ASSERT_TRUE(tool_->removeDomain());
  }
  void TearDown() override { tool_->removeDomain(); }

  test::ScratchPreferences scratch_;
  // Members are built in the order they are declared, so scratch_ has to stay above this line.
  const std::shared_ptr<DefaultsStore> store_ = scratch_.store();
  std::shared_ptr<DefaultsStore> tool_;
};

TEST_F(PreferencesDerivedTest, SaveFolderFromTheChoiceOrTheScreenshotLocation) {
  const QString home = test::homeDir();
  const QString desktop = home + QStringLiteral("/Desktop");
  // A screenshot location counts only if the folder exists, so this one is made first. The chosen
  // "~/not yet" is deliberately left out, since a choice is taken whether or not it is there.
  ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("Shots")));
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString file = elsewhere.filePath(QStringLiteral("plain-file"));
  // Opening the temporary QFile creates the file, which closes again at the end of the statement.
  // What remains is a path that exists but is no folder.
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));

  // A chosen folder wins and only has its tilde expanded. Without one, the location must be text
  // that names an existing folder; anything else falls back to the Desktop. Text is not trimmed,
  // so a good path with a trailing space names a folder that does not exist. The last case holds
  // the right path as data instead of text, and is refused for its kind.
  const struct {
    const char* what;
    std::optional<QString> chosen;
    std::optional<PlistValue> location;
    QString expected;
  } cases[] = {
      {"chosen, with a tilde, not there yet", QStringLiteral("~/not yet"), std::nullopt,
       home + QStringLiteral("/not yet")},
      {"chosen wins over the location", QStringLiteral("/chosen"), PlistValue(elsewhere.path()),
       QStringLiteral("/chosen")},
      {"chosen home itself", QStringLiteral("~"), std::nullopt, home},
      {"location with a tilde", std::nullopt, PlistValue("~/Shots"), home + QStringLiteral("/Shots")},
      {"location elsewhere", std::nullopt, PlistValue(elsewhere.path()), elsewhere.path()},
      {"location is a file", std::nullopt, PlistValue(file), desktop},
      {"location is gone", std::nullopt, PlistValue(elsewhere.filePath(QStringLiteral("gone"))), desktop},
      {"no location", std::nullopt, std::nullopt, desktop},
      {"blank location", std::nullopt, PlistValue(" \t  "), desktop},
      {"empty location", std::nullopt, PlistValue(""), desktop},
      {"trailing space", std::nullopt, PlistValue(elsewhere.path() + QLatin1Char(' ')), desktop},
      {"location is no text", std::nullopt, PlistValue(elsewhere.path().toUtf8()), desktop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case that has no location would see the one set by the case before it.
    tool_->removeDomain();
    if (c.location) tool_->set(QStringLiteral("location"), *c.location);
    Preferences p(store_);
    // Setting none matters too: it takes out the choice that an earlier case left in the shared
    // store.
    p.setSaveFolderChosen(c.chosen);
    EXPECT_EQ(p.saveFolder(), c.expected);
    // The system folder takes no account of the choice, so the two agree only where nothing was
    // chosen.
    if (!c.chosen) {
      EXPECT_EQ(Preferences::systemScreenshotFolder(), c.expected);
    }
  }
}

TEST_F(PreferencesDerivedTest, ScreenshotLocationIsReadAfreshEachTime) {
  // Built before any location is set, so the values below can only come from a look at the tool's
  // settings at each call.
  const Preferences p(store_);
  QTemporaryDir first;
  QTemporaryDir second;
  tool_->set(QStringLiteral("location"), first.path());
  EXPECT_EQ(p.saveFolder(), first.path());
  // Written by another handle, as another program would.
  tool_->set(QStringLiteral("location"), second.path());
  EXPECT_EQ(p.saveFolder(), second.path());
}

TEST_F(PreferencesDerivedTest, FileNamerFollowsTemplateAndSmartNames) {
  // The hook is shared by the whole process; a no-op makes sure that switching smart names on
  // starts no real work here.
  SmartTitle::prewarm = [] {};
  Preferences p(store_);
  EXPECT_EQ(p.fileNamer().templateText, QStringLiteral("{product} {kind} {date} at {time}"));
  p.setFileNameTemplate(QStringLiteral("{kind} {counter}"));
  p.setSmartNames(true);
  // Smart names put "{smart} " in front of the template in use, so "{kind} {counter}" becomes
  // "{smart} {kind} {counter}".
  EXPECT_EQ(p.fileNamer().templateText, QStringLiteral("{smart} {kind} {counter}"));
}

TEST_F(PreferencesDerivedTest, LastAreaIsStoredAsJsonAndReadBack) {
  Preferences p(store_);
  EXPECT_EQ(p.lastArea(), std::nullopt);
  // The last area is kept beside the settings and is not one of them. The count must therefore
  // still be 0 after all the sets below.
  int changes = 0;
  QObject::connect(&p, &Preferences::changed, [&] { ++changes; });

  const LastArea area{1, Rect(100, 200, 640, 480)};
  p.setLastArea(area);
  // Pins the stored bytes: compact JSON data, with the rectangle as a pair for its origin followed
  // by a pair for its size.
  EXPECT_EQ(store_->value(QStringLiteral("lastArea")),
            PlistValue(QByteArray(R"({"displayID":1,"rect":[[100,200],[640,480]]})")));
  EXPECT_EQ(p.lastArea(), area);
  // A second instance has nothing in memory, so this shows that the area came back from the store.
  EXPECT_EQ(Preferences(store_).lastArea(), area);

  // 4294967295 is the largest value of 32 unsigned bits. The fractions are sums of powers of two,
  // so they survive as doubles and can be compared exactly.
  const LastArea fractional{4294967295u, Rect(-1920.5, 0.25, 3.75, 1e6)};
  p.setLastArea(fractional);
  EXPECT_EQ(p.lastArea(), fractional);

  // JSON cannot hold a rectangle that is not finite: the key goes, as for none.
  p.setLastArea(LastArea{2, Rect(0, 0, std::numeric_limits<double>::infinity(), 10)});
  EXPECT_FALSE(store_->value(QStringLiteral("lastArea")));
  // Puts a value back, so that the NaN rectangle below has a key to remove; after the infinite one
  // the key was already gone.
  p.setLastArea(area);
  p.setLastArea(LastArea{2, Rect(std::nan(""), 0, 10, 10)});
  EXPECT_FALSE(store_->value(QStringLiteral("lastArea")));
  p.setLastArea(area);
  p.setLastArea(std::nullopt);
  // Nothing but the last area was ever written here, so an empty store proves that none removes
  // the key and leaves no placeholder.
  EXPECT_TRUE(store_->contents().empty());
  EXPECT_EQ(changes, 0);
}

TEST_F(PreferencesDerivedTest, LastAreaDecodesOnlyAWholeArea) {
  // Extra members and their order do not matter, and 7.0 passes as the whole number 7. A display
  // number that is negative, fractional, text or 4294967296, one past the 32-bit range, refuses
  // the whole area, and so does a rectangle that is not two pairs of numbers. The last two rows
  // lack the closing brace and hold good JSON as text instead of data.
  const struct {
    PlistValue stored;
    std::optional<LastArea> expected;
  } cases[] = {
      {QByteArray(R"({"rect":[[1,2],[3,4]],"extra":true,"displayID":7})"), LastArea{7, Rect(1, 2, 3, 4)}},
      {QByteArray(R"({"displayID":7,"rect":[[1.5,2],[3,4e2]]})"), LastArea{7, Rect(1.5, 2, 3, 400)}},
      {QByteArray(R"({"displayID":7.0,"rect":[[1,2],[3,4]]})"), LastArea{7, Rect(1, 2, 3, 4)}},
      {QByteArray(R"({"displayID":1})"), std::nullopt},
      {QByteArray(R"({"rect":[[1,2],[3,4]]})"), std::nullopt},
      {QByteArray(R"({"displayID":-1,"rect":[[1,2],[3,4]]})"), std::nullopt},
      {QByteArray(R"({"displayID":1.5,"rect":[[1,2],[3,4]]})"), std::nullopt},
      {QByteArray(R"({"displayID":4294967296,"rect":[[1,2],[3,4]]})"), std::nullopt},
      {QByteArray(R"({"displayID":"1","rect":[[1,2],[3,4]]})"), std::nullopt},
      {QByteArray(R"({"displayID":1,"rect":[1,2,3,4]})"), std::nullopt},
      {QByteArray(R"({"displayID":1,"rect":[[1,2],[3]]})"), std::nullopt},
      {QByteArray(R"({"displayID":1,"rect":[[1,2],[3,"4"]]})"), std::nullopt},
      {QByteArray(R"({"displayID":1,"rect":{"x":1,"y":2,"width":3,"height":4}})"), std::nullopt},
      {QByteArray(R"([{"displayID":1,"rect":[[1,2],[3,4]]}])"), std::nullopt},
      {QByteArray(R"({"displayID":1,"rect":[[1,2],[3,4]])"), std::nullopt},
      {QStringLiteral(R"({"displayID":1,"rect":[[1,2],[3,4]]})"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    // The same key is overwritten for each case, and a new instance reads it.
    store_->set(QStringLiteral("lastArea"), c.stored);
    EXPECT_EQ(Preferences(store_).lastArea(), c.expected);
  }
}

TEST_F(PreferencesDerivedTest, ResetPutsEverySettingBackAndKeepsTheRest) {
  int prewarms = 0;
  SmartTitle::prewarm = [&] { ++prewarms; };
  const PlistValue backup(QByteArray("bplist00 backup"));
  // Four keys that belong to no setting. The reset works on the same store and must hand them back
  // unchanged.
  store_->set(QStringLiteral("migrated103"), true);
  store_->set(QStringLiteral("lastSeenVersion"), "1.2");
  store_->set(QStringLiteral("systemScreenshotShortcutsBackup"), backup);
  store_->set(QStringLiteral("someoneElses"), 5);

  // The application's, whose showInDock the Dock icon follows.
  Preferences::setDefaultsOverride(store_);
  Application app;
  Preferences& p = app.preferences();
  ASSERT_EQ(&p.defaults(), store_.get());
  // From here on every setting gets a value that differs from its default. One left at its default
  // would not be announced by the reset, and the list of changes below would come up short.
  TextStyle style;
  style.bold = true;
  p.setAfterCopy(false);
  p.setAfterSave(false);
  p.setAfterQuickAccess(false);
  p.setAfterEditor(true);
  p.setSaveFolderChosen(QStringLiteral("~/Shots"));
  p.setFileNameTemplate(QStringLiteral("{counter}"));
  p.setImageFormat(ImageFormat::jpeg);
  p.setDownscaleRetina(true);
  p.setFreezeScreen(false);
  p.setHideDesktopIcons(true);
  p.setHideNotifications(false);
  p.setWindowShadow(false);
  p.setWindowBackground(true);
  p.setWindowBackgroundPreset(BackgroundStyle::Preset::ocean);
  p.setAutoRedact(true);
  p.setPlaySound(false);
  p.setShowMagnifier(false);
  p.setQuickAccessOnRight(true);
  p.setQuickAccessAutoClose(0);
  p.setRecordFormat(VideoFormat::gif);
  p.setRecordFPS(30);
  p.setRecordShowCursor(false);
  p.setRecordShowClicks(false);
  p.setRecordShowKeys(true);
  p.setRecordSystemAudio(true);
  p.setRecordMicrophone(true);
  p.setRecordMicrophoneID(QStringLiteral("usb-mic"));
  p.setRecordCountdown(false);
  p.setHistoryDays(-1);
  p.setOnboardingDone(true);
  // Chosen before the combination further down, which is compared with the scheme in force when it
  // is set.
  p.setUseStandardKeysStored(false);
  p.setSmartPen(false);
  p.setTextStyle(style);
  p.setTextSize(31.5);
  p.setSmartNames(true);
  p.setShowInDock(false);
  p.setFileCounter(41);
  // Switches the command off although its scheme has a combination for it, which leaves a real
  // override for the reset to clear.
  p.setCombo(std::nullopt, HotkeyAction::captureArea);
  p.setLastArea(LastArea{3, Rect(1, 2, 3, 4)});
  // Shows that the application follows both settings before the reset, so the checks after it mean
  // something: smart names ran the hook once, and leaving the Dock changed the policy.
  ASSERT_EQ(prewarms, 1);
  ASSERT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::accessory);

  // Listed after the store has been filled, so a difference later can only be a file that the
  // reset left behind.
  const QStringList filesBefore = QDir(DefaultsStore::directory()).entryList(QDir::Files);
  std::vector<Setting> changes;
  // Connected only now, so the sets above are not recorded.
  QObject::connect(&p, &Preferences::changed, [&](Setting s) { changes.push_back(s); });
  p.resetToDefaults();

  // Every setting was off its default, so each is announced, in the order of the copy.
  using S = Setting;
  // 35 of the 38 settings appear. The history days, the finished onboarding and the file counter
  // are missing because the reset keeps them. useStandardKeysStored comes last and goes from false
  // to true, not back to undecided.
  EXPECT_EQ(changes, (std::vector{S::afterCopy,
                                  S::afterSave,
                                  S::afterQuickAccess,
                                  S::afterEditor,
                                  S::saveFolderChosen,
                                  S::fileNameTemplate,
                                  S::imageFormat,
                                  S::downscaleRetina,
                                  S::freezeScreen,
                                  S::hideDesktopIcons,
                                  S::hideNotifications,
                                  S::windowShadow,
                                  S::windowBackground,
                                  S::windowBackgroundPreset,
                                  S::autoRedact,
                                  S::playSound,
                                  S::showMagnifier,
                                  S::quickAccessOnRight,
                                  S::quickAccessAutoClose,
                                  S::recordFormat,
                                  S::recordFPS,
                                  S::recordShowCursor,
                                  S::recordShowClicks,
                                  S::recordShowKeys,
                                  S::recordSystemAudio,
                                  S::recordMicrophone,
                                  S::recordMicrophoneID,
                                  S::recordCountdown,
                                  S::smartPen,
                                  S::textStyle,
                                  S::textSize,
                                  S::hotkeyOverrides,
                                  S::smartNames,
                                  S::showInDock,
                                  S::useStandardKeysStored}));

  // The store: every setting at its default but the two forgotten ones, the three kept
  // settings as they were, and the keys that are no settings untouched.
  const PlistValue::Dictionary expected{
      {"afterCopy", true},
      {"afterSave", true},
      {"afterQuickAccess", true},
      {"afterEditor", false},
      {"fileNameTemplate", "{product} {kind} {date} at {time}"},
      {"imageFormat", "png"},
      {"downscaleRetina", false},
      {"freezeScreen", true},
      {"hideDesktopIcons", false},
      {"hideNotifications", true},
      {"windowShadow", true},
      {"windowBackground", false},
      {"windowBackgroundPreset", "dusk"},
      {"autoRedact", false},
      {"playSound", true},
      {"showMagnifier", true},
      {"quickAccessOnRight", false},
      {"quickAccessAutoClose", 7},
      {"recordFormat", "mp4"},
      {"recordFPS", 60},
      {"recordShowCursor", true},
      {"recordShowClicks", true},
      {"recordShowKeys", false},
      {"recordSystemAudio", false},
      {"recordMicrophone", false},
      {"recordCountdown", true},
      // The history stays as it is: no retention the user did not choose.
      {"historyDays", -1},
      {"onboardingDone", true},
      {"useStandardKeys", true},
      {"smartPen", true},
      {"textStyle", QJsonDocument(TextStyle{}.toJson()).toJson(QJsonDocument::Compact)},
      {"textSize", 20.0},
      {"smartNames", false},
      {"showInDock", true},
      {"fileCounter", 41},
      {"hotkeys", QByteArray("{}")},
      {"lastArea", QByteArray(R"({"displayID":3,"rect":[[1,2],[3,4]]})")},
      {"migrated103", true},
      {"lastSeenVersion", "1.2"},
      {"systemScreenshotShortcutsBackup", backup},
      {"someoneElses", 5},
  };
  // The whole contents are compared, so a key too many fails as surely as a wrong value. The save
  // folder and the microphone have no key at all, since none is their default.
  EXPECT_EQ(PlistValue(store_->contents()), PlistValue(expected));
  // With the overrides cleared and the standard keys in force, captureArea has its combination
  // again.
  for (const HotkeyAction action : allCases<HotkeyAction>())
    EXPECT_EQ(p.combo(action), standardCombo(action));
  // Still the single call from the setup: the reset switches smart names off, and that runs no
  // prewarm.
  EXPECT_EQ(prewarms, 1);
  EXPECT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::regular);
  // Nothing was left of the scratch suite the defaults came from.
  EXPECT_EQ(QDir(DefaultsStore::directory()).entryList(QDir::Files), filesBefore);

  // A later start reads the defaults back.
  const Preferences next(store_);
  // Read through a new instance on the same store, so these values come from what the reset wrote
  // and not from what p holds.
  EXPECT_EQ(next.saveFolderChosen(), std::nullopt);
  EXPECT_EQ(next.useStandardKeysStored(), true);
  EXPECT_TRUE(next.hotkeyOverrides().empty());
  EXPECT_EQ(next.fileCounter(), 41);
  // The hook refers to the local counter, so it has to be replaced before the counter goes out of
  // scope.
  SmartTitle::prewarm = [] {};
}

}  // namespace
}  // namespace tovi
