#include "Support/LatePainter.h"

#include "Platform/X11.h"

#include <algorithm>
#include <string>

namespace tovi::test {

LatePainter::LatePainter(const Rect& frame, const QImage& picture, std::uint32_t backgroundRgb,
                         std::chrono::milliseconds delay, Kind kind)
    : c_(xcb_connect(nullptr, nullptr)),
      // Depth 24 is stored as B, G, R, X: the layout of RGB32.
      picture_(picture.convertToFormat(QImage::Format_RGB32)
                   .copy(0, 0, std::min(picture.width(), int(frame.width())),
                         std::min(picture.height(), int(frame.height())))),
      delay_(delay) {
  if (xcb_connection_has_error(c_)) return;
  const xcb_screen_t* screen = X11::defaultScreen(c_);
  window_ = xcb_generate_id(c_);
  const bool placedBelow = kind == Kind::placedBelow;
  const std::uint32_t values[] = {backgroundRgb, placedBelow ? 1u : 0u,
                                  XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, std::int16_t(frame.minX()),
                    std::int16_t(frame.minY()), std::uint16_t(frame.width()), std::uint16_t(frame.height()),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  if (placedBelow) {
    const std::uint32_t bottom = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
  }
  // A program's window, as listed for captures.
  const std::string className = std::string("late") + '\0' + "LatePainter" + '\0';
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      std::uint32_t(className.size()), className.data());
  xcb_map_window(c_, window_);
  xcb_flush(c_);
  thread_ = std::thread([this] { answer(); });
}

QImage LatePainter::stripes(QSize size) {
  static constexpr QRgb colours[] = {0xffd03020, 0xff20a040, 0xff2040d0};
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size.width(); ++x) row[x] = colours[(x / 7) % 3];
  }
  return picture;
}

LatePainter::~LatePainter() {
  {
    const std::lock_guard lock(mutex_);
    going_ = true;
  }
  wake_.notify_all();
  // Its destruction is the painter's last event.
  if (window_) {
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
  }
  if (thread_.joinable()) thread_.join();
  xcb_disconnect(c_);
}

void LatePainter::answer() {
  while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
    const X11::Reply<xcb_generic_event_t> held(event);
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_DESTROY_NOTIFY) return;
    // The last of a series: the whole picture answers them all.
    if (kind == XCB_EXPOSE && reinterpret_cast<const xcb_expose_event_t*>(event)->count == 0) {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, delay_, [this] { return going_; })) return;
      lock.unlock();
      draw();
    }
  }
}

void LatePainter::draw() {
  // Counted before the server can show it: xcb sends a large request at once, before the
  // flush below.
  ++drawings_;
  const xcb_gcontext_t gc = xcb_generate_id(c_);
  xcb_create_gc(c_, gc, window_, 0, nullptr);
  // As many rows a request as the server takes: one request for a picture of this size.
  const std::uint32_t requestBytes = xcb_get_maximum_request_length(c_) * 4 - 64;
  const int rows = std::max(1, int(requestBytes / std::uint32_t(picture_.bytesPerLine())));
  for (int y = 0; y < picture_.height(); y += rows) {
    const int n = std::min(rows, picture_.height() - y);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc, std::uint16_t(picture_.width()),
                  std::uint16_t(n), 0, std::int16_t(y), 0, X11::defaultScreen(c_)->root_depth,
                  std::uint32_t(n * picture_.bytesPerLine()), picture_.constScanLine(y));
  }
  xcb_free_gc(c_, gc);
  xcb_flush(c_);
}

}  // namespace tovi::test
