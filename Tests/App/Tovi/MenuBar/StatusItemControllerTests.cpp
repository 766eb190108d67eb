// The menu bar item's menu as text, its conditional rows and key equivalents, and the
// click that stops a recording.
#include "Tovi/MenuBar/StatusItemController.h"

#include "Support/FakeApplicationWindows.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Application.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/Pin/PinWindow.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "ToviKit/Model/RawValue.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace tovi {
namespace {

using State = RecordingController::State;

// One line per menu row: the title, then two spaces and the key equivalent when the row has one; a
// lone dash is a separator and counts as a row. Tests below read and insert rows by index (Capture
// Text is 6, Open History 12, Settings 14), so a row added or moved here shifts those numbers too.
const QStringList standardLines{"Capture Area  4",
                                "Capture Window  6",
                                "Capture Screen  3",
                                "Capture Previous Area  l",
                                "All-in-One  5",
                                "Scrolling Capture  s",
                                "Capture Text  t",
                                "Capture Screen After",
                                "—",
                                "Record Screen  r",
                                "Record GIF  g",
                                "—",
                                "Open History  h",
                                "—",
                                "Settings…  ,",
                                "What's New in Pictavo",
                                "About Pictavo",
                                "Quit Pictavo  q"};

// Makes a new item on each call, so a test that both pins and shows a thumbnail holds two separate
// captures.
std::shared_ptr<CaptureItem> capture() {
  QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::blue);
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

// Stands in for the part of the updater that looks for updates: it only counts how often it was
// asked.
class CountingController : public Updater::Controller {
 public:
  void checkForUpdates() override { ++checks; }
  int checks = 0;
};

class StatusItemTest : public ::testing::Test {
 protected:
  // The controller goes first, while the recorder, pins and thumbnails it was given still exist.
  // The handler on the recorder belongs to app_ and outlives the controller, so it is cleared as
  // well and nothing can run it while app_ is torn down.
  void TearDown() override {
    controller_.reset();
    app_.recorder().onStateChange = nullptr;
  }

  // Builds a controller whose callbacks write to log instead of capturing or recording. It does
  // not show the item, and rows are there to be looked up only after menuTitles() has built the
  // menu.
  StatusItemController& make(bool withUpdater = false) {
    StatusItemController::Services s;
    s.recorder = &app_.recorder();
    s.pins = &app_.pins();
    s.thumbnails = &app_.thumbnails();
    s.shortcuts = shortcuts_.get();
    s.updater = withUpdater ? &configured_ : &unconfigured_;
    // Each command logs the raw value of its own action, so a row wired to the wrong action shows
    // up as the wrong word. The action is captured by value because the loop variable is gone by
    // the time a row is triggered.
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
      s.commands[action] = [this, action] { log << rawValue(action); };
    }
    s.captureScreenAfter = [this](int seconds) { log << QStringLiteral("after %1").arg(seconds); };
    s.stopRecording = [this] { log << QStringLiteral("stop"); };
    controller_ = std::make_unique<StatusItemController>(std::move(s), windows_);
    return *controller_;
  }

  // Finds the first row with exactly this title, without the key that menuTitles() appends; null
  // when there is none. Look a row up again after another menuTitles(), which rebuilds the menu,
  // rather than keeping the pointer.
  QAction* row(const QString& title) {
    for (QAction* action : controller_->menu().actions()) {
      if (action->text() == title) return action;
    }
    return nullptr;
  }

  test::ScratchPreferences prefs_;

  std::unique_ptr<ShortcutSettings> shortcuts_ = PreferenceViews::shortcuts(*prefs_);
  // Not owned: points at the controller made by the factory of configured_, and stays null until
  // that factory has run.
  CountingController* updaterController_ = nullptr;
  // Has neither of the two entries configured_ is given, and with it the menu is expected to have
  // no Check for Updates row.
  Updater unconfigured_{{}, [] { return std::make_unique<CountingController>(); }};
  Updater configured_{{{"SUPublicEDKey", "key"}, {"SUFeedURL", "https://example.invalid/feed"}}, [this] {
                        auto controller = std::make_unique<CountingController>();
                        // The address is noted before ownership passes to the updater, so the test
                        // can still read the count.
                        updaterController_ = controller.get();
                        return controller;
                      }};
  // The application's recorder, pins and thumbnails.
  Application app_;
  // What the rows ran, commands and windows alike.
  QStringList log;
  // Shares log with the commands, so one list shows what ran and in which order, whichever side a
  // row calls.
  test::FakeApplicationWindows windows_{&log};
  std::unique_ptr<StatusItemController> controller_;
};

TEST_F(StatusItemTest, TheIconShowsOnlyWhenAsked) {
  // Snapshot mode reads the menu of an item that must never appear in the tray.
  StatusItemController& item = make();
  EXPECT_FALSE(item.item().isVisible());
  // Building the menu must work while the item is hidden, and the check after it makes sure that
  // reading the titles did not show the item.
  EXPECT_FALSE(item.menuTitles().isEmpty());
  EXPECT_FALSE(item.item().isVisible());
  item.show();
  EXPECT_TRUE(item.item().isVisible());
}

TEST_F(StatusItemTest, MenuTitlesWithTheStandardKeys) {
  EXPECT_EQ(make().menuTitles(), standardLines);
  // The menu is rebuilt, not added to.
  EXPECT_EQ(controller_->menuTitles(), standardLines);
}

TEST_F(StatusItemTest, MenuTitlesWhileRecordingAreTheSame) {
  StatusItemController& item = make();
  // Calls the handler the controller put on the recorder, as a real change of state would, so no
  // recording has to be started.
  app_.recorder().onStateChange(State{State::Kind::recording, QDateTime::currentDateTime()});
  EXPECT_EQ(item.menuTitles(), standardLines);
  // The menu is only detached from the tray item while recording; its rows can still be built and
  // read, which the line above relies on.
  EXPECT_EQ(item.item().contextMenu(), nullptr);
}

TEST_F(StatusItemTest, MenuTitlesWithTheApplicationsOwnKeys) {
  prefs_->setUseStandardKeysStored(false);
  const QStringList lines = make().menuTitles();
  // The keys read the same as the standard ones because the two sets differ in their modifiers,
  // not in the key: Ctrl+Shift+4 becomes Ctrl+Alt+Shift+4, and the menu text shows just the 4.
  EXPECT_EQ(lines.mid(0, 7), (QStringList{"Capture Area  4", "Capture Window  6", "Capture Screen  3",
                                          "Capture Previous Area  l", "All-in-One  5", "Scrolling Capture  s",
                                          "Capture Text  t"}));
  EXPECT_EQ(lines.size(), standardLines.size());
}

TEST_F(StatusItemTest, KeyEquivalentOnlyForSingleCharacterKeys) {
  struct Case {
    std::optional<KeyCombo> combo;
    QString expected;
  };
  // Key code 0 is a real key, the letter a, so a missing combo has to be told from it by the empty
  // optional and not by a zero code.
  const std::vector<Case> cases{
      {std::nullopt, ""},
      {KeyCombo{96, KeyCombo::command}, ""},                    // F5
      {KeyCombo{49, KeyCombo::command | KeyCombo::shift}, ""},  // Space
      {KeyCombo{0, KeyCombo::option}, "a"},
      {KeyCombo{21, 0}, "4"},  // the mask does not matter
  };
  for (const Case& c : cases) EXPECT_EQ(StatusItemController::keyEquivalent(c.combo), c.expected);

  // One row of each kind: no combo at all, a combo whose key has no single character, and a letter
  // with modifiers other than the default ones.
  prefs_->setCombo(std::nullopt, HotkeyAction::captureText);
  prefs_->setCombo(KeyCombo{96, KeyCombo::command}, HotkeyAction::recordGIF);
  prefs_->setCombo(KeyCombo{0, KeyCombo::command | KeyCombo::option}, HotkeyAction::openHistory);
  const QStringList lines = make().menuTitles();
  EXPECT_EQ(lines[6], "Capture Text");
  EXPECT_EQ(lines[10], "Record GIF");
  EXPECT_EQ(lines[12], "Open History  a");
  // The combo is stored, yet the row gets no shortcut either, in step with the missing text.
  EXPECT_TRUE(row("Record GIF")->shortcut().isEmpty());
  // On this platform command becomes Ctrl and option becomes Alt.
  EXPECT_EQ(row("Open History")->shortcut(), QKeySequence(Qt::ControlModifier | Qt::AltModifier | Qt::Key_A));
  EXPECT_EQ(row("Capture Area")->shortcut(),
            QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_4));
}

TEST_F(StatusItemTest, PinsThumbnailsAndUpdaterAddTheirRowsInPlace) {
  configured_.start();
  StatusItemController& item = make(true);
  app_.pins().pin(capture());
  app_.thumbnails().show(capture());
  QStringList expected = standardLines;
  // The indices are those of the finished list, as each insert shifts what follows. Two rows below
  // Open History (12) take 13 and 14, which moves Settings from 14 to 16, so the update row comes
  // at 17.
  expected.insert(13, "Pinned Images");
  expected.insert(14, "Close Thumbnails");
  expected.insert(17, "Check for Updates…");
  EXPECT_EQ(item.menuTitles(), expected);

  row("Check for Updates…")->trigger();
  EXPECT_EQ(updaterController_->checks, 1);

  QMenu* pins = row("Pinned Images")->menu();
  ASSERT_NE(pins, nullptr);
  PinWindow* pin = app_.pins().windows().front();
  // Locked beforehand, so that Unlock All has something to change.
  pin->setLocked(true);
  pins->actions()[0]->trigger();  // Unlock All
  EXPECT_FALSE(pin->locked());
  pins->actions()[1]->trigger();  // Close All
  // Waits instead of checking at once, as a closed window may leave the list on a later turn of
  // the event loop.
  EXPECT_TRUE(test::waitUntil([this] { return app_.pins().windows().empty(); }));

  row("Close Thumbnails")->trigger();
  EXPECT_TRUE(test::waitUntil([this] { return app_.thumbnails().panels().empty(); }));
  QStringList withUpdater = standardLines;
  // With the pin and thumbnail rows gone Settings is back at 14, so the update row now follows at
  // 15.
  withUpdater.insert(15, "Check for Updates…");
  EXPECT_EQ(item.menuTitles(), withUpdater);
}

TEST_F(StatusItemTest, RowsRunTheirCommands) {
  struct Case {
    const char* row;
    QString call;
  };
  // The logged word cannot be derived from the title: Capture Previous Area runs repeatArea and
  // Record Screen runs recordVideo.
  const std::vector<Case> cases{
      {.row = "Capture Area", .call = "captureArea"},
      {.row = "Capture Window", .call = "captureWindow"},
      {.row = "Capture Screen", .call = "captureScreen"},
      {.row = "Capture Previous Area", .call = "repeatArea"},
      {.row = "All-in-One", .call = "allInOne"},
      {.row = "Scrolling Capture", .call = "scrolling"},
      {.row = "Capture Text", .call = "captureText"},
      {.row = "Record Screen", .call = "recordVideo"},
      {.row = "Record GIF", .call = "recordGIF"},
      {.row = "Open History", .call = "openHistory"},
      {.row = "Settings…", .call = "settings"},
      {.row = "What's New in Pictavo", .call = "whatsNew"},
      {.row = "About Pictavo", .call = "about"},
      {.row = "Quit Pictavo", .call = "quit"},
  };
  // Called for its effect, not its result: it builds the rows that row() searches.
  make().menuTitles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Emptied for each row, so the comparison also catches a row that runs two things.
    log.clear();
    QAction* action = row(c.row);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(log, QStringList{c.call});
  }

  log.clear();
  QMenu* after = row("Capture Screen After")->menu();
  for (QAction* delay : after->actions()) delay->trigger();
  EXPECT_EQ(log, (QStringList{"after 3", "after 5", "after 10"}));
  EXPECT_EQ(after->actions()[0]->text(), "3 Seconds");
}

TEST_F(StatusItemTest, RecordingModeClickStopsOnceAndTheMenuReturnsAfter) {
  StatusItemController& item = make();
  EXPECT_EQ(item.item().contextMenu(), &item.menu());
  // QIcon has no comparison, so icons are compared as pixels of one fixed size, with this picture
  // as the idle one.
  const QImage idle = item.item().icon().pixmap(18, 18).toImage();

  // Preparing still counts as not recording: the menu stays attached, and a click would not stop
  // anything.
  app_.recorder().onStateChange(State{State::Kind::preparing, {}});
  EXPECT_EQ(item.item().contextMenu(), &item.menu());

  app_.recorder().onStateChange(State{State::Kind::recording, QDateTime::currentDateTime()});
  EXPECT_EQ(item.item().contextMenu(), nullptr);
  EXPECT_NE(item.item().icon().pixmap(18, 18).toImage(), idle);
  // Emits the tray item's own signal in place of a real click, which would need a tray.
  emit item.item().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(log.isEmpty());  // the stop runs on the next turn of the event loop
  EXPECT_TRUE(test::waitUntil([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log, QStringList{"stop"});
  EXPECT_FALSE(item.menu().isVisible());

  app_.recorder().onStateChange(State{State::Kind::finishing, {}});
  EXPECT_EQ(item.item().contextMenu(), &item.menu());
  EXPECT_EQ(item.item().icon().pixmap(18, 18).toImage(), idle);
  emit item.item().activated(QSystemTrayIcon::Trigger);
  // With the menu attached again the same activation opens it, and the unchanged log below shows
  // that it did not ask for a second stop.
  EXPECT_TRUE(item.menu().isVisible());
  item.menu().hide();
  EXPECT_EQ(log, QStringList{"stop"});
}

TEST_F(StatusItemTest, ALaterControllerFollowsTheRecorderAndAGoneOneIsNotCalled) {
  make();
  controller_.reset();
  // There is no expectation here: the point is that the handler left by the destroyed controller
  // can still be called without reaching into it.
  app_.recorder().onStateChange(State{State::Kind::recording, QDateTime::currentDateTime()});
  StatusItemController& item = make();
  // Only the handler was called above and the recorder itself never began to record, so a new
  // controller starts out with its menu attached. The next call shows that the recorder's handler
  // is now the new controller's.
  EXPECT_EQ(item.item().contextMenu(), &item.menu());
  app_.recorder().onStateChange(State{State::Kind::recording, QDateTime::currentDateTime()});
  EXPECT_EQ(item.item().contextMenu(), nullptr);
}

}  // namespace
}  // namespace tovi
