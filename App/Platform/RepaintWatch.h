#pragma once

#include "ToviKit/Model/Rect.h"

#include <qcoro/qcorotask.h>
#include <QAbstractNativeEventFilter>
#include <QRegion>

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <vector>

struct xcb_connection_t;

namespace tovi {

// Watches what is drawn on the screen (the Damage extension on the root window) from the
// moment it is made: what our hidden windows uncovered has been drawn again, by the
// server's window backgrounds, the programs underneath or a compositor's next frame, once
// the drawing has covered it. Reads the events of the application's X connection. GUI
// thread.
//
//   RepaintWatch watch;
//   hide(windows);
//   co_await watch.until(uncovered, std::chrono::milliseconds(50));
class RepaintWatch : public QAbstractNativeEventFilter {
 public:
  // Watches the application's connection; without the extension every wait takes its bound.
  RepaintWatch();
  ~RepaintWatch() override;
  RepaintWatch(const RepaintWatch&) = delete;
  RepaintWatch& operator=(const RepaintWatch&) = delete;

  // Done when drawing since the watch began has covered all of `areas` (root pixels), or
  // after `bound`; true for the former.
  QCoro::Task<bool> until(const std::vector<Rect>& areas, std::chrono::milliseconds bound);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  xcb_connection_t* connection_;
  std::uint32_t damage_ = 0;
  std::uint8_t notifyEvent_ = 0;
  QRegion drawn_;
  QRegion awaited_;
  std::stop_source covered_;
};

}  // namespace tovi
