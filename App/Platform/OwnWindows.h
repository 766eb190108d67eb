#pragma once

#include "Platform/ShareableContent.h"

#include <qcoro/qcorotask.h>
#include <QPoint>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

// This process's top-level windows, taken off the screen for the moment of a grab and put
// back after it: an X11 grab of the screen shows every window on it, ours too.
//
//   OwnWindows hidden = co_await OwnWindows::hide(windows);
//   ... grab ...
//   co_await hidden.show();
//
// Windows are unmapped and mapped again behind Qt's back: Qt keeps them visible in its own
// state meanwhile, so an owner that hides or closes a window during the grab is not
// overruled after it. A window manager lets go of a window that is unmapped and takes it
// as a new one when it is mapped again, so what it forgets is asked back: the window's
// states (kept above others, on every workspace) and workspace, its place, the stacking
// order and the active window, as far as the manager allows. GUI thread.
class OwnWindows {
 public:
  // Hides those of `windows` that are this process's visible top-level windows; done once
  // the X server reports each of them off the screen (for a managed window, its manager's
  // frame), or after `serverWait`.
  static QCoro::Task<OwnWindows> hide(std::vector<ShareableWindow> windows);

  // Shows the hidden windows again, except those their owner hid or destroyed meanwhile;
  // done once the server reports each of them mapped (or after `serverWait`) and the window
  // manager has been asked for the rest.
  QCoro::Task<> show();

  bool empty() const { return windows_.empty(); }

  // How long the X server and the window manager get to take our windows off the screen,
  // or to put them back, before the grab goes on without them.
  static constexpr std::chrono::milliseconds serverWait{2000};

 private:
  struct Window {
    QPointer<QWindow> window;
    std::uint32_t id = 0;
    // Where its contents began, in root pixels.
    QPoint origin;
    // _NET_WM_STATE and _NET_WM_DESKTOP as they were.
    std::vector<std::uint32_t> states;
    std::vector<std::uint32_t> desktop;
  };

  std::vector<Window> windows_;
  // The window manager's clients bottom to top, and the active window, before the hiding.
  std::vector<std::uint32_t> stacking_;
  std::optional<std::uint32_t> active_;
};

}  // namespace tovi
