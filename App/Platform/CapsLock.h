#pragma once

// Caps Lock is no Qt keyboard modifier, so the lock state is read from the X server.
namespace tovi::CapsLock {

// Whether Caps Lock is on for the core keyboard; false without X11 or XKB. GUI thread only.
bool isOn();

}  // namespace tovi::CapsLock
