#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>

// The permissions the application works under and the desktop settings that govern them,
// and the relaunch that onboarding offers. An X11 session asks for none of these
// permissions, so each is granted as soon as the facility exists. GUI thread.
namespace tovi::Permissions {

// The permission whose settings to open.
enum class Pane { screenCapture, accessibility, microphone };

// Whether the application has the permission: capturing the screen needs the X server,
// driving other programs (synthetic input) its XTest extension; the microphone is any
// program's on a desktop session.
bool granted(Pane pane);

// Whether the desktop has a settings program for the pane (there is none for screen
// capture and accessibility, which nothing can withhold here).
bool hasSettings(Pane pane);
// Starts the desktop's settings program for the pane, the first one installed of a short
// list; nothing when none is.
void open(Pane pane);
// The same for the desktop's keyboard-shortcut settings.
void openKeyboardShortcuts();

// Whether the microphone may be recorded: false only when there is nothing to record from
// (no sound server, or no source on it). Never asks the user, as nothing here would.
QCoro::Task<bool> requestMicrophone();

// Starts this program again 0.7 s from now and quits, so it comes back once this process
// is gone. When the restart cannot be set going, logs and keeps running: quitting then
// would leave the user with no application at all.
void relaunch();

// What starts a program, detached from this process: true once it started. Tests put a
// stand-in in place; an empty function puts the real one back. Returns the one replaced
// (empty for the real one).
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
Launcher setLauncher(Launcher launcher);

}  // namespace tovi::Permissions
