// The main menu's items and shortcuts, their installation in our windows, and the
// responder chain that takes a command to the active window first.
#include "Tovi/MenuBar/MainMenu.h"

#include "App/Tovi/MenuBar/FakeEditor.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/MenuBar/ResponderChain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace tovi {

using test::FakeEditor;

// The end of the chain: answers save too, so that a save nobody else takes is seen.
class FakeApplication : public QObject {
  Q_OBJECT
 public slots:
  void saveDocument() { ++saves; }

 public:
  int saves = 0;
};

namespace {

// The menu as text: each menu's title, then its items indented, with their shortcuts.
QStringList lines(const QMenuBar& menu) {
  QStringList lines;
  for (const QAction* top : menu.actions()) {
    lines << top->text();
    for (const QAction* action : top->menu()->actions()) {
      QString line = action->isSeparator() ? QStringLiteral("—") : action->text();
      if (!action->shortcut().isEmpty()) line += QStringLiteral("  ") + action->shortcut().toString();
      lines << QStringLiteral("  ") + line;
    }
  }
  return lines;
}

QAction* item(const QMenuBar& menu, const QString& title) {
  for (const QAction* top : menu.actions()) {
    for (QAction* action : top->menu()->actions()) {
      if (action->text() == title) return action;
    }
  }
  return nullptr;
}

void activate(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
}

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { menu_ = MainMenu::make(&application_, windows_); }

  FakeApplication application_;
  QStringList log;
  test::FakeApplicationWindows windows_{&log};
  std::unique_ptr<QMenuBar> menu_;
};

TEST_F(MainMenuTest, ItemsAndShortcuts) {
  EXPECT_EQ(lines(*menu_), (QStringList{"",
                                        "  About Pictavo",
                                        "  —",
                                        "  Settings…  Ctrl+,",
                                        "  —",
                                        "  Hide Pictavo  Ctrl+H",
                                        "  Quit Pictavo  Ctrl+Q",
                                        "File",
                                        "  Save  Ctrl+S",
                                        "  Save As…  Ctrl+Shift+S",
                                        "  —",
                                        "  Close  Ctrl+W",
                                        "Edit",
                                        "  Undo  Ctrl+Z",
                                        "  Redo  Ctrl+Shift+Z",
                                        "  —",
                                        "  Cut  Ctrl+X",
                                        "  Copy  Ctrl+C",
                                        "  Paste  Ctrl+V",
                                        "  Delete",
                                        "  Select All  Ctrl+A",
                                        "View",
                                        "  Zoom In  Ctrl++",
                                        "  Zoom Out  Ctrl+-",
                                        "  Actual Size  Ctrl+0",
                                        "  Zoom to Fit  Ctrl+9",
                                        "Window",
                                        "  Minimize  Ctrl+M",
                                        "  History"}));
}

TEST_F(MainMenuTest, OwnItemsReachTheirWindowsAndQuit) {
  struct Case {
    const char* item;
    QString call;
  };
  const std::vector<Case> cases{
      {.item = "About Pictavo", .call = "about"},
      {.item = "Settings…", .call = "settings"},
      {.item = "Quit Pictavo", .call = "quit"},
      // The whole history, not a search.
      {.item = "History", .call = "history ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    log.clear();
    QAction* action = item(*menu_, c.item);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(log, QStringList{c.call});
  }
}

TEST_F(MainMenuTest, ZoomInAlsoTakesCtrlEqualsForLayoutsWhereThePlusNeedsShift) {
  EXPECT_EQ(
      item(*menu_, "Zoom In")->shortcuts(),
      (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}));
}

TEST_F(MainMenuTest, ACommandFollowsWhatTheActiveWindowSaysOfIt) {
  FakeEditor editor;
  QWidget other;
  MainMenu::install(*menu_, &editor);
  MainMenu::install(*menu_, &other);
  QAction* undo = item(*menu_, "Undo");

  editor.canUndo = false;
  activate(editor);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(item(*menu_, "Save")->isEnabled());
  EXPECT_TRUE(item(*menu_, "Redo")->isEnabled()) << "nobody answers it, nobody refuses it";
  undo->trigger();
  EXPECT_EQ(editor.undos, 0);

  editor.canUndo = true;
  MainMenu::validate(*menu_);
  EXPECT_TRUE(undo->isEnabled());
  undo->trigger();
  EXPECT_EQ(editor.undos, 1);

  // Another window that does not refuse it.
  editor.canUndo = false;
  activate(other);
  EXPECT_TRUE(undo->isEnabled());
  other.close();
  editor.close();
}

TEST_F(MainMenuTest, SaveGoesToTheActiveEditorElseToTheApplication) {
  FakeEditor editor;
  QWidget other;
  MainMenu::install(*menu_, &editor);
  MainMenu::install(*menu_, &other);
  QAction* save = item(*menu_, "Save");

  activate(editor);
  save->trigger();
  EXPECT_EQ(editor.saves, 1);
  EXPECT_EQ(application_.saves, 0);

  activate(other);
  save->trigger();
  EXPECT_EQ(editor.saves, 1);
  EXPECT_EQ(application_.saves, 1);

  // Nobody answers zooming: nothing runs.
  EXPECT_FALSE(ResponderChain::send("zoomIn", &application_));
  other.close();
  editor.close();
}

TEST_F(MainMenuTest, TheFocusedFieldAnswersBeforeItsWindow) {
  FakeEditor editor;
  auto* field = new QLineEdit(&editor);
  auto* layout = new QVBoxLayout(&editor);
  layout->addWidget(field);
  activate(editor);
  field->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
  field->insert(QStringLiteral("typed"));

  item(*menu_, "Undo")->trigger();
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(editor.undos, 0);

  field->clearFocus();
  editor.setFocus();
  item(*menu_, "Undo")->trigger();
  EXPECT_EQ(editor.undos, 1);
  editor.close();
}

TEST_F(MainMenuTest, TrackedWindowsGetTheShortcutsOnceAsTheyBecomeActive) {
  MainMenu::installInTrackedWindows(*menu_);
  QWidget untracked;
  activate(untracked);
  EXPECT_TRUE(untracked.actions().isEmpty());

  FakeEditor editor;
  WindowRegistry::present(&editor);
  ASSERT_TRUE(test::waitUntil([&] { return editor.isActiveWindow(); }));
  const qsizetype installed = editor.actions().size();
  EXPECT_EQ(installed, 17);  // every item with a shortcut
  EXPECT_TRUE(editor.actions().contains(item(*menu_, "Save")));
  MainMenu::install(*menu_, &editor);
  EXPECT_EQ(editor.actions().size(), installed);

  // Close and Minimize act on the active window.
  item(*menu_, "Close")->trigger();
  EXPECT_FALSE(editor.isVisible());
  untracked.close();
}

// The menu is made with the first of our windows that becomes active, not at start.
TEST(MainMenu, OnlyTheFirstTrackedWindowToBecomeActiveIsReported) {
  std::vector<QWidget*> reported;
  MainMenu::whenFirstNeeded([&](QWidget* window) { reported.push_back(window); });
  QWidget untracked;
  activate(untracked);
  EXPECT_TRUE(reported.empty());

  FakeEditor first;
  WindowRegistry::present(&first);
  ASSERT_TRUE(test::waitUntil([&] { return first.isActiveWindow(); }));
  FakeEditor second;
  WindowRegistry::present(&second);
  ASSERT_TRUE(test::waitUntil([&] { return second.isActiveWindow(); }));
  activate(first);
  EXPECT_EQ(reported, std::vector<QWidget*>{&first});
  first.close();
  second.close();
  untracked.close();
}

}  // namespace
}  // namespace tovi

#include "MainMenuTests.moc"
