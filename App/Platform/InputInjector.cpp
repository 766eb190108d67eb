/*
 * Sends pointer moves and wheel clicks over an xcb connection that connect() opens and the
 * destructor closes. XTest support is looked up once, at construction, and gates scrolling, while
 * a plain move needs only the connection. xcb buffers requests, so both sending methods end with a
 * flush.
 */
#include "Platform/InputInjector.h"

#include "Platform/X11.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

constexpr std::uint8_t wheelDown = 5;

// Rounds to the nearest pixel and clamps to the protocol's signed 16 bits: 40000.0 becomes 32767
// instead of wrapping to a negative position.
std::int16_t coordinate(double v) { return std::int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

std::unique_ptr<InputInjector> InputInjector::connect(const char* display) {
  const X11::OwnConnection own = X11::connect(display);
  if (!own.connection) return std::unique_ptr<InputInjector>(new InputInjector);
  return std::unique_ptr<InputInjector>(new InputInjector(own.connection, own.root));
}

InputInjector::InputInjector(xcb_connection_t* c, std::uint32_t root) : c_(c), root_(root) {
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
  xtest_ = xtest && xtest->present;
}

InputInjector::~InputInjector() {
  if (c_) xcb_disconnect(c_);
}

// The division rounds down: 150 pixels give 2 clicks, and 59 give 0, which is raised to 1.
int InputInjector::clicksFor(int pixels) { return std::max(1, pixels / pixelsPerClick); }

bool InputInjector::available() const { return xtest_; }

void InputInjector::warpPointer(Point pixels) {
  if (!c_) return;
  xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, coordinate(pixels.x), coordinate(pixels.y));
  xcb_flush(c_);
}

void InputInjector::scrollDown(Point pixels, int clicks) {
  if (!xtest_ || clicks < 1) return;
  const std::int16_t x = coordinate(pixels.x);
  const std::int16_t y = coordinate(pixels.y);
  // No other client may move the pointer or see it away from where the user left it.
  xcb_grab_server(c_);
  const X11::Reply<xcb_query_pointer_reply_t> pointer(
      xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
  // True only when the query was answered, so the way back below can read the old position from
  // `pointer`.
  const bool away = pointer && (pointer->root_x != x || pointer->root_y != y);
  if (away) xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, x, y);
  for (int i = 0; i < clicks; ++i) {
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, wheelDown, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, wheelDown, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  if (away) xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, pointer->root_x, pointer->root_y);
  xcb_ungrab_server(c_);
  // Other clients stay blocked until the ungrab leaves the buffer.
  xcb_flush(c_);
}

}  // namespace tovi
