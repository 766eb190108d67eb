#pragma once

#include "ToviKit/Hotkeys/HotkeyAction.h"

#include <functional>
#include <map>

namespace tovi {

// What each of the global commands does, run alike by its hot key and by its row in the
// menu bar item's menu.
using HotkeyCommands = std::map<HotkeyAction, std::function<void()>>;

}  // namespace tovi
