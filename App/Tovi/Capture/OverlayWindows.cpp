#include "Tovi/Capture/OverlayWindows.h"

#include "Platform/Async.h"
#include "Tovi/Capture/OverlayWindow.h"

#include <algorithm>

namespace tovi {

OverlayWindows::~OverlayWindows() { clear(); }

OverlayWindow* OverlayWindows::take(const Display& display, bool opaque) {
  const auto fits = [&](const QPointer<OverlayWindow>& w) { return w && w->fits(display, opaque); };
  if (const auto found = std::find_if(kept_.begin(), kept_.end(), fits); found != kept_.end()) {
    OverlayWindow* window = *found;
    kept_.erase(found);
    return window;
  }
  return new OverlayWindow(display, opaque);
}

void OverlayWindows::giveBack(OverlayWindow* window) {
  window->hide();
  window->dropContentView();
  kept_.emplace_back(window);
  const std::uint64_t count = ++*givenBack_;
  Async::Clock& clock = Async::Clock::current();
  clock.callAt(clock.now() + keptFor, [this, latest = std::weak_ptr(givenBack_), count] {
    if (const auto given = latest.lock(); given && *given == count) clear();
  });
}

void OverlayWindows::clear() {
  for (const QPointer<OverlayWindow>& window : std::exchange(kept_, {})) delete window.data();
}

}  // namespace tovi
