// The launch's hot keys on the shared X server: one registration per command with a
// combination, from the scheme in force; the launch-time take-over of the standard keys
// with its toast; the toast about settings that could not be read; and the menus' rows
// that open the application's own windows.
#include "Tovi/ApplicationServices.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Platform/X11Hotkeys.h"
#include "Support/ChildProcess.h"
#include "Support/X11Helpers.h"
#include "Tovi/Application.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"
#include "Tovi/Common/X11ShortcutsDesktop.h"
#include "Tovi/History/HistoryView.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/MenuBar/MainMenu.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/Settings/SettingsModel.h"
#include "Tovi/Settings/SettingsTab.h"
#include "Tovi/Settings/SettingsWindowController.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Model/RawValue.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint32_t> range(std::uint32_t from, std::uint32_t to) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

TEST(ApplicationServices, RegistersOneHotKeyPerCommandWithACombination) {
  Application app;
  ApplicationServices services(app);
  Preferences& preferences = app.preferences();
  HotkeyCenter& center = app.hotkeys();

  // Standard keys never decided count as on: all twelve, the system's combinations among them.
  services.registerHotkeys();
  services.registerHotkeys();
  EXPECT_EQ(center.registeredIds(), range(1, 12));
  EXPECT_TRUE(center.holds(KeyCombo::systemArea));
  EXPECT_TRUE(center.holds(KeyCombo::systemAreaCopy));

  // The application's own scheme has none for the two clipboard commands.
  preferences.setUseStandardKeysStored(false);
  services.registerHotkeys();
  EXPECT_EQ(center.registeredIds(), range(1, 10));
  EXPECT_TRUE(center.holds(KeyCombo::area));
  EXPECT_FALSE(center.holds(KeyCombo::systemArea));

  // A command switched off has none; the rest are unchanged.
  preferences.setCombo(std::nullopt, HotkeyAction::captureWindow);
  services.registerHotkeys();
  std::vector<std::uint32_t> expected = range(1, 10);
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(center.registeredIds(), expected);
  center.unregisterAll();
}

// The application object owns its hot keys: once it is gone, another program can take
// them, and a new application object of the same process registers them again.
TEST(ApplicationServices, TheHotKeysGoWithTheApplicationObject) {
  const std::unique_ptr<X11Hotkeys> other = X11Hotkeys::connect();
  ASSERT_TRUE(other);
  for (int round = 0; round < 2; ++round) {
    {
      Application app;
      ASSERT_TRUE(app.hotkeys().registerHotkey(KeyCombo::area, 1, [] {})) << "round " << round;
      EXPECT_FALSE(other->probe(KeyCombo::area)) << "round " << round;
    }
    EXPECT_TRUE(test::waitUntil([&] { return other->probe(KeyCombo::area); })) << "round " << round;
  }
}

class TakeStandardKeys : public ::testing::Test {
 protected:
  void TearDown() override {
    restore();
    app_.hotkeys().unregisterAll();
  }

  // Gives the desktop's shortcuts back as the application's hot keys see them.
  bool restore() {
    X11ShortcutsDesktop desktop(app_.hotkeys());
    return SystemShortcuts::restore(desktop, app_.preferences().defaults());
  }

  // Runs the launch-time decision; the toast it shows, if any.
  std::optional<QString> decide(std::optional<bool> choice, bool onboardingDone) {
    // The toast of an earlier case is gone first.
    if (const QPointer<ToastView> earlier = Toast::panel()) {
      clock_.advance(10s);
      EXPECT_TRUE(test::waitUntil([&] { return !earlier; }));
    }
    Preferences& preferences = app_.preferences();
    preferences.setUseStandardKeysStored(choice);
    preferences.setOnboardingDone(onboardingDone);
    services_.takeStandardKeysIfNeeded();
    const ToastView* panel = Toast::panel();
    return panel ? std::optional(panel->title()) : std::nullopt;
  }

  Application app_;
  ApplicationServices services_{app_};
  Async::ManualClock clock_;
};

TEST_F(TakeStandardKeys, DecisionTable) {
  const QString announced =
      QStringLiteral("Pictavo now takes screenshots with Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5");

  // Never decided and onboarding done: the choice becomes on, the keys are taken, and
  // the user is told once.
  EXPECT_EQ(decide(std::nullopt, true), announced);
  EXPECT_EQ(Toast::panel()->detail(),
            QStringLiteral(
                "The system's screenshot keys are off while this is on. Change it in Settings › Shortcuts."));
  EXPECT_EQ(app_.preferences().useStandardKeysStored(), true);
  EXPECT_TRUE(SystemShortcuts::isTakenOver(app_.preferences().defaults()));

  // Chosen, taken over already: only reapplied, quietly.
  EXPECT_EQ(decide(true, true), std::nullopt);
  EXPECT_TRUE(SystemShortcuts::isTakenOver(app_.preferences().defaults()));

  // Chosen, not taken over: taken over, quietly.
  ASSERT_TRUE(restore());
  EXPECT_EQ(decide(true, true), std::nullopt);
  EXPECT_TRUE(SystemShortcuts::isTakenOver(app_.preferences().defaults()));

  // Off, or never decided while onboarding runs: nothing.
  ASSERT_TRUE(restore());
  EXPECT_EQ(decide(false, true), std::nullopt);
  EXPECT_EQ(decide(std::nullopt, false), std::nullopt);
  EXPECT_FALSE(SystemShortcuts::isTakenOver(app_.preferences().defaults()));
  EXPECT_EQ(app_.preferences().useStandardKeysStored(), std::nullopt);
}

TEST_F(TakeStandardKeys, AFailedTakeOverEndsInTheHandInstructions) {
  // Another program holds Ctrl+Shift+4: the system's shortcut stays in force.
  const std::unique_ptr<X11Hotkeys> other = X11Hotkeys::connect();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->grab(KeyCombo::systemArea, 1));
  EXPECT_EQ(decide(std::nullopt, true), QStringLiteral("Turn off the system's screenshot shortcuts"));
  EXPECT_EQ(app_.preferences().useStandardKeysStored(), true);
}

// Damaged settings start over from their defaults: the user is told, with where the file
// went. Readable settings bring no toast.
TEST(ApplicationServices, DamagedSettingsAreAnnouncedWithWhereTheFileWent) {
  Application app;
  ApplicationServices services(app);
  DefaultsStore& store = app.preferences().defaults();
  ASSERT_TRUE(store.set(QStringLiteral("saveFolder"), QStringLiteral("~/Shots")));
  services.announceSettingsReset();
  EXPECT_EQ(Toast::panel(), nullptr);

  QFile file(store.filePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("bplist00 cut short");
  file.close();
  services.announceSettingsReset();
  const ToastView* panel = Toast::panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->title(), QStringLiteral("Pictavo's settings were reset"));
  const QString kept = QStringLiteral("~/.config/org.pictavo.Pictavo/org.pictavo.Pictavo.plist.corrupt");
  EXPECT_EQ(panel->detail(),
            QStringLiteral("They could not be read. The damaged file is kept as ") + kept + QLatin1Char('.'));
  // The whole path is shown, wrapped, never cut short.
  EXPECT_TRUE(panel->detailLines().join(QString()).contains(kept))
      << panel->detailLines().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(QDir::homePath() + kept.mid(1)));
  EXPECT_FALSE(app.preferences().defaults().value(QStringLiteral("saveFolder")));
}

// A settings folder that cannot be written: the first change not kept says so, once;
// the changes still hold while Pictavo runs.
TEST(ApplicationServices, SettingsThatCannotBeWrittenAreToldOnce) {
  Application app;
  ApplicationServices services(app);
  services.announceSettingsReset();
  Preferences& prefs = app.preferences();
  prefs.setPlaySound(true);
  EXPECT_EQ(Toast::panel(), nullptr);

  // A file where the settings folder should be: nothing can be written there, not even as root.
  const QString folder = QFileInfo(prefs.defaults().filePath()).absolutePath();
  const QString away = folder + QStringLiteral(".away");
  ASSERT_TRUE(QDir().rename(folder, away));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prefs.setPlaySound(false);
  const ToastView* panel = Toast::panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->title(), QStringLiteral("Pictavo can't keep its settings"));
  EXPECT_TRUE(panel->detail()->contains(QStringLiteral("~/.config/org.pictavo.Pictavo")))
      << panel->detail()->toStdString();
  EXPECT_FALSE(prefs.playSound()) << "the change holds while Pictavo runs";
  Toast::hide(panel->title());
  ASSERT_TRUE(test::waitUntil([] { return Toast::panel() == nullptr; }));
  prefs.setPlaySound(true);
  EXPECT_EQ(Toast::panel(), nullptr) << "told once";

  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().rename(away, folder));
}

TEST(ApplicationServices, TheMenuBarItemGoesInATrayWhenThereIsOne) {
  Application app;
  ApplicationServices services(app);
  services.createStatusItem();
  // openbox has no tray: the icon has nowhere to show, the menu is there all the same.
  ASSERT_TRUE(services.statusItem());
  EXPECT_FALSE(services.statusItem()->menuTitles().isEmpty());

  QProcess tray;
  test::endWithTheTest(tray);
  tray.start(QStringLiteral("trayer"), {});
  ASSERT_TRUE(tray.waitForStarted());
  ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
  services.createStatusItem();
  ASSERT_TRUE(services.statusItem());
  EXPECT_TRUE(services.statusItem()->item().isVisible());
  tray.kill();
  tray.waitForFinished();
}

// The application's own windows open now: "settings <page>", "what's new", "history".
QStringList openWindows() {
  QStringList open;
  if (SettingsWindowController::window())
    open << QStringLiteral("settings ") + rawValue(SettingsWindowController::model().tab());
  if (WhatsNew::window()) open << QStringLiteral("what's new");
  if (HistoryWindowController::window()) open << QStringLiteral("history");
  return open;
}

void closeWindows() {
  for (QWidget* window : std::initializer_list<QWidget*>{
           SettingsWindowController::window(), WhatsNew::window(), HistoryWindowController::window()}) {
    if (window) window->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction* row(const QList<QAction*>& actions, const QString& title) {
  for (QAction* action : actions) {
    if (action->text() == title) return action;
  }
  return nullptr;
}

// The rows of the menu bar item and of the main menu that open the application's own
// windows, over the real application, each opening its own window and no other.
TEST(ApplicationServices, TheMenusOpenTheApplicationsOwnWindows) {
  {
    Application app;
    ApplicationServices services(app);
    services.createStatusItem();
    ASSERT_TRUE(services.statusItem());
    services.statusItem()->menuTitles();
    const QList<QAction*> itemRows = services.statusItem()->menu().actions();
    const std::unique_ptr<QMenuBar> mainMenu = MainMenu::make(app);
    QList<QAction*> mainRows;
    for (const QAction* top : mainMenu->actions()) mainRows += top->menu()->actions();

    struct Case {
      const QList<QAction*>* menu;
      const char* row;
      QString opened;
    };
    const std::vector<Case> cases{
        // Settings opens on the page last shown, set to History before each row.
        {.menu = &itemRows, .row = "Settings…", .opened = "settings history"},
        {.menu = &itemRows, .row = "About Pictavo", .opened = "settings about"},
        {.menu = &itemRows, .row = "What's New in Pictavo", .opened = "what's new"},
        {.menu = &mainRows, .row = "Settings…", .opened = "settings history"},
        {.menu = &mainRows, .row = "About Pictavo", .opened = "settings about"},
        {.menu = &mainRows, .row = "History", .opened = "history"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.menu == &itemRows ? "menu bar item: " : "main menu: ") + c.row);
      closeWindows();
      ASSERT_EQ(openWindows(), QStringList());
      SettingsWindowController::model().setTab(SettingsTab::history);
      QAction* action = row(*c.menu, QString::fromUtf8(c.row));
      ASSERT_NE(action, nullptr);
      action->trigger();
      EXPECT_EQ(openWindows(), QStringList{c.opened});
    }
    closeWindows();
  }
  // History's reload, asleep as the application went, ends on a queued call: deliver it,
  // as the program does after its event loop.
  QCoreApplication::sendPostedEvents();
}

}  // namespace
}  // namespace tovi
