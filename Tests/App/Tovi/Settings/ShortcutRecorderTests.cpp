// The shortcut recorder: what each key press does to a command's shortcut, the reset
// button against the current default, and that every way out of listening gives the
// application its hot keys back once and lets key presses through again.
#include "Tovi/Settings/ShortcutRecorder.h"

#include "Platform/X11Keys.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Application.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/KeycapsView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

#include <X11/keysym.h>

namespace tovi {

// Readable combinations in failure messages.
static void PrintTo(const KeyCombo& combo, std::ostream* os) { *os << combo.displayString().toStdString(); }

namespace {

using Outcome = ShortcutRecorder::Outcome;
using Cleared = ShortcutRecorder::Cleared;
using Cancelled = ShortcutRecorder::Cancelled;
using Rejected = ShortcutRecorder::Rejected;
using Accepted = ShortcutRecorder::Accepted;

// This is the bit that a press with Qt::ControlModifier ends up as: the Ctrl+F5 press further down
// is refused because it equals taken_, which is built with cmd. The ctrl constant below is a
// separate bit.
constexpr std::uint32_t cmd = KeyCombo::command;
constexpr std::uint32_t shift = KeyCombo::shift;
constexpr std::uint32_t ctrl = KeyCombo::control;
// These are KeyCombo key codes, not X keysyms; X11Keys::keyCode turns one into the other. Zero is
// a real key here, so a press without a code has to be std::nullopt and cannot be written as 0.
constexpr std::uint32_t keyA = 0;
constexpr std::uint32_t keyF5 = 96;
constexpr std::uint32_t deleteKey = 51;
constexpr std::uint32_t forwardDelete = 117;
constexpr std::uint32_t escape = 53;

// Turns an outcome into text, so a failure shows both sides readably and a refusal for the wrong
// reason fails too. The last line relies on the three tests before it: std::get throws if the
// variant holds anything other than Accepted.
std::string describe(const Outcome& outcome) {
  if (std::holds_alternative<Cleared>(outcome)) return "cleared";
  if (std::holds_alternative<Cancelled>(outcome)) return "cancelled";
  if (const auto* r = std::get_if<Rejected>(&outcome)) return "rejected: " + r->message.toStdString();
  return "accepted: " + std::get<Accepted>(outcome).combo.displayString().toStdString();
}

// Calls the static handle() directly, with no widget or event, so the order of its checks can be
// seen from the outcome, the stored shortcut and whether the probe was asked.
TEST(ShortcutRecorder, HandlesEachKeyPressInOrder) {
  const KeyCombo f5{keyF5, 0};
  struct Case {
    const char* name;
    HotkeyAction action = HotkeyAction::captureArea;
    std::optional<std::uint32_t> keyCode;
    std::uint32_t modifiers = 0;
    Outcome expected;
    // The action's shortcut afterwards; unset: as before the press.
    std::optional<std::optional<KeyCombo>> stored = std::nullopt;
    // Whether the action then has an override of its own stored.
    bool overridden = false;
    // Applied before the press. Capture Area to Clipboard then has no default, so deleting its
    // shortcut leaves it equal to the default and no override is expected.
    bool standardKeysOff = false;
    // Makes the probe answer no. The combination must be one that passes the earlier checks,
    // because the test then expects exactly one probe call.
    bool probeRefuses = false;
    // Another command switched off first.
    std::optional<HotkeyAction> switchedOff = std::nullopt;
  };
  // The cases mark the borders between rules. Shift+A is refused for want of a stronger modifier
  // while F5 passes alone; both delete keys clear, with or without modifiers; Escape cancels even
  // with command held. Choosing the combination the action has by default is accepted but stores
  // no override. Capture Screen's combination is refused while that command has it and accepted
  // once the command is switched off.
  const Case cases[] = {
      {.name = "shift and a letter",
       .keyCode = keyA,
       .modifiers = shift,
       .expected = Rejected{"Add Ctrl, Alt or Super"}},
      {.name = "a key without a code",
       .keyCode = std::nullopt,
       .modifiers = cmd,
       .expected = Rejected{"Add Ctrl, Alt or Super"}},
      {.name = "F5 alone, free",
       .keyCode = keyF5,
       .expected = Accepted{f5},
       .stored = f5,
       .overridden = true},
      {.name = "command delete",
       .keyCode = deleteKey,
       .modifiers = cmd,
       .expected = Cleared{},
       .stored = std::optional<KeyCombo>(),
       .overridden = true},
      {.name = "delete",
       .keyCode = deleteKey,
       .expected = Cleared{},
       .stored = std::optional<KeyCombo>(),
       .overridden = true},
      {.name = "forward delete with shift",
       .keyCode = forwardDelete,
       .modifiers = shift,
       .expected = Cleared{},
       .stored = std::optional<KeyCombo>(),
       .overridden = true},
      {.name = "delete where there is no default",
       .action = HotkeyAction::captureAreaToClipboard,
       .keyCode = deleteKey,
       .expected = Cleared{},
       .stored = std::optional<KeyCombo>(),
       .overridden = false,
       .standardKeysOff = true},
      {.name = "another command's combination",
       .keyCode = KeyCombo::systemScreen.keyCode,
       .modifiers = KeyCombo::systemScreen.modifiers,
       .expected = Rejected{"Used by “Capture Screen”"}},
      {.name = "its own combination",
       .keyCode = KeyCombo::systemArea.keyCode,
       .modifiers = KeyCombo::systemArea.modifiers,
       .expected = Accepted{KeyCombo::systemArea},
       .stored = KeyCombo::systemArea,
       .overridden = false},
      {.name = "a switched-off command's old combination",
       .keyCode = KeyCombo::systemScreen.keyCode,
       .modifiers = KeyCombo::systemScreen.modifiers,
       .expected = Accepted{KeyCombo::systemScreen},
       .stored = KeyCombo::systemScreen,
       .overridden = true,
       .switchedOff = HotkeyAction::captureScreen},
      {.name = "a combination another program holds",
       .keyCode = keyA,
       .modifiers = cmd | ctrl,
       .expected = Rejected{"Taken by another app"},
       .probeRefuses = true},
      {.name = "escape", .keyCode = escape, .modifiers = cmd, .expected = Cancelled{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchPreferences prefs;
    if (c.standardKeysOff) prefs->setUseStandardKeysStored(false);
    // Storing no combination switches the command off, which frees its old keys for the action
    // under test.
    if (c.switchedOff) prefs->setCombo(std::nullopt, *c.switchedOff);
    // Read after the two settings above, so that an unchanged shortcut is compared with what this
    // case set up and not with the untouched defaults.
    const std::optional<KeyCombo> before = prefs->combo(c.action);
    std::vector<KeyCombo> probed;
    const auto probe = [&](const KeyCombo& combo) {
      probed.push_back(combo);
      return !c.probeRefuses;
    };

    const Outcome outcome = ShortcutRecorder::handle(c.keyCode, c.modifiers, c.action, *prefs, probe);

    EXPECT_EQ(describe(outcome), describe(c.expected));
    // The two layers of optional mean different things. An unset outer one falls back to the
    // shortcut before the press; a set outer one holding an empty inner one, as in the delete
    // cases, expects the action to have no shortcut at all.
    EXPECT_EQ(prefs->combo(c.action), c.stored.value_or(before));
    // Cases that leave stored unset say nothing about overrides, and their overridden is just the
    // default false, so it is not compared.
    if (c.stored) {
      EXPECT_EQ(prefs->hotkeyOverrides().contains(c.action), c.overridden);
    }
    // Only a combination that passed every other check is tried on the desktop.
    const bool reachesProbe = std::holds_alternative<Accepted>(c.expected) || c.probeRefuses;
    EXPECT_EQ(probed.size(), reachesProbe ? 1u : 0u);
  }
}

// A recorder over services that count what it asks of the application's hot keys.
class Recorder : public ::testing::Test {
 protected:
  // The services capture the fixture, and a recorder destroyed while listening still calls
  // registerHotkeys, so a recorder must not outlive the fixture. The tests keep it in a local
  // variable, which goes first.
  std::unique_ptr<ShortcutRecorder> make(HotkeyAction action) {
    ShortcutRecorder::Services s;
    s.unregisterHotkeys = [this] { ++unregistered_; };
    s.registerHotkeys = [this] { ++registered_; };
    // Refuses one combination only, Ctrl+F5 by default; plain F5 is a different KeyCombo and goes
    // through.
    s.probe = [this](const KeyCombo& combo) { return combo != taken_; };
    s.keyCode = [](const QKeyEvent& event) { return X11Keys::keyCode(event.nativeVirtualKey()); };
    auto recorder = std::make_unique<ShortcutRecorder>(action, *prefs_, s);
    recorder->resize(300, 40);
    return recorder;
  }

  // A key press as the window system delivers it to `target`, with its symbol.
  static void press(QObject& target, int key, std::uint32_t keysym, Qt::KeyboardModifiers modifiers = {}) {
    // The keysym travels as the native virtual key, which is where the keyCode service above looks
    // for it. The native scan code stays 0, so these tests do not depend on a keyboard layout.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, 0, keysym, 0);
    // sendEvent returns only after the event has been handled, so the checks can follow at once
    // without running an event loop.
    QCoreApplication::sendEvent(&target, &event);
  }

  // Text typed into `target` key by key.
  static void type(QObject& target, const QString& text) {
    for (const QChar c : text) {
      // Works for lower-case a to z only: 'x' is 23 after 'a' and gives Qt::Key_X. For these
      // letters the X keysym equals the character code, so the same value serves as the native
      // key. The last argument is the text that a line edit inserts.
      QKeyEvent event(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'a'), {}, 0, c.unicode(), 0, c);
      QCoreApplication::sendEvent(&target, &event);
    }
  }

  test::ScratchPreferences prefs_;
  int unregistered_ = 0;
  int registered_ = 0;
  KeyCombo taken_{keyF5, cmd};
};

TEST_F(Recorder, ShowsTheShortcutAndListensOnAClick) {
  auto recorder = make(HotkeyAction::captureArea);
  EXPECT_EQ(recorder->keycaps()->caps().size(), 3);  // Ctrl Shift 4
  // isHidden() looks at the widget's own state, so it works although the recorder is never shown
  // here; isVisible() would be false for every child.
  EXPECT_TRUE(recorder->prompt()->isHidden());
  EXPECT_EQ(recorder->recordButton()->toolTip(),
            "Click, then press the new shortcut. Delete clears it, Esc keeps it.");
  EXPECT_GE(recorder->recordButton()->minimumWidth(), 110);
  EXPECT_GE(recorder->recordButton()->minimumHeight(), 26);

  recorder->recordButton()->click();
  EXPECT_TRUE(recorder->isListening());
  EXPECT_FALSE(recorder->prompt()->isHidden());
  EXPECT_EQ(recorder->prompt()->text(), "Press keys…");
  EXPECT_EQ(unregistered_, 1);
  EXPECT_EQ(registered_, 0);
}

// Named caps are wider than signs: the button grows to hold every cap of the longest
// combination side by side, and keeps its least size for short ones.
TEST_F(Recorder, TheButtonHoldsItsCapsWhole) {
  // Four modifiers and one letter give the five caps counted below.
  prefs_->setCombo(KeyCombo{0, cmd | shift | ctrl | KeyCombo::option}, HotkeyAction::captureArea);
  auto recorder = make(HotkeyAction::captureArea);
  recorder->adjustSize();
  recorder->show();
  // Lets pending layout work finish; the cap positions read below mean nothing before that.
  QCoreApplication::processEvents();
  const QList<Keycap*> caps = recorder->keycaps()->caps();
  ASSERT_EQ(caps.size(), 5);
  const QRect inside = recorder->recordButton()->rect();
  for (qsizetype i = 0; i < caps.size(); ++i) {
    // The caps are nested inside the button, so their corners are mapped into its coordinates
    // before comparing.
    const QRect cap(caps[i]->mapTo(recorder->recordButton(), QPoint()), caps[i]->size());
    EXPECT_TRUE(inside.contains(cap)) << caps[i]->label().toStdString();
    if (i > 0) {
      const QRect before(caps[i - 1]->mapTo(recorder->recordButton(), QPoint()), caps[i - 1]->size());
      // QRect::right() is left + width - 1, so caps may touch but not overlap: one at 0 that is 20
      // wide ends at 19, and the next may start at 20.
      EXPECT_GT(cap.left(), before.right()) << caps[i]->label().toStdString();
    }
  }

  // The recorder already exists, so this also checks that a change in the preferences reaches it
  // and that the button shrinks again.
  prefs_->setCombo(KeyCombo{keyF5, 0}, HotkeyAction::captureArea);
  recorder->adjustSize();
  EXPECT_EQ(recorder->recordButton()->minimumSize(), ShortcutRecorder::minimumButtonSize);
}

TEST_F(Recorder, ARefusalKeepsListeningUntilEscapeKeepsTheOldShortcut) {
  auto recorder = make(HotkeyAction::captureArea);
  // The presses go to a widget unrelated to the recorder, which must catch them wherever the focus
  // is.
  QLineEdit elsewhere;
  recorder->recordButton()->click();

  // Ctrl+F5, which the desktop refuses here.
  press(elsewhere, Qt::Key_F5, XK_F5, Qt::ControlModifier);
  EXPECT_TRUE(recorder->isListening());
  EXPECT_FALSE(recorder->message()->isHidden());
  EXPECT_EQ(recorder->message()->text(), "Taken by another app");
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::systemArea);

  // Modifiers pressed on their way to a combination are no answer.
  press(elsewhere, Qt::Key_Control, XK_Control_L, Qt::ControlModifier);
  EXPECT_EQ(recorder->message()->text(), "Taken by another app");

  press(elsewhere, Qt::Key_Escape, XK_Escape);
  EXPECT_FALSE(recorder->isListening());
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::systemArea);
  // The refused press gave nothing back; only the end of listening registers the keys, and once.
  EXPECT_EQ(registered_, 1);
  // The refusal was about the keys pressed while listening: it goes with the listening.
  EXPECT_TRUE(recorder->message()->isHidden());
  recorder->recordButton()->click();
  EXPECT_TRUE(recorder->message()->isHidden());
}

// "Used by “Capture Area”" for Ctrl+F6, which Capture Area has: it stays while it holds and
// goes once the keys change (a reset, another command's new key) or the listening ends.
TEST_F(Recorder, ARefusalGoesWhenTheKeysChangeOrListeningEnds) {
  // The code 97 has to match what the F6 press below is translated to, or the recorder would find
  // no clash and the ASSERT on the message would fail.
  const KeyCombo ctrlF6{97, cmd};
  struct Case {
    const char* name;
    std::function<void(Preferences&, ShortcutRecorder&)> then;
    bool stays;
  };
  const Case cases[] = {
      {"another setting changes", [](Preferences& prefs, ShortcutRecorder&) { prefs.setPlaySound(false); },
       true},
      {"reset to defaults", [](Preferences& prefs, ShortcutRecorder&) { prefs.resetToDefaults(); }, false},
      {"Capture Area takes another key",
       [](Preferences& prefs, ShortcutRecorder&) {
         // Stored straight through the preferences, so the probe that refuses Ctrl+F5 is not
         // asked.
         prefs.setCombo(KeyCombo{keyF5, cmd}, HotkeyAction::captureArea);
       },
       false},
      {"the standard keys switched off",
       [](Preferences& prefs, ShortcutRecorder&) { prefs.setUseStandardKeysStored(false); }, false},
      {"a click on the button ends the listening",
       [](Preferences&, ShortcutRecorder& recorder) { recorder.recordButton()->click(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share prefs_, and the one before may have changed the keys.
    prefs_->resetToDefaults();
    prefs_->setCombo(ctrlF6, HotkeyAction::captureArea);
    auto recorder = make(HotkeyAction::captureScreen);
    QLineEdit elsewhere;
    recorder->recordButton()->click();
    press(elsewhere, Qt::Key_F6, XK_F6, Qt::ControlModifier);
    // These two are assertions because, without a message to begin with, the cases that expect it
    // to go would pass without testing anything.
    ASSERT_FALSE(recorder->message()->isHidden());
    ASSERT_EQ(recorder->message()->text(), "Used by “Capture Area”");
    c.then(*prefs_, *recorder);
    EXPECT_EQ(!recorder->message()->isHidden(), c.stays);
    EXPECT_EQ(recorder->message()->text().isEmpty(), !c.stays);
  }
}

TEST_F(Recorder, ResetButtonOnlyWhileTheShortcutDiffersFromTheCurrentDefault) {
  struct Case {
    const char* name;
    HotkeyAction action;
    bool standardKeysOff;
    // False where the current default is no shortcut: deleting then restores the default, and
    // there is nothing to reset.
    bool resetAfterDelete;
  };
  const Case cases[] = {
      {"area, standard keys", HotkeyAction::captureArea, false, true},
      {"area, own keys", HotkeyAction::captureArea, true, true},
      {"area to clipboard, standard keys", HotkeyAction::captureAreaToClipboard, false, true},
      {"area to clipboard, own keys", HotkeyAction::captureAreaToClipboard, true, false},
      {"screen to clipboard, own keys", HotkeyAction::captureScreenToClipboard, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_->resetToDefaults();
    prefs_->setUseStandardKeysStored(!c.standardKeysOff);
    auto recorder = make(c.action);
    // With no override stored, this is the current default, and so what the reset button must
    // bring back.
    const std::optional<KeyCombo> original = prefs_->combo(c.action);
    EXPECT_TRUE(recorder->resetButton()->isHidden());

    QLineEdit elsewhere;
    recorder->recordButton()->click();
    press(elsewhere, Qt::Key_Backspace, XK_BackSpace);
    EXPECT_EQ(prefs_->combo(c.action), std::nullopt);
    // The recorder is never shown, so the question is whether the label would be visible if the
    // recorder were.
    EXPECT_TRUE(recorder->keycaps()->noneLabel()->isVisibleTo(recorder.get()));
    EXPECT_EQ(!recorder->resetButton()->isHidden(), c.resetAfterDelete);
    if (!c.resetAfterDelete) continue;

    // The delete press ended the listening and has already registered the keys, so the reset is
    // measured from here: it must register exactly once more.
    const int registeredBefore = registered_;
    recorder->resetButton()->click();
    EXPECT_EQ(prefs_->combo(c.action), original);
    EXPECT_FALSE(prefs_->hotkeyOverrides().contains(c.action));
    EXPECT_TRUE(recorder->resetButton()->isHidden());
    EXPECT_EQ(registered_, registeredBefore + 1);
  }
}

TEST_F(Recorder, AResetWhileListeningKeepsTheKeysLetGoUntilItStops) {
  // An override gives the reset button something to undo.
  prefs_->setCombo(KeyCombo{keyF5, 0}, HotkeyAction::captureArea);
  auto recorder = make(HotkeyAction::captureArea);
  recorder->recordButton()->click();
  recorder->resetButton()->click();
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::systemArea);
  // The default is stored at once, but registering now would let the application's hot keys take
  // the presses the recorder is still waiting for.
  EXPECT_EQ(registered_, 0);
  recorder->recordButton()->click();
  EXPECT_EQ(registered_, 1);
}

TEST_F(Recorder, EveryWayOutGivesTheHotKeysBackOnceAndLetsKeysThrough) {
  using Out = std::function<void(std::unique_ptr<ShortcutRecorder>&, QWidget & window)>;
  // Each way out gets the owning pointer by reference, so that "destroyed" can empty it.
  const std::pair<const char*, Out> ways[] = {
      {"a second click", [](auto& r, QWidget&) { r->recordButton()->click(); }},
      {"escape", [](auto&, QWidget& w) { press(w, Qt::Key_Escape, XK_Escape); }},
      {"delete", [](auto&, QWidget& w) { press(w, Qt::Key_Delete, XK_Delete, Qt::ControlModifier); }},
      {"an accepted key", [](auto&, QWidget& w) { press(w, Qt::Key_F5, XK_F5); }},
      {"hidden", [](auto& r, QWidget&) { r->hide(); }},
      {"its window closed", [](auto& r, QWidget&) { r->window()->close(); }},
      {"destroyed", [](auto& r, QWidget&) { r.reset(); }},
  };
  for (const auto& [name, wayOut] : ways) {
    SCOPED_TRACE(name);
    prefs_->resetToDefaults();
    unregistered_ = registered_ = 0;
    auto recorder = make(HotkeyAction::captureArea);
    // Hiding and closing need a widget that is on show. The recorder has no parent, so it is its
    // own window.
    recorder->show();
    QLineEdit editor;
    recorder->recordButton()->click();
    ASSERT_EQ(unregistered_, 1);

    // While listening, keys never reach a window.
    type(editor, QStringLiteral("x"));
    EXPECT_EQ(editor.text(), QString());

    wayOut(recorder, editor);
    EXPECT_EQ(registered_, 1);
    // Empty after "destroyed".
    if (recorder) {
      EXPECT_FALSE(recorder->isListening());
    }
    type(editor, QStringLiteral("ab"));
    EXPECT_EQ(editor.text(), "ab") << "key presses are still swallowed";
    // Destroys a recorder that has stopped listening, which must not register a second time. After
    // "destroyed" the pointer is empty and this does nothing.
    recorder.reset();
    EXPECT_EQ(registered_, 1) << "registered again after listening had ended";
  }
}

// No X server answers the hot-key connection here: the application's own binding still
// stores a combination, as nothing can be asked about it.
TEST_F(Recorder, WithoutAHotKeyServiceCombinationsAreStillStored) {
  // Declared before the recorder, so it outlives the recorder that uses its services.
  Application app;
  ASSERT_FALSE(app.hotkeys().isAvailable());
  ShortcutRecorder recorder(HotkeyAction::captureArea, *prefs_, app.shortcutRecorderServices());
  recorder.recordButton()->click();
  QLineEdit elsewhere;
  press(elsewhere, Qt::Key_F5, XK_F5);
  EXPECT_FALSE(recorder.isListening());
  // The extra parentheses are needed: the preprocessor does not group by braces and would split
  // the macro argument at the comma.
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), (KeyCombo{keyF5, 0}));
}

}  // namespace
}  // namespace tovi
