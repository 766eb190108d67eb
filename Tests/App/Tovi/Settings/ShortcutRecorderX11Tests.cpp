// The shortcut recorder on the shared X server, with real key grabs and key presses typed
// through XTest: a key another X client holds is refused, shifted symbols are their keys,
// and the application's own hot keys are let go at the server while it listens and held
// again, once, after every way out of listening.
#include "Tovi/Settings/ShortcutRecorder.h"

#include "Platform/X11Hotkeys.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/CommandTable.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Preferences.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace tovi {
namespace {

constexpr KeyCombo f7{98, 0};
constexpr KeyCombo f5{96, 0};

class RecorderOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(center_.isAvailable());
    ASSERT_NE(otherProgram_, nullptr);
    ASSERT_TRUE(otherProgram_->grab(f7, 1)) << "F7 is held already";
    registerHotkeys();
    registered_ = 0;
    ASSERT_FALSE(center_.registeredIds().empty());
  }
  void TearDown() override { otherProgram_->ungrab(1); }

  void registerHotkeys() {
    ++registered_;
    HotkeyCommands actions;
    for (const HotkeyAction action : allCases<HotkeyAction>()) actions[action] = [] {};
    CommandTable::registerHotkeys(center_, *prefs_, actions);
  }

  // A recorder for "Capture Area" in a window that has the keyboard.
  std::unique_ptr<ShortcutRecorder> showRecorder() {
    ShortcutRecorder::Services s;
    s.unregisterHotkeys = [this] { center_.unregisterAll(); };
    s.registerHotkeys = [this] { registerHotkeys(); };
    s.probe = [this](const KeyCombo& combo) { return center_.probe(combo); };
    s.keyCode = [this](const QKeyEvent& event) {
      return center_.keyCode(event.nativeScanCode(), event.nativeVirtualKey());
    };
    auto recorder = std::make_unique<ShortcutRecorder>(HotkeyAction::captureArea, *prefs_, s, &window_);
    column_->addWidget(recorder.get());
    recorder->show();
    window_.show();
    window_.activateWindow();
    EXPECT_TRUE(test::waitUntil(
        [&] { return window_.isActiveWindow() && test::placedAsQtBelieves(*window_.windowHandle()); }));
    return recorder;
  }

  // Whether the server has the application's own area key free for anyone.
  bool areaKeyFree() { return otherProgram_->probe(KeyCombo::systemArea); }

  void listen(ShortcutRecorder& recorder) {
    recorder.recordButton()->click();
    ASSERT_TRUE(recorder.isListening());
    EXPECT_TRUE(center_.registeredIds().empty());
    EXPECT_TRUE(areaKeyFree()) << "the application still holds its keys while listening";
  }

  bool showsMessage(ShortcutRecorder& recorder, const QString& text) {
    return test::waitUntil([&] { return recorder.message()->text() == text; });
  }

  test::ScratchPreferences prefs_;
  HotkeyCenter center_{X11Hotkeys::connect()};
  // Another X client of the server.
  std::unique_ptr<X11Hotkeys> otherProgram_ = X11Hotkeys::connect();
  int registered_ = 0;
  QWidget window_;
  QVBoxLayout* column_ = new QVBoxLayout(&window_);
  QPushButton* elsewhere_ = [this] {
    auto* button = new QPushButton(QStringLiteral("Elsewhere"), &window_);
    button->setObjectName(QStringLiteral("elsewhere"));
    column_->addWidget(button);
    return button;
  }();
};

TEST_F(RecorderOnX11, RefusesTakenAndClashingKeysThenStoresAFreeOne) {
  auto recorder = showRecorder();
  QAction menuCommand(QStringLiteral("Bold"), &window_);
  menuCommand.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  menuCommand.setShortcutContext(Qt::ApplicationShortcut);
  window_.addAction(&menuCommand);
  int fired = 0;
  QObject::connect(&menuCommand, &QAction::triggered, [&] { ++fired; });
  test::typeKey(XK_b, {XK_Control_L});
  ASSERT_TRUE(test::waitUntil([&] { return fired == 1; })) << "the menu shortcut does not work here at all";

  listen(*recorder);
  test::typeKey(XK_F7);
  EXPECT_TRUE(showsMessage(*recorder, QStringLiteral("Taken by another app")));
  EXPECT_TRUE(recorder->isListening());
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::systemArea);

  // Ctrl+Shift+5 arrives as "%": the key is 5, All-in-One's standard combination.
  test::typeKey(XK_5, {XK_Control_L, XK_Shift_L});
  EXPECT_TRUE(showsMessage(*recorder, QStringLiteral("Used by “All-in-One”")));

  // A refusal goes with listening when the user clicks elsewhere (Reset to Defaults…).
  test::click(elsewhere_->mapToGlobal(elsewhere_->rect().center()));
  EXPECT_TRUE(test::waitUntil([&] { return !recorder->isListening(); }));
  EXPECT_TRUE(recorder->message()->isHidden());
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::systemArea);
  listen(*recorder);

  // A menu's shortcut is the recorder's too while it listens.
  test::typeKey(XK_b, {XK_Control_L});
  EXPECT_TRUE(test::waitUntil([&] { return !recorder->isListening(); }));
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), (KeyCombo{11, KeyCombo::command}));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(registered_, 2);
  EXPECT_TRUE(center_.holds(KeyCombo{11, KeyCombo::command}));

  listen(*recorder);
  test::typeKey(XK_F5);
  EXPECT_TRUE(test::waitUntil([&] { return !recorder->isListening(); }));
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), f5);
  EXPECT_EQ(registered_, 3);
  EXPECT_TRUE(center_.holds(f5));
  EXPECT_FALSE(otherProgram_->probe(f5)) << "F5 is not held at the server";
}

TEST_F(RecorderOnX11, EveryWayOutHoldsTheKeysAgainOnce) {
  using Out = std::function<void(std::unique_ptr<ShortcutRecorder>&, QWidget & window)>;
  const std::pair<const char*, Out> ways[] = {
      {"a second click", [](auto& r, QWidget&) { r->recordButton()->click(); }},
      {"escape", [](auto&, QWidget&) { test::typeKey(XK_Escape); }},
      {"delete", [](auto&, QWidget&) { test::typeKey(XK_BackSpace, {XK_Control_L}); }},
      {"the window closed", [](auto&, QWidget& w) { w.close(); }},
      // Reset to Defaults, another recorder, the sidebar: a click anywhere else.
      {"a click elsewhere",
       [](auto&, QWidget& w) {
         auto* elsewhere = w.findChild<QPushButton*>(QStringLiteral("elsewhere"));
         test::click(elsewhere->mapToGlobal(elsewhere->rect().center()));
       }},
      {"destroyed", [](auto& r, QWidget&) { r.reset(); }},
  };
  for (const auto& [name, wayOut] : ways) {
    SCOPED_TRACE(name);
    prefs_->resetToDefaults();
    registerHotkeys();
    registered_ = 0;
    auto recorder = showRecorder();
    listen(*recorder);
    wayOut(recorder, window_);
    EXPECT_TRUE(test::waitUntil([&] { return registered_ > 0; }));
    EXPECT_EQ(registered_, 1);
    EXPECT_FALSE(center_.registeredIds().empty());
    EXPECT_FALSE(areaKeyFree() && prefs_->combo(HotkeyAction::captureArea) == KeyCombo::systemArea)
        << "the area key was not held again";
    recorder.reset();
    EXPECT_EQ(registered_, 1);
  }
}

}  // namespace
}  // namespace tovi
