// Taking over and giving back the system's screenshot shortcuts over a scripted desktop:
// the backup kept once, restore, the failure branches and the launch-time reapply.
#include "Tovi/Common/SystemShortcuts.h"

#include "Platform/DefaultsStore.h"
#include "Support/FakeShortcutsDesktop.h"
#include "Support/LogCapture.h"
#include "Support/ScratchPreferences.h"
#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tovi {
namespace {

namespace S = SystemScreenshotShortcuts;
using Dictionary = PlistValue::Dictionary;

using test::LogCapture;

// One shortcut's entry in the hotkeys dictionary. Only the switch and the first parameter vary, so
// entries with different characters stay distinguishable when whole dictionaries are compared.
Dictionary entry(bool enabled, qint64 character) {
  return {{QStringLiteral("enabled"), enabled},
          {QStringLiteral("value"), Dictionary{{QStringLiteral("parameters"),
                                                PlistValue::Array{character, qint64(99), qint64(0x20000)}},
                                               {QStringLiteral("type"), QStringLiteral("standard")}}}};
}

class SystemShortcutsTest : public ::testing::Test {
 protected:
  // The captured lines are reached through a static call and outlive a single test, so each test
  // starts by emptying them.
  void SetUp() override { LogCapture::lines().clear(); }
  // The settings' store the backup is kept in, empty at the start.
  DefaultsStore& store() const { return *scratch.store(); }
  // Gives the raw bytes, or nothing when the key is absent, so tests can tell an unchanged backup
  // from a rewritten one.
  std::optional<QByteArray> storedBackup() const {
    return store().get<QByteArray>(QString(SystemShortcuts::backupKey));
  }

  test::ScratchPreferences scratch;
  // What the operations are handed.
  test::FakeShortcutsDesktop fake;
  LogCapture log;
};

TEST_F(SystemShortcutsTest, TakingOverTwiceKeepsTheFirstBackupAndRestoreGivesTheFirstStateBack) {
  // 28 is on with a binding of the user's, 29 off; the rest have no entry. 1 is another id.
  fake.hotkeys = {{QStringLiteral("28"), entry(true, 55)},
                  {QStringLiteral("29"), entry(false, 51)},
                  {QStringLiteral("1"), entry(true, 1)}};
  // A copy taken before the take-over, because the dictionary in the fake is changed in place.
  const Dictionary original = fake.hotkeys;

  EXPECT_TRUE(SystemShortcuts::takeOver(fake, store()));
  EXPECT_TRUE(SystemShortcuts::isTakenOver(store()));
  const std::optional<QByteArray> first = storedBackup();
  ASSERT_TRUE(first);
  EXPECT_EQ(fake.hotkeys, S::disabled(original));
  EXPECT_EQ(fake.reloads, 1);
  // Reading with at() also requires that a live state was recorded for each id, not just that none
  // is on.
  for (const qint64 id : S::ids) EXPECT_FALSE(fake.live.at(id)) << id;

  // The system switches 30 on again meanwhile; a second take-over keeps the first backup.
  fake.hotkeys.insert_or_assign(QStringLiteral("30"), entry(true, 52));
  EXPECT_TRUE(SystemShortcuts::takeOver(fake, store()));
  // A backup taken now would hold the disabled entries, and restoring it would leave the user's
  // shortcuts off.
  EXPECT_EQ(storedBackup(), first);

  // An entry outside the six ids that appears during the take-over. Restore has to merge into the
  // current dictionary rather than put the old one back whole, or this entry would be lost.
  fake.hotkeys.insert_or_assign(QStringLiteral("2"), entry(false, 2));
  fake.sets.clear();
  EXPECT_TRUE(SystemShortcuts::restore(fake, store()));
  Dictionary expected = original;
  expected.insert_or_assign(QStringLiteral("2"), entry(false, 2));
  EXPECT_EQ(fake.hotkeys, expected) << "entries missing before are removed again; other ids are kept";
  EXPECT_FALSE(SystemShortcuts::isTakenOver(store()));
  EXPECT_FALSE(storedBackup());
  // The live switches follow the backup: 28 was on and 29 off. The other four had no entry, which
  // counts as on, so 30 is switched on although its later entry is removed.
  const std::vector<std::pair<qint64, bool>> liveSets{{28, true}, {29, false}, {30, true},
                                                      {31, true}, {181, true}, {184, true}};
  EXPECT_EQ(fake.sets, liveSets);
}

TEST_F(SystemShortcutsTest, AnEmptyDictionaryGetsSixDisabledEntriesThatRestoreRemoves) {
  EXPECT_TRUE(SystemShortcuts::takeOver(fake, store()));
  // With nothing to start from, the entries are made from scratch, one for each of the six ids.
  EXPECT_EQ(fake.hotkeys, S::disabled({}));
  EXPECT_EQ(fake.hotkeys.size(), 6u);
  EXPECT_TRUE(SystemShortcuts::restore(fake, store()));
  EXPECT_TRUE(fake.hotkeys.empty());
}

TEST_F(SystemShortcutsTest, RestoreWithoutBackupWritesNothing) {
  // Having no backup counts as success, not failure: there is nothing to give back.
  EXPECT_TRUE(SystemShortcuts::restore(fake, store()));
  EXPECT_EQ(fake.writes, 0);
  EXPECT_TRUE(fake.sets.empty());
  EXPECT_EQ(fake.reloads, 0);
}

TEST_F(SystemShortcutsTest, ShortcutsThatStayInForceFailTheTakeOverAndKeepTheBackup) {
  const struct {
    const char* name;
    bool canSet;
    bool canAsk;
    bool writeSucceeds;
    // The end of the log line tells only whether the settings were written, so the first two cases
    // share it although they fail for different reasons.
    const char* logged;
  } cases[] = {
      {"no live switch", false, true, true, "(written true)"},
      {"live state unknown", true, false, true, "(written true)"},
      {"settings not stored", true, true, false, "(written false)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one store. Without this, the backup left by the case before would satisfy
    // the isTakenOver check below.
    store().remove(QString(SystemShortcuts::backupKey));
    LogCapture::lines().clear();
    // A new desktop for each case starts its counters at zero, so the single reload expected below
    // belongs to this take-over.
    test::FakeShortcutsDesktop desktop;
    desktop.canSet = c.canSet;
    desktop.canAsk = c.canAsk;
    desktop.writeSucceeds = c.writeSucceeds;

    EXPECT_FALSE(SystemShortcuts::takeOver(desktop, store()));
    EXPECT_TRUE(SystemShortcuts::isTakenOver(store()));
    // The reload is asked for even in the third case, where the write failed.
    EXPECT_EQ(desktop.reloads, 1);
    EXPECT_EQ(
        LogCapture::lines(),
        QStringList{QStringLiteral("Pictavo: the system's screenshot shortcuts could not be turned off ") +
                    QLatin1String(c.logged)});
  }
}

TEST_F(SystemShortcutsTest, SystemKeysOffOnlyWhenEveryShortcutIsKnownToBeOff) {
  for (const qint64 id : S::ids) fake.live[id] = false;
  EXPECT_TRUE(SystemShortcuts::systemKeysOff(fake));
  // One shortcut in force is enough to make the answer false.
  fake.live[184] = true;
  EXPECT_FALSE(SystemShortcuts::systemKeysOff(fake));
  fake.live[184] = false;
  // 184 is off again, so only the unknown state can turn the answer false: not knowing counts as
  // not off.
  fake.canAsk = false;
  EXPECT_FALSE(SystemShortcuts::systemKeysOff(fake));
}

TEST_F(SystemShortcutsTest, AFailedRestoreKeepsTheBackup) {
  ASSERT_TRUE(SystemShortcuts::takeOver(fake, store()));
  const std::optional<QByteArray> backup = storedBackup();
  fake.writeSucceeds = false;
  EXPECT_FALSE(SystemShortcuts::restore(fake, store()));
  // The backup is dropped only after the settings are written. Dropping it earlier would leave the
  // retry below with nothing to restore from.
  EXPECT_EQ(storedBackup(), backup);
  fake.writeSucceeds = true;
  EXPECT_TRUE(SystemShortcuts::restore(fake, store()));
  EXPECT_TRUE(fake.hotkeys.empty());
}

TEST_F(SystemShortcutsTest, ABackupThatCannotBeStoredLeavesTheShortcutsOn) {
  // A folder where the standard suite's file belongs: nothing can be stored.
  const QString path = store().filePath();
  // A file in this place would keep the folder from being created.
  QFile::remove(path);
  ASSERT_TRUE(QDir().mkpath(path));
  fake.hotkeys = {{QStringLiteral("30"), entry(true, 52)}};
  const Dictionary original = fake.hotkeys;

  EXPECT_FALSE(SystemShortcuts::takeOver(fake, store()));
  // The backup is stored before the desktop is touched, so a failure there leaves no write and no
  // live switch behind.
  EXPECT_EQ(fake.writes, 0);
  EXPECT_EQ(fake.hotkeys, original);
  EXPECT_TRUE(fake.sets.empty());
  EXPECT_FALSE(SystemShortcuts::isTakenOver(store()));
  ASSERT_FALSE(LogCapture::lines().isEmpty());
  EXPECT_EQ(LogCapture::lines().last(),
            QStringLiteral(
                "Pictavo: the system's screenshot shortcuts were left on: their backup could not be stored"));
  // Frees the path for an ordinary file again.
  ASSERT_TRUE(QDir(path).removeRecursively());
}

TEST_F(SystemShortcutsTest, AnUnreadableBackupRestoresTheSystemDefaults) {
  ASSERT_TRUE(SystemShortcuts::takeOver(fake, store()));
  // The key is still present, so this counts as taken over and restore does not return early as it
  // does without a backup.
  store().set(QString(SystemShortcuts::backupKey), QByteArray("not a property list"));
  fake.hotkeys.insert_or_assign(QStringLiteral("1"), entry(true, 1));

  // While the settings cannot be written the bytes stay, and restore says so.
  fake.writeSucceeds = false;
  EXPECT_FALSE(SystemShortcuts::restore(fake, store()));
  EXPECT_EQ(storedBackup(), QByteArray("not a property list"));

  fake.writeSucceeds = true;
  fake.sets.clear();
  LogCapture::lines().clear();
  EXPECT_TRUE(SystemShortcuts::restore(fake, store()));
  // The defaults are reached by removing the six entries, not by writing enabled ones; id 1 is not
  // among them and stays.
  EXPECT_EQ(fake.hotkeys, (Dictionary{{QStringLiteral("1"), entry(true, 1)}}));
  for (const qint64 id : S::ids) EXPECT_TRUE(fake.live.at(id)) << id;
  EXPECT_FALSE(SystemShortcuts::isTakenOver(store()));
  EXPECT_EQ(
      LogCapture::lines(),
      QStringList{QStringLiteral("Pictavo: the backup of the system's screenshot shortcuts is unreadable; "
                                 "restoring the system's defaults")});
}

TEST_F(SystemShortcutsTest, ReapplySwitchesOffWhatIsInForceWhileTakenOverWithStandardKeys) {
  ASSERT_TRUE(SystemShortcuts::takeOver(fake, store()));
  const Dictionary settings = fake.hotkeys;
  fake.live[30] = true;
  // Erasing the entry makes the state of 184 unknown, while 30 is known to be on and the other
  // four known to be off.
  fake.live.erase(184);
  fake.sets.clear();
  fake.reloads = 0;
  SystemShortcuts::reapplyIfNeeded(fake, true, store());
  // Only 30 and 184 are switched: an unknown state is treated like one in force, and the four
  // known to be off are left alone.
  EXPECT_EQ(fake.sets, (std::vector<std::pair<qint64, bool>>{{30, false}, {184, false}}));
  EXPECT_EQ(fake.hotkeys, settings);
  // This one write is the take-over's own, as the counter was not reset: reapplying changes the
  // live switches, not the stored settings.
  EXPECT_EQ(fake.writes, 1);
  EXPECT_EQ(fake.reloads, 0);

  // Live state unknown: every shortcut is switched off.
  fake.canAsk = false;
  fake.sets.clear();
  SystemShortcuts::reapplyIfNeeded(fake, true, store());
  EXPECT_EQ(fake.sets.size(), 6u);

  // Standard keys off: nothing.
  fake.sets.clear();
  SystemShortcuts::reapplyIfNeeded(fake, false, store());
  EXPECT_TRUE(fake.sets.empty());

  // Not taken over: nothing.
  ASSERT_TRUE(SystemShortcuts::restore(fake, store()));
  fake.sets.clear();
  // Restoring has switched the shortcuts on, so there would be something to switch off here; the
  // absent backup alone prevents it.
  SystemShortcuts::reapplyIfNeeded(fake, true, store());
  EXPECT_TRUE(fake.sets.empty());
}

}  // namespace
}  // namespace tovi
