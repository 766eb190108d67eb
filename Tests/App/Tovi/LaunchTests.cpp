// The launch sequence against services that note each step: the order, the modes that
// replace it, the one-time migration, the first window, reopen and the daily prune.
#include "Tovi/Launch.h"

#include "Support/FakeAppServices.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// What a launch has already called when a mode takes over or the single-instance claim is made.
const QStringList modeSteps{"installMainMenu", "registerFonts"};

// The store lives as long as the test, while each run builds new preferences, services and launch
// over it. Running twice in one test therefore stands for starting the program again with the
// settings the last start left behind.
class LaunchTest : public ::testing::Test {
 protected:
  // Runs a launch on a preferences object made over the store as it is now.
  QStringList run(const QStringList& arguments,
                  const std::function<void(test::FakeAppServices&)>& setUp = {}) {
    // Built in this order because the services take the preferences and the launch takes the
    // services.
    preferences = std::make_unique<Preferences>(store);
    services = std::make_unique<test::FakeAppServices>(*preferences);
    // The fake's answers have to be in place before the launch runs and asks for them.
    if (setUp) setUp(*services);
    launch = std::make_unique<Launch>(*services);
    launch->run(arguments);
    return services->calls;
  }

  // Declaration order matters: the store comes from the scratch preferences, and destruction in
  // reverse takes the launch down before the services and preferences it was built on.
  test::ScratchPreferences scratch;
  const std::shared_ptr<DefaultsStore> store = scratch.store();
  std::unique_ptr<Preferences> preferences;
  std::unique_ptr<test::FakeAppServices> services;
  std::unique_ptr<Launch> launch;
};

TEST_F(LaunchTest, AFirstLaunchRunsEveryStepInOrder) {
  EXPECT_EQ(run({"pictavo"}),
            (QStringList{"installMainMenu", "registerFonts", "becomeSingleInstance", "createStatusItem",
                         "installHotkeyHandler", "takeStandardKeysIfNeeded", "registerHotkeys",
                         "announceSettingsReset", "startUpdater", "purgeHistory", "recoverRecordings",
                         "updateDock", "showOnboarding welcome"}));
  // These values are left by the launch itself: the migration marks itself done and turns
  // afterSave on.
  EXPECT_TRUE(store->get<bool>(Launch::migrationKey).value_or(false));
  EXPECT_TRUE(store->get<bool>(QStringLiteral("afterSave")).value_or(false));
  EXPECT_EQ(store->get<QString>(Launch::lastSeenVersionKey), QStringLiteral("2.0"));
  EXPECT_TRUE(launch->pruneTimer().isActive());
  EXPECT_EQ(launch->pruneTimer().intervalAsDuration(), std::chrono::hours(24));

  // The timer's tick prunes.
  services->calls.clear();
  // Fires the timer by the name of its signal, so the test need not wait 24 hours. The cast is
  // needed because invokeMethod takes a non-const object.
  QMetaObject::invokeMethod(const_cast<QTimer*>(&launch->pruneTimer()), "timeout", Qt::DirectConnection);
  EXPECT_EQ(services->calls, QStringList{"purgeHistory"});
}

TEST_F(LaunchTest, SmartNamesWarmUpBeforeThePrune) {
  store->set(QStringLiteral("smartNames"), true);
  const QStringList calls = run({"pictavo"});
  // Checks neighbours, not just order: with startUpdater at index 8, the warm-up must be at 9 and
  // the prune at 10.
  EXPECT_EQ(calls.indexOf("prewarmSmartTitles"), calls.indexOf("startUpdater") + 1);
  EXPECT_EQ(calls.indexOf("purgeHistory"), calls.indexOf("prewarmSmartTitles") + 1);
}

TEST_F(LaunchTest, ModesReplaceTheLaunchAfterTheFonts) {
  const struct {
    QStringList arguments;
    QString call;
  } cases[] = {
      {{"pictavo", "--check-save", "/a", "/b"}, "runSaveCheck /a /b"},
      {{"pictavo", "--check-save", "/a", "/b", "--check-system-keys", "/r"}, "runSaveCheck /a /b"},
      {{"pictavo", "--check-system-keys", "/r"}, "runSystemKeysCheck /r"},
      {{"pictavo", "--snapshot-windows", "/out"}, "runSnapshots /out"},
  };
  // The cases share one store, so the normal starts come only after the loop: they run the
  // migration, and its key would fail the check that a mode leaves it unset.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments), modeSteps + QStringList{c.call}) << c.arguments.join(' ').toStdString();
    EXPECT_FALSE(store->value(Launch::migrationKey)) << "no migration in a mode";
    EXPECT_FALSE(launch->pruneTimer().isActive());
  }
  // A flag short of its values is passed over: the normal start runs.
  EXPECT_TRUE(run({"pictavo", "--check-save", "/a"}).contains("createStatusItem"));
  EXPECT_TRUE(run({"pictavo", "--check-system-keys"}).contains("createStatusItem"));
}

TEST_F(LaunchTest, ASecondInstanceGoesNoFurther) {
  // Whether the running one answered or not.
  for (const InstanceClaim claim : {InstanceClaim::reopened, InstanceClaim::notResponding}) {
    // The list ends at the claim, so a second instance creates no status item, registers no
    // hotkeys and leaves the migration to the running one.
    EXPECT_EQ(run({"pictavo"}, [&](test::FakeAppServices& s) { s.instance = claim; }),
              modeSteps + QStringList{"becomeSingleInstance"});
    EXPECT_FALSE(store->value(Launch::migrationKey));
  }
}

TEST_F(LaunchTest, TheMigrationRunsOnce) {
  run({"pictavo"});
  // The first run turned afterSave on. Turning it off here lets the second run show that the
  // stored migration key keeps it from being turned on again.
  preferences->setAfterSave(false);
  run({"pictavo"});
  EXPECT_FALSE(preferences->afterSave()) << "a later choice of the user stands";
  // Compares the optional itself, so a missing value fails too: the choice must be stored as
  // false, not just read as false by default.
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterSave")), false);
}

TEST_F(LaunchTest, AnOlderStoreKeepsItsVersionOnceOnboardingIsDone) {
  // This flag makes the difference from a first launch, which writes the version itself.
  store->set(QStringLiteral("onboardingDone"), true);
  store->set(Launch::lastSeenVersionKey, QStringLiteral("1.0"));
  run({"pictavo"});
  EXPECT_EQ(store->get<QString>(Launch::lastSeenVersionKey), QStringLiteral("1.0"))
      << "what's new (a service) records the version, not the launch";
}

// The rows read as a chain in which the first match decides: onboarding not done shows the
// welcome, whatever the permission; a missing permission shows its page, even at login; news to
// show keeps the history closed; otherwise the history opens, unless the launch came at login.
TEST_F(LaunchTest, FirstWindowDecisionTable) {
  const struct {
    bool onboardingDone;
    bool permission;
    bool whatsNew;
    bool login;
    QStringList tail;
  } cases[] = {
      {false, true, false, false, {"showOnboarding welcome"}},
      {false, false, false, false, {"showOnboarding welcome"}},
      {true, false, false, false, {"screenCaptureGranted", "showOnboarding permission"}},
      {true, false, true, true, {"screenCaptureGranted", "showOnboarding permission"}},
      {true, true, true, false, {"screenCaptureGranted", "showWhatsNewIfUpdated"}},
      {true, true, true, true, {"screenCaptureGranted", "showWhatsNewIfUpdated"}},
      {true, true, false, false, {"screenCaptureGranted", "showWhatsNewIfUpdated", "showHistory "}},
      {true, true, false, true, {"screenCaptureGranted", "showWhatsNewIfUpdated"}},
  };
  for (const auto& c : cases) {
    // Written for every row because the store carries over from the row before.
    store->set(QStringLiteral("onboardingDone"), c.onboardingDone);
    QStringList arguments{"pictavo"};
    if (c.login) arguments << "--launched-at-login";
    const QStringList calls = run(arguments, [&](test::FakeAppServices& s) {
      s.screenCapture = c.permission;
      s.whatsNew = c.whatsNew;
    });
    // Keeps only what follows the dock update. If that step were missing, indexOf would give -1
    // and the whole list would be compared, so the row would fail rather than pass by accident.
    const QStringList tail = calls.mid(calls.indexOf("updateDock") + 1);
    EXPECT_EQ(tail, c.tail) << c.onboardingDone << c.permission << c.whatsNew << c.login;
  }
}

// Settings that could not be read start over, but not the user's first run: onboarding
// comes back only for a readable file without its flag.
TEST_F(LaunchTest, DamagedSettingsBringNoOnboardingButAMissingFlagDoes) {
  const struct {
    const char* name;
    QByteArray file;
    QStringList tail;
  } cases[] = {
      {"a readable file without the flag", {}, {"showOnboarding welcome"}},
      {"a damaged file",
       "bplist00 cut short",
       {"screenCaptureGranted", "showWhatsNewIfUpdated", "showHistory "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case's launch stored, its onboarding flag included, so that both
    // cases start without one.
    store->removeDomain();
    store->set(QStringLiteral("saveFolder"), QStringLiteral("~/Shots"));
    // The damaged case overwrites the store's file directly, behind the store's back; an empty
    // entry in the table means the file is left readable.
    if (!c.file.isEmpty()) {
      QFile file(store->filePath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(c.file);
    }
    const QStringList calls = run({"pictavo"});
    // The damaged file gets the same windows as a user who finished onboarding long ago, with
    // permission granted and no news.
    EXPECT_EQ(calls.mid(calls.indexOf("updateDock") + 1), c.tail);
    // The next launch decides alike.
    EXPECT_EQ(store->boolValue(QStringLiteral("onboardingDone")), !c.file.isEmpty());
  }
}

TEST_F(LaunchTest, ReopenOpensTheHistoryOnlyWithNoWindowVisible) {
  store->set(QStringLiteral("onboardingDone"), true);
  // A login start with onboarding done, so that the launch opens no history of its own before
  // reopen is tried.
  run({"pictavo", "--launched-at-login"});
  services->calls.clear();
  services->visibleWindows = true;
  services->reopen();
  // With a window visible, reopening must call no service at all, not merely leave the history
  // closed.
  EXPECT_TRUE(services->calls.isEmpty());
  services->visibleWindows = false;
  services->reopen();
  EXPECT_EQ(services->calls, QStringList{"showHistory "});
}

}  // namespace
}  // namespace tovi
