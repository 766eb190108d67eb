#pragma once

#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <QPoint>
#include <QProcess>

#include <X11/keysym.h>

#include <algorithm>

namespace tovi::test {

// The built application started on a new user's `home`, beside a window of one colour to
// capture (away from the middle, where the first start's onboarding opens). Both go at
// the end. X11 tests only.
class CaptureSession {
 public:
  CaptureSession(const NewUserHome& home, std::uint32_t colour)
      : window_(client_.show({1200, 40, 360, 260}, colour, "Coloured", true)) {
    home.start(process_, {});
  }
  ~CaptureSession() {
    process_.kill();
    process_.waitForFinished();
    client_.destroy(window_);
  }
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  bool started() { return process_.waitForStarted(); }
  // Whether the application shows a window of exactly `frame`.
  bool shows(const Rect& frame) const {
    const std::vector<Rect> windows = client_.windowsOf(process_.processId());
    return std::find(windows.begin(), windows.end(), frame) != windows.end();
  }
  // Capture Area with the keys of someone who has not chosen yet (the standard ⇧⌘4),
  // dragged from `from` to `to`; false when the overlay never opened.
  bool captureArea(QPoint from, QPoint to) const {
    if (!client_.openOverlay(process_.processId(), XK_4, {XK_Control_L, XK_Shift_L})) return false;
    drag(from, to);
    return true;
  }

 private:
  RawClient client_;
  xcb_window_t window_;
  QProcess process_;
};

}  // namespace tovi::test
