// Every combination is written as Linux desktops write it, the same in every place that
// shows one: the caps of a combination, the shortcut recorder, the keystroke capsule of a
// recording and the combination's text.
#include "Platform/X11Keys.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Recording/KeystrokeOverlay.h"
#include "Tovi/Settings/ShortcutRecorder.h"
#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/KeycapsView.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// What each place shows for one combination: the caps' labels, and the text of the
// capsule and of the combination.
struct Shown {
  QStringList caps;
  QString text;
};

// Labels come back in the order the view holds its caps, so the comparisons below check order as
// well as wording.
QStringList capLabels(const KeycapsView& view) {
  QStringList labels;
  for (const Keycap* cap : view.caps()) labels << cap->label();
  return labels;
}

// The recorder of `action` over `prefs`, showing what it shows when not listening.
QStringList recorderCaps(HotkeyAction action, Preferences& prefs) {
  ShortcutRecorder recorder(
      action, prefs,
      {[] {}, [] {}, [](const KeyCombo&) { return true; }, [](const QKeyEvent&) { return std::nullopt; }});
  // isHidden tells whether the label itself was hidden. isVisible would not do here, as it is
  // false for any child of a window that was never shown, and this recorder is never shown.
  if (!recorder.keycaps()->noneLabel()->isHidden()) return {QStringLiteral("None")};
  return capLabels(*recorder.keycaps());
}

// The capsule's text for the combination pressed on an X keyboard.
QString capsuleText(const KeyCombo& combo) {
  // The capsule works from X values, so the key code and the modifiers are each translated first.
  // That puts both X11Keys translations under test along with the wording.
  const std::optional<std::uint32_t> keysym = X11Keys::keysym(combo.keyCode);
  // An ASSERT cannot stand in a function that returns a value, so a key code without a keysym
  // records a failure and goes on with 0.
  EXPECT_TRUE(keysym) << combo.keyCode;
  return KeystrokeOverlay::describe(keysym.value_or(0), X11Keys::modifierState(combo.modifiers));
}

// Checks every place against what it should show; `shown` none: no combination at all.
void expectShown(const std::optional<KeyCombo>& combo, const std::optional<Shown>& shown, HotkeyAction action,
                 Preferences& prefs) {
  // Both must be present or both absent. Stopping here on a mismatch keeps the lines below from
  // reading an empty `shown`.
  ASSERT_EQ(combo.has_value(), shown.has_value());
  // The recorder is checked even without a combination, since it is the one place here that then
  // has something to show: "None".
  EXPECT_EQ(recorderCaps(action, prefs), shown ? shown->caps : QStringList{QStringLiteral("None")});
  if (!combo) return;
  EXPECT_EQ(KeycapsView::keys(*combo), shown->caps);
  EXPECT_EQ(capLabels(KeycapsView(*combo)), shown->caps);
  EXPECT_EQ(combo->displayString(), shown->text);
  EXPECT_EQ(capsuleText(*combo), shown->text);
}

Shown keys(QStringList caps, const char* text) { return {std::move(caps), QString::fromUtf8(text)}; }

TEST(KeyText, EveryCommandsDefaultAndStandardKeysReadAsOnLinux) {
  struct Row {
    HotkeyAction action;
    // What the command shows in fresh preferences, where the standard keys are in use.
    std::optional<Shown> standard;
    // What it shows once the standard keys are switched off; none where the command has no default
    // of its own, and the recorder then reads "None".
    std::optional<Shown> own;
  };
  const Row rows[] = {
      {HotkeyAction::captureArea, keys({"Ctrl", "Shift", "4"}, "Ctrl+Shift+4"),
       keys({"Ctrl", "Alt", "Shift", "4"}, "Ctrl+Alt+Shift+4")},
      {HotkeyAction::captureScreen, keys({"Ctrl", "Shift", "3"}, "Ctrl+Shift+3"),
       keys({"Ctrl", "Alt", "Shift", "3"}, "Ctrl+Alt+Shift+3")},
      {HotkeyAction::captureWindow, keys({"Ctrl", "Shift", "6"}, "Ctrl+Shift+6"),
       keys({"Ctrl", "Alt", "Shift", "6"}, "Ctrl+Alt+Shift+6")},
      {HotkeyAction::allInOne, keys({"Ctrl", "Shift", "5"}, "Ctrl+Shift+5"),
       keys({"Ctrl", "Alt", "Shift", "5"}, "Ctrl+Alt+Shift+5")},
      {HotkeyAction::repeatArea, keys({"Ctrl", "Alt", "Shift", "L"}, "Ctrl+Alt+Shift+L"),
       keys({"Ctrl", "Alt", "Shift", "L"}, "Ctrl+Alt+Shift+L")},
      {HotkeyAction::captureText, keys({"Ctrl", "Alt", "Shift", "T"}, "Ctrl+Alt+Shift+T"),
       keys({"Ctrl", "Alt", "Shift", "T"}, "Ctrl+Alt+Shift+T")},
      {HotkeyAction::scrolling, keys({"Ctrl", "Alt", "Shift", "S"}, "Ctrl+Alt+Shift+S"),
       keys({"Ctrl", "Alt", "Shift", "S"}, "Ctrl+Alt+Shift+S")},
      {HotkeyAction::recordVideo, keys({"Ctrl", "Alt", "Shift", "R"}, "Ctrl+Alt+Shift+R"),
       keys({"Ctrl", "Alt", "Shift", "R"}, "Ctrl+Alt+Shift+R")},
      {HotkeyAction::recordGIF, keys({"Ctrl", "Alt", "Shift", "G"}, "Ctrl+Alt+Shift+G"),
       keys({"Ctrl", "Alt", "Shift", "G"}, "Ctrl+Alt+Shift+G")},
      {HotkeyAction::openHistory, keys({"Ctrl", "Alt", "Shift", "H"}, "Ctrl+Alt+Shift+H"),
       keys({"Ctrl", "Alt", "Shift", "H"}, "Ctrl+Alt+Shift+H")},
      {HotkeyAction::captureScreenToClipboard, keys({"Ctrl", "Shift", "Super", "3"}, "Ctrl+Shift+Super+3"),
       std::nullopt},
      {HotkeyAction::captureAreaToClipboard, keys({"Ctrl", "Shift", "Super", "4"}, "Ctrl+Shift+Super+4"),
       std::nullopt},
  };
  // A command added to HotkeyAction without a row here stops the test.
  ASSERT_EQ(std::size(rows), allCases<HotkeyAction>().size());
  for (const Row& row : rows) {
    SCOPED_TRACE(rawValue(row.action).toStdString());
    // Each row needs fresh preferences: the first half relies on the standard keys being on, and
    // the second half switches them off.
    test::ScratchPreferences prefs;
    {
      SCOPED_TRACE("standard keys");
      expectShown(standardCombo(row.action), row.standard, row.action, *prefs);
    }
    // expectShown builds a new recorder on each call, so the second half reads the switched
    // setting without any refresh.
    prefs->setUseStandardKeysStored(false);
    {
      SCOPED_TRACE("own keys");
      expectShown(defaultCombo(row.action), row.own, row.action, *prefs);
    }
  }
}

TEST(KeyText, RecordedCombinationsReadAsOnLinux) {
  // The local names follow the labels, not the constants: KeyCombo::command reads as Ctrl,
  // KeyCombo::option as Alt and KeyCombo::control as Super.
  constexpr std::uint32_t ctrl = KeyCombo::command, alt = KeyCombo::option, shift = KeyCombo::shift,
                          super = KeyCombo::control;
  // The labels keep one order however the mask is written: super | ctrl still reads Ctrl, Super,
  // Space. Key code 0 is a real key, A, and not a missing one. Without modifiers the text has no
  // leading plus, as in "F1", and the minus key after the separator gives "Ctrl+-".
  const std::pair<KeyCombo, Shown> recorded[] = {
      {{0, ctrl | alt}, keys({"Ctrl", "Alt", "A"}, "Ctrl+Alt+A")},
      {{96, super}, keys({"Super", "F5"}, "Super+F5")},
      {{122, 0}, keys({"F1"}, "F1")},
      {{49, super | ctrl}, keys({"Ctrl", "Super", "Space"}, "Ctrl+Super+Space")},
      {{36, shift | alt}, keys({"Alt", "Shift", "Return"}, "Alt+Shift+Return")},
      {{121, ctrl | alt}, keys({"Ctrl", "Alt", "Page Down"}, "Ctrl+Alt+Page Down")},
      {{53, ctrl | alt | shift | super},
       keys({"Ctrl", "Alt", "Shift", "Super", "Esc"}, "Ctrl+Alt+Shift+Super+Esc")},
      {{27, ctrl}, keys({"Ctrl", "-"}, "Ctrl+-")},
  };
  for (const auto& [combo, shown] : recorded) {
    SCOPED_TRACE(shown.text.toStdString());
    test::ScratchPreferences prefs;
    // The stored combination takes the place of the command's default, Ctrl+Alt+Shift+G, so the
    // recorder must show the recorded one. Which command holds it makes no difference to the
    // expected text.
    prefs->setCombo(combo, HotkeyAction::recordGIF);
    expectShown(combo, shown, HotkeyAction::recordGIF, *prefs);
  }
}

}  // namespace
}  // namespace tovi
