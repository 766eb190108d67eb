// The main menu's items and shortcuts, their installation in our windows beside a window's
// own actions, and the keys a focused text field keeps.
#include "Tovi/MenuBar/MainMenu.h"

#include "App/Tovi/MenuBar/FakeEditor.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace tovi {

using test::FakeEditor;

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
  void SetUp() override { menu_ = MainMenu::make(windows_); }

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

// Presses `key` where the window system sends it: to the focused widget, else the active
// window.
void press(const QKeySequence& key) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key[0].key(), key[0].keyboardModifiers());
}

TEST_F(MainMenuTest, AWindowsOwnActionTakesItsKeyAndTheMenusItemTakesTheRest) {
  FakeEditor editor;
  QWidget other;
  MainMenu::install(*menu_, &editor);
  MainMenu::install(*menu_, &other);
  EXPECT_FALSE(editor.actions().contains(item(*menu_, "Save")));
  EXPECT_FALSE(editor.actions().contains(item(*menu_, "Undo")));
  EXPECT_TRUE(editor.actions().contains(item(*menu_, "Redo")));
  EXPECT_TRUE(other.actions().contains(item(*menu_, "Save")));

  activate(editor);
  press(CommandKeys::save());
  EXPECT_EQ(editor.saves, 1);
  // A disabled action lets its key go, and the menu's item does not take it instead.
  editor.setCanUndo(false);
  press(CommandKeys::undo());
  EXPECT_EQ(editor.undos, 0);
  editor.setCanUndo(true);
  press(CommandKeys::undo());
  EXPECT_EQ(editor.undos, 1);

  // Elsewhere nobody answers save: the menu's item takes the key and nothing runs.
  activate(other);
  press(CommandKeys::save());
  EXPECT_EQ(editor.saves, 1);
  other.close();
  editor.close();
}

// The editing keys a text field takes itself before its window's shortcuts, whether the window
// answers the command (undo) or only the menu's item holds the key (the others).
TEST_F(MainMenuTest, TheFocusedFieldKeepsItsEditingKeys) {
  struct Case {
    const char* name;
    QKeySequence key;
    QString text;
    QString selected;
    QString clipboard;
  };
  const std::vector<Case> cases{
      {.name = "undo", .key = CommandKeys::undo(), .text = "", .selected = "", .clipboard = "before"},
      {.name = "redo", .key = CommandKeys::redo(), .text = "typed", .selected = "", .clipboard = "before"},
      {.name = "select all",
       .key = CommandKeys::selectAll(),
       .text = "typed",
       .selected = "typed",
       .clipboard = "before"},
      {.name = "copy",
       .key = CommandKeys::copy(),
       .text = "typed",
       .selected = "typed",
       .clipboard = "typed"},
      {.name = "cut", .key = CommandKeys::cut(), .text = "", .selected = "", .clipboard = "typed"},
      {.name = "paste", .key = CommandKeys::paste(), .text = "typed", .selected = "", .clipboard = "typed"},
  };
  FakeEditor editor;
  auto* field = new QLineEdit(&editor);
  auto* layout = new QVBoxLayout(&editor);
  layout->addWidget(field);
  MainMenu::install(*menu_, &editor);
  activate(editor);
  field->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
  QApplication::clipboard()->setText(QStringLiteral("before"));
  field->insert(QStringLiteral("typed"));
  // Each case starts from what the one before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press(c.key);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->selectedText(), c.selected);
    EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
  }
  EXPECT_EQ(editor.undos, 0);

  // Keys the field has no use for go to the window.
  press(CommandKeys::save());
  EXPECT_EQ(editor.saves, 1);
  editor.setFocus();
  press(CommandKeys::undo());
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
  // Every item with a shortcut, save and undo being the window's own.
  EXPECT_EQ(installed, 2 + 15);
  EXPECT_TRUE(editor.actions().contains(item(*menu_, "Copy")));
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
