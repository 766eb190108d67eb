#pragma once

class QWidget;

namespace tovi {

// Whether the application shows a Dock icon and a menu bar of its own (regular) or runs
// from its menu bar item only (accessory). X11 has no Dock: the policy is kept so the
// logic stays whole, and has no visible effect.
enum class ActivationPolicy { regular, accessory };

// Presents the application's ordinary windows (editor, history, onboarding, what's new,
// recording result, settings), tracks the open ones until they close, and settles the
// activation policy from them and the showInDock preference. Floating panels stay out.
// Main thread only.
namespace WindowRegistry {

// Shows the window in front and active, and tracks it until it closes (or is destroyed).
// Presenting a tracked window again only brings it forward, above other programs' windows.
void present(QWidget* window);
// Presents the open window that was active last (else any open one), as a desktop brings
// an application forward when it is opened again. False when no tracked window is open.
bool bringForward();
// Settles the policy: regular while a tracked window is open or the Dock icon is kept,
// else accessory. Runs on the next turn of the event loop after a tracked window closes.
void update();
// Whether the user keeps the Dock icon (the showInDock preference; on at start), and
// settles the policy at once.
void setShowInDock(bool keep);

// The application's activation policy; accessory at start.
ActivationPolicy activationPolicy();
bool isTracked(const QWidget* window);
int trackedCount();

}  // namespace WindowRegistry

}  // namespace tovi
