#pragma once

#include <cstdint>
#include <optional>

// The window of another program that has the keyboard, and giving it back. X11 activates
// windows, not applications: the selection overlay remembers the window that was active
// before it took the keyboard and re-activates that one when it closes.
namespace tovi::ActiveWindow {

// The window manager's active window (_NET_ACTIVE_WINDOW), or without a window manager the
// window with the input focus; none when there is none, or off X11.
std::optional<std::uint32_t> current();

// current(), unless that is one of this process's windows.
std::optional<std::uint32_t> foreign();

// Whether the window with the input focus, where typed keys go, is one of this
// process's; false off X11.
bool keyboardIsOurs();

// Activates `window`: through the window manager when one runs (as a pager would ask, so
// focus-stealing rules let it through), else by giving it the input focus directly.
// Nothing when the window is gone or off X11.
void activate(std::uint32_t window);

}  // namespace tovi::ActiveWindow
