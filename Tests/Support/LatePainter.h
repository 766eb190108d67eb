#pragma once

#include "ToviKit/Model/Rect.h"

#include <QImage>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A window of another X client that draws its picture itself, late: each time the server
// asks it to (Expose), it waits `delay` and then draws the whole picture in one go from its
// top-left corner, from a thread and a connection of its own, as a busy program would.
// Until then (and where a picture smaller than the window leaves it) the server shows the
// window's background colour. Placed exactly (override-redirect), never managed, below
// every other window so that the test's own show over it; or, on request, an ordinary
// window that the window manager places and the user can pick (see window()).
namespace tovi::test {

class LatePainter {
 public:
  enum class Kind { placedBelow, managed };

  LatePainter(const Rect& frame, const QImage& picture, std::uint32_t backgroundRgb,
              std::chrono::milliseconds delay, Kind kind = Kind::placedBelow);
  ~LatePainter();
  LatePainter(const LatePainter&) = delete;
  LatePainter& operator=(const LatePainter&) = delete;

  // Upright stripes of three colours, a few pixels wide, for such a window to show: any
  // part of them told from another, and from a flat background.
  static QImage stripes(QSize size);

  xcb_window_t window() const { return window_; }
  // How many times it has drawn its picture, counted as it begins to.
  int drawings() const { return drawings_; }

 private:
  void answer();
  void draw();

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  QImage picture_;
  std::chrono::milliseconds delay_;
  std::atomic<int> drawings_{0};
  // Ends a wait under way when the painter goes.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool going_ = false;
  std::thread thread_;
};

}  // namespace tovi::test
