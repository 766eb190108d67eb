#pragma once

class QObject;

// The commands of the main menu that go to whoever answers them (save, undo, copy, zoom…),
// sent as a responder chain would: the widget with the keyboard focus, its parents up to
// its window (the active window when nothing has the focus), and last the application.
// An object answers a command by having an invokable method of that name without
// arguments (a slot or Q_INVOKABLE), and may refuse it for now through an invokable
// `bool validateCommand(QByteArray selector)`. GUI thread only.
namespace tovi::ResponderChain {

// Runs `selector` on the first object of the chain that answers it; false when none does.
bool send(const char* selector, QObject* application);

// Whether `selector` may run now: as its target's validateCommand says, when it has one;
// a command nobody answers, or whose target does not say, may.
bool isEnabled(const char* selector, QObject* application);

// The object that would run `selector` now; null when none would.
QObject* target(const char* selector, QObject* application);

}  // namespace tovi::ResponderChain
