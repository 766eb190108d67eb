/*
 * Binds hotkey actions to commands and registers their keys. The table from actions() is matched
 * with the key combinations in the preferences by registerHotkeys(); taking over the system's
 * screenshot keys is a separate step that depends on a stored choice.
 */
#include "Tovi/CommandTable.h"

#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "ToviKit/Model/RawValue.h"

#include <QCoreApplication>
#include <QDebug>

namespace tovi::CommandTable {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("CommandTable", text); }

}  // namespace

HotkeyCommands actions(CaptureCoordinator& coordinator, std::function<void()> openHistory) {
  using P = SelectionPurpose;
  // The lambdas copy this pointer, so the coordinator must outlive the table and every copy of its
  // commands.
  CaptureCoordinator* c = &coordinator;
  return {
      {HotkeyAction::captureArea, [c] { c->start(P::screenshot, false, false); }},
      {HotkeyAction::captureScreen, [c] { c->captureScreen(0, false); }},
      {HotkeyAction::captureWindow, [c] { c->start(P::screenshot, true, false); }},
      {HotkeyAction::allInOne, [c] { c->start(P::allInOne, false); }},
      {HotkeyAction::repeatArea, [c] { c->repeatArea(); }},
      {HotkeyAction::captureText, [c] { c->start(P::text, false); }},
      {HotkeyAction::scrolling, [c] { c->start(P::scroll, false); }},
      {HotkeyAction::recordVideo, [c] { c->record(false); }},
      {HotkeyAction::recordGIF, [c] { c->record(true); }},
      {HotkeyAction::openHistory, std::move(openHistory)},
      {HotkeyAction::captureScreenToClipboard, [c] { c->captureScreen(0, true); }},
      {HotkeyAction::captureAreaToClipboard, [c] { c->start(P::screenshot, false, true); }},
  };
}

void registerHotkeys(HotkeyCenter& center, const Preferences& prefs, const HotkeyCommands& actions) {
  // Clearing first lets this run again after a change of keys: no former combination stays bound,
  // and the ids can restart at 1.
  center.unregisterAll();
  std::uint32_t id = 0;
  for (const HotkeyAction action : allCases<HotkeyAction>()) {
    // Counted before the skips, so an id depends only on the action's place: if the second action
    // has no keys, the third still gets 3.
    ++id;
    const auto combo = prefs.combo(action);
    const auto found = actions.find(action);
    if (!combo || found == actions.end()) continue;
    // Another program holds the keys: the command still runs from the menu, and the log
    // says why its keys do nothing.
    if (!center.registerHotkey(*combo, id, found->second) && center.isAvailable())
      qWarning().noquote() << QStringLiteral("Pictavo: %1 cannot be registered: another program holds it")
                                  .arg(combo->displayString());
  }
}

void takeStandardKeysIfNeeded(Preferences& prefs, StandardKeys& keys, Notifier& notifier) {
  const auto choice = prefs.useStandardKeysStored();
  // The stored choice can be yes, no or not made. Not made, once onboarding is done, becomes yes
  // here, so the toast is not repeated on later calls; before that, or with a stored no, nothing
  // happens.
  if (!choice && prefs.onboardingDone()) {
    prefs.setUseStandardKeysStored(true);
    if (keys.takeOver())
      notifier.toast(
          tr("Pictavo now takes screenshots with Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5"),
          tr("The system's screenshot keys are off while this is on. Change it in Settings › Shortcuts."),
          QStringLiteral("keyboard"), 6);
    else
      keys.apply(true);
  } else if (choice.value_or(false)) {
    // The choice is yes but the keys are not held, so they are taken again, this time without a
    // toast.
    if (!keys.isTakenOver())
      keys.takeOver();
    else
      keys.reapplyIfNeeded(prefs.useStandardKeys());
  }
}

}  // namespace tovi::CommandTable
