#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMenuBar;
class QObject;
class QWidget;

// The application's main menu: the application, File, Edit, View and Window menus with
// their key equivalents. X11 has no menu bar shared by all windows, so the menu is a model
// that is never shown: each of our windows carries its commands' shortcuts (install), and
// a command without a closure of its own goes down the responder chain (ResponderChain),
// so the active window answers save, undo or zoom and its focused field cut and paste.
// GUI thread only.
namespace tovi {
class ApplicationWindows;
}

namespace tovi::MainMenu {

// The menu; `application` ends the responder chain (the application object), and the
// menu's own commands (about, settings, quit, history) go to `windows`, which must outlive
// the menu.
std::unique_ptr<QMenuBar> make(QObject* application, ApplicationWindows& windows);

// Enables each command that goes down the responder chain as the object answering it now
// says (ResponderChain::isEnabled). The menu does so itself as a window becomes active and
// before a key is matched to its shortcuts.
void validate(const QMenuBar& menu);

// Gives `window` the shortcuts of every command of `menu`, active while it is the active
// window. Installing again changes nothing.
void install(const QMenuBar& menu, QWidget* window);

// Installs `menu` into every window the window registry tracks, as it becomes active,
// for as long as `menu` lives.
void installInTrackedWindows(QMenuBar& menu);

// Calls `first` once, with the first window the registry tracks that becomes active. A menu
// bar's icons load every image plugin Qt has; made here, the menu costs nothing while no
// window has been shown.
void whenFirstNeeded(std::function<void(QWidget* window)> first);

}  // namespace tovi::MainMenu
