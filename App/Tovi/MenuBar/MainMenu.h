#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMenuBar;
class QWidget;

// The application's main menu: the application, File, Edit, View and Window menus with
// their key equivalents. X11 has no menu bar shared by all windows, so the menu is a model
// that is never shown: each of our windows carries its commands' shortcuts (install). The
// menu's own commands (about, settings, hide, quit, close, minimize, history) run from
// here; save, undo, copy or zoom are answered by a window's own actions on the same keys
// (CommandKeys), and a focused text field keeps its editing keys as Qt gives them to it.
// GUI thread only.
namespace tovi {
class ApplicationWindows;
}

namespace tovi::MainMenu {

// The menu; its own commands (about, settings, quit, history) go to `windows`, which must
// outlive the menu.
std::unique_ptr<QMenuBar> make(ApplicationWindows& windows);

// Gives `window` the shortcuts of every command of `menu`, active while it is the active
// window, but for a key the window has an action of its own on: that action answers it.
// Elsewhere a command no window answers takes its key and does nothing. Installing again
// changes nothing.
void install(const QMenuBar& menu, QWidget* window);

// Installs `menu` into every window the window registry tracks, as it becomes active,
// for as long as `menu` lives.
void installInTrackedWindows(QMenuBar& menu);

// Calls `first` once, with the first window the registry tracks that becomes active. A menu
// bar's icons load every image plugin Qt has; made here, the menu costs nothing while no
// window has been shown.
void whenFirstNeeded(std::function<void(QWidget* window)> first);

}  // namespace tovi::MainMenu
