// The features' views of the preferences: each announces a change of exactly the settings
// it follows, reads them as they are when asked, and what it writes lands under the
// settings' own keys in the store.
#include "Tovi/PreferenceViews.h"

#include "Platform/DefaultsStore.h"
#include "Support/ScratchPreferences.h"
#include "Support/TestEnvironment.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/Recording/RecordingSettings.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <memory>

namespace tovi {
namespace {

// A set of one setting, and whether the view follows it.
struct Row {
  // Printed when a row fails, since the change itself cannot be.
  const char* name;
  // Applied to fresh preferences, so whether it changes anything depends on the defaults.
  std::function<void(Preferences&)> change;
  // True stands for exactly one signal, false for none.
  bool announced;
};

TEST(PreferenceViews, TheShortcutsAnnounceOnlyAShortcutOrTheSchemeChanging) {
  // The rows cover both directions: a combo set and a combo cleared are both announced, while
  // storing the value already there is not. With nothing stored for the scheme yet, writing
  // nullopt changes nothing.
  const Row rows[] = {
      {"a shortcut recorded",
       [](Preferences& p) {
         p.setCombo(KeyCombo{17, KeyCombo::command | KeyCombo::shift}, HotkeyAction::captureArea);
       },
       true},
      {"a shortcut switched off", [](Preferences& p) { p.setCombo(std::nullopt, HotkeyAction::allInOne); },
       true},
      {"the other scheme", [](Preferences& p) { p.setUseStandardKeysStored(false); }, true},
      {"the same scheme again", [](Preferences& p) { p.setUseStandardKeysStored(std::nullopt); }, false},
      {"another setting", [](Preferences& p) { p.setRecordFormat(VideoFormat::gif); }, false},
  };
  for (const Row& row : rows) {
    // New preferences for each row, so that an earlier row's change cannot turn a later one into a
    // repeat.
    test::ScratchPreferences prefs;
    const auto shortcuts = PreferenceViews::shortcuts(*prefs);
    // A count rather than a flag, so that one change announced twice fails as well.
    int changed = 0;
    QObject::connect(shortcuts.get(), &ShortcutSettings::changed, [&changed] { ++changed; });
    row.change(*prefs);
    EXPECT_EQ(changed, row.announced ? 1 : 0) << row.name;
  }
}

TEST(PreferenceViews, TheSelectionAnnouncesOnlyTheRecordingSettingsItShows) {
  // Each announced row sets something other than the default, for instance clicks off and keys on;
  // a default written back would be silent, as the mp4 row shows. The frame rate is a recording
  // setting too, yet it must not be announced here.
  const Row rows[] = {
      {"show clicks", [](Preferences& p) { p.setRecordShowClicks(false); }, true},
      {"show keys", [](Preferences& p) { p.setRecordShowKeys(true); }, true},
      {"system audio", [](Preferences& p) { p.setRecordSystemAudio(true); }, true},
      {"microphone", [](Preferences& p) { p.setRecordMicrophone(true); }, true},
      {"format", [](Preferences& p) { p.setRecordFormat(VideoFormat::gif); }, true},
      {"format unchanged", [](Preferences& p) { p.setRecordFormat(VideoFormat::mp4); }, false},
      {"frames a second", [](Preferences& p) { p.setRecordFPS(30); }, false},
      {"magnifier", [](Preferences& p) { p.setShowMagnifier(false); }, false},
  };
  for (const Row& row : rows) {
    test::ScratchPreferences prefs;
    const auto selection = PreferenceViews::selection(*prefs);
    int changed = 0;
    // Connected before the change, since a signal sent earlier would be missed.
    QObject::connect(selection.get(), &SelectionSettings::recordingChanged, [&changed] { ++changed; });
    row.change(*prefs);
    EXPECT_EQ(changed, row.announced ? 1 : 0) << row.name;
  }
}

TEST(PreferenceViews, TheSelectionSwitchesWriteTheirOwnKeys) {
  using Switch = SelectionSettings::Switch;
  // Pairs each switch with the literal key expected in the store. The keys are spelled out here so
  // that renaming one, which would lose the values users have stored, fails the test.
  const struct {
    Switch which;
    const char* key;
  } switches[] = {{Switch::showClicks, "recordShowClicks"},
                  {Switch::showKeys, "recordShowKeys"},
                  {Switch::systemAudio, "recordSystemAudio"},
                  {Switch::microphone, "recordMicrophone"}};
  for (const auto& s : switches) {
    test::ScratchPreferences prefs;
    const auto selection = PreferenceViews::selection(*prefs);
    // The defaults differ between switches, so the test writes the opposite of what it finds;
    // writing a fixed value could match the default and prove nothing.
    const bool before = selection->isOn(s.which);
    selection->setOn(s.which, !before);
    // Read from the store itself, past both the view and the preferences, so a switch writing
    // under its neighbour's key is caught.
    EXPECT_EQ(prefs.store()->get<bool>(QLatin1String(s.key)), !before) << s.key;
    EXPECT_EQ(selection->isOn(s.which), !before) << s.key;
  }
}

TEST(PreferenceViews, TheCaptureKeepsTheLastAreaAsThePreferencesStoreIt) {
  test::ScratchPreferences prefs;
  const auto capture = PreferenceViews::capture(*prefs);
  // With nothing stored the view gives an empty optional, not an empty rectangle.
  EXPECT_FALSE(capture->lastArea());
  capture->setLastArea({2, Rect(10, 20, 30, 40)});
  EXPECT_EQ(prefs->lastArea(), (Preferences::LastArea{2, Rect(10, 20, 30, 40)}));
  // Now the other way round: written behind the view's back, the area must show through it, so the
  // view may not keep a copy of what it wrote.
  prefs->setLastArea(Preferences::LastArea{5, Rect(1, 2, 3, 4)});
  // Stops the test if the area is missing, as the next lines dereference it.
  ASSERT_TRUE(capture->lastArea());
  EXPECT_EQ(capture->lastArea()->displayID, 5u);
  EXPECT_EQ(capture->lastArea()->rect, Rect(1, 2, 3, 4));
}

TEST(PreferenceViews, OnboardingStoresThatItIsDoneBeforeTheKeysChoice) {
  test::ScratchPreferences prefs;
  const auto onboarding = PreferenceViews::onboarding(*prefs);
  QStringList order;
  // Each stored setting announces itself, so the sequence of signals gives the order of the
  // writes.
  QObject::connect(&*prefs, &Preferences::changed,
                   [&order](Preferences::Setting setting) { order << Preferences::key(setting); });
  // False differs from the unset scheme, so the second write is announced too and shows up in the
  // order.
  onboarding->storeFinished(false);
  EXPECT_EQ(order, (QStringList{"onboardingDone", "useStandardKeys"}));
  EXPECT_EQ(prefs.store()->get<bool>(QStringLiteral("useStandardKeys")), false);
  EXPECT_FALSE(onboarding->useStandardKeys());
}

TEST(PreferenceViews, TheSaveCheckChoosesTheFolderAndWhatFollowsACapture) {
  test::ScratchPreferences prefs;
  const auto check = PreferenceViews::saveCheck(*prefs);
  // Before a choice the view answers with the system's folder instead of an empty path.
  EXPECT_EQ(check->chosenFolder(), Preferences::systemScreenshotFolder()) << "none chosen";
  // This one call writes five settings: the folder and the four switches checked below. A change
  // to what it sets belongs in that list as well.
  check->chooseFolder(QStringLiteral("/tmp/shots"));
  EXPECT_EQ(check->chosenFolder(), QStringLiteral("/tmp/shots"));
  const std::shared_ptr<DefaultsStore>& store = prefs.store();
  EXPECT_EQ(store->get<QString>(QStringLiteral("saveFolder")), QStringLiteral("/tmp/shots"));
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterSave")), true);
  // The one switch of the four that is turned off.
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterCopy")), false);
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterQuickAccess")), true);
  EXPECT_EQ(store->get<bool>(QStringLiteral("smartNames")), true);
}

TEST(PreferenceViews, TheSaveSettingsAreThoseOfThePreferencesHandedInAndRecordTheCounterThere) {
  test::ScratchPreferences prefs;
  // Stored with the tilde; the home folder takes its place when the save settings are made.
  prefs->setSaveFolderChosen(QStringLiteral("~/Mine"));
  prefs->setImageFormat(ImageFormat::pdf);
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  prefs->setSmartNames(true);
  // The last number used, so the next save gets 41 + 1.
  prefs->setFileCounter(41);
  // Other preferences say otherwise: none of theirs may be read.
  test::ScratchPreferences other;
  other->setSaveFolderChosen(QStringLiteral("/other"));
  other->setImageFormat(ImageFormat::jpeg);
  other->setFileCounter(7);

  const SaveSettings settings = PreferenceViews::save(*prefs);
  EXPECT_EQ(settings.saveFolder, test::homeDir() + QStringLiteral("/Mine"));
  EXPECT_EQ(settings.imageFormat, ImageFormat::pdf);
  // Smart names put their placeholder and a space in front of the user's own template.
  EXPECT_EQ(settings.fileNamer.templateText, QStringLiteral("{smart} Shot {n}"));
  EXPECT_EQ(settings.nextCounter, 42);
  EXPECT_TRUE(settings.smartNames);
  // The callback writes back to the preferences the settings were made from; these must therefore
  // outlive the settings.
  settings.recordCounter(42);
  EXPECT_EQ(prefs->fileCounter(), 42);
  // Still the 7 set above: the callback did not reach the other preferences.
  EXPECT_EQ(other->fileCounter(), 7);
}

TEST(PreferenceViews, TheSaveSettingsFollowTheSystemsScreenshotFolderWhenNoneIsChosen) {
  const std::shared_ptr<DefaultsStore> tool = DefaultsStore::suite(Preferences::screenshotToolSuite);
  // Clears whatever an earlier test left in this suite, which is shared by name and not part of
  // the scratch preferences.
  ASSERT_TRUE(tool && tool->removeDomain());
  const QString system = test::homeDir() + QStringLiteral("/System shots");
  // Created first, so the result does not depend on how a missing folder is treated.
  ASSERT_TRUE(QDir().mkpath(system));
  tool->set(QStringLiteral("location"), QStringLiteral("~/System shots"));
  test::ScratchPreferences prefs;
  EXPECT_EQ(PreferenceViews::save(*prefs).saveFolder, system);
  // Read as each save starts: a later change reaches the next save.
  tool->removeDomain();
  // With no location in the tool's suite and no folder chosen, the desktop is what remains.
  // Emptying the suite also leaves nothing behind for later tests.
  EXPECT_EQ(PreferenceViews::save(*prefs).saveFolder, test::homeDir() + QStringLiteral("/Desktop"));
}

TEST(PreferenceViews, TheRecordingReadsEachRecordingSettingAsItIsNow) {
  test::ScratchPreferences prefs;
  // Made before any of the changes, so a view that copied the settings on creation would return
  // the old values below.
  const auto recording = PreferenceViews::recording(*prefs);
  prefs->setRecordCountdown(false);
  prefs->setRecordFPS(24);
  prefs->setRecordShowCursor(false);
  prefs->setRecordShowClicks(false);
  prefs->setRecordShowKeys(true);
  prefs->setRecordSystemAudio(true);
  prefs->setRecordMicrophone(true);
  // The microphone's identifier is a setting apart from the switch above it; both have to come
  // through.
  prefs->setRecordMicrophoneID(QStringLiteral("usb-mic"));
  prefs->setHideNotifications(false);
  prefs->setPlaySound(false);
  EXPECT_FALSE(recording->recordCountdown());
  EXPECT_EQ(recording->recordFPS(), 24);
  EXPECT_FALSE(recording->recordShowCursor());
  EXPECT_FALSE(recording->recordShowClicks());
  EXPECT_TRUE(recording->recordShowKeys());
  EXPECT_TRUE(recording->recordSystemAudio());
  EXPECT_TRUE(recording->recordMicrophone());
  EXPECT_EQ(recording->recordMicrophoneID(), QStringLiteral("usb-mic"));
  EXPECT_FALSE(recording->hideNotifications());
  EXPECT_FALSE(recording->playSound());
}

}  // namespace
}  // namespace tovi
