#pragma once

// The one way the application ends (the Quit command, the relaunch): every window is
// closed through its normal close sequence first, so whatever a window keeps when it
// closes is kept, and only then does the event loop end. Main thread only.
namespace tovi::Quit {

// False, and the application keeps running, when a window refuses to close.
bool request();

}  // namespace tovi::Quit
