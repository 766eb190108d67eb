#pragma once

#include "Tovi/Common/HotkeyCommands.h"

#include <QString>

#include <functional>

namespace tovi {

class CaptureCoordinator;
class HotkeyCenter;
class Notifier;
class Preferences;
class StandardKeys;

// The twelve global commands bound to what they do, their system-wide hot keys, and the
// launch's decision to take over the desktop's own screenshot shortcuts. The application
// runs registerHotkeys() at launch and after every change of a shortcut setting.
// Main thread only.
namespace CommandTable {

// What each command does: the capture commands go to `coordinator` (which makes its own
// permission and busy checks), "Open History" to `openHistory`.
HotkeyCommands actions(CaptureCoordinator& coordinator, std::function<void()> openHistory);

// Releases every hot key of `center`, then registers each command's shortcut in force
// (Preferences::combo) under its position in HotkeyAction plus one, with its action. A
// command without a shortcut, or whose combination the desktop refuses, gets none.
void registerHotkeys(HotkeyCenter& center, const Preferences& prefs, const HotkeyCommands& actions);

// At launch, before registerHotkeys(): when the choice was never made and onboarding is
// done, makes it (on), takes `keys` over and announces it to `notifier`; when the choice is on,
// takes over again or switches back off what came back on; otherwise nothing.
void takeStandardKeysIfNeeded(Preferences& prefs, StandardKeys& keys, Notifier& notifier);

}  // namespace CommandTable

}  // namespace tovi
