/*
 * Lends overlay windows and takes them back. take() removes a match from kept_ and giveBack() adds
 * it again, so a lent window is not in the list.
 */
#include "Tovi/Capture/OverlayWindows.h"

#include "Tovi/Capture/OverlayWindow.h"

#include <algorithm>
#include <utility>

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
  // Runs before the window is added, or it would match and delete itself. Entries whose window is
  // already gone are dropped too; deleting null does nothing.
  std::erase_if(kept_, [&](const QPointer<OverlayWindow>& w) {
    if (w && !window->standsFor(*w)) return false;
    delete w.data();
    return true;
  });
  kept_.emplace_back(window);
}

void OverlayWindows::clear() {
  for (const QPointer<OverlayWindow>& window : std::exchange(kept_, {})) delete window.data();
}

}  // namespace tovi
