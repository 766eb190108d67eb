/*
 * Selects raw button presses once, at construction, and then works frame by frame: draw() empties
 * the connection's event queue, adds a ring for a press, drops the rings that are over and paints
 * the others, the cursor last. The input extension's opcode doubles as the switch: it stays 0
 * unless every step of the setup succeeded, and draw() then leaves the events unread. Rings are
 * kept in root pixels, so they hold their place on the screen when `origin` moves between frames.
 */
#include "Platform/Recording/PointerOverlay.h"

#include "Platform/X11.h"
#include "Platform/X11Grabber.h"

#include <QPainter>
#include <QPen>

#include <xcb/xinput.h>

#include <algorithm>

namespace tovi {

namespace {

// The buttons that click; the wheel's steps arrive as presses of buttons 4 to 7.
bool clicks(std::uint32_t button) { return button >= 1 && button <= 3; }

}  // namespace

PointerOverlay::PointerOverlay(xcb_connection_t* connection, X11Grabber& grabber, bool cursor, bool clicks)
    : connection_(connection), grabber_(grabber), cursor_(cursor) {
  if (!clicks) return;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
  if (!extension || !extension->present) return;
  // Raw events need version 2 of the extension, which must be asked for first.
  const X11::Reply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 0), nullptr));
  if (!version || version->major_version < 2) return;
  // The request reads the mask words straight after the head, whose length of 1 counts them, so
  // `bits` must follow it directly.
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
  const X11::Reply<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_input_xi_select_events_checked(connection_, X11::defaultScreen(connection_)->root, 1,
                                                      &mask.head)));
  if (!error) inputOpcode_ = extension->major_opcode;
}

bool PointerOverlay::takePresses() {
  bool pressed = false;
  // Reads until the queue is empty without waiting; several presses since the last frame make one
  // ring.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    const X11::Reply<xcb_generic_event_t> held(event);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) continue;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != inputOpcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) continue;
    pressed |= clicks(reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event)->detail);
  }
  return pressed;
}

Point PointerOverlay::pointer() const {
  const X11::Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
      connection_, xcb_query_pointer(connection_, X11::defaultScreen(connection_)->root), nullptr));
  return reply ? Point{double(reply->root_x), double(reply->root_y)} : Point{};
}

void PointerOverlay::draw(QImage& image, Point origin, std::chrono::steady_clock::time_point now) {
  // The ring's place and time are those of this draw, not of the press itself.
  if (inputOpcode_ && takePresses()) rings_.push_back({pointer(), now});
  std::erase_if(rings_, [&](const Ring& ring) { return now - ring.pressed >= ringLife; });
  const std::optional<X11Grabber::Cursor> cursor = cursor_ ? grabber_.cursor() : std::nullopt;
  if (rings_.empty() && !cursor) return;

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // From root pixels to the image's: with the origin at (100, 50), a ring at (130, 90) is drawn
  // around (30, 40).
  painter.translate(-origin.x, -origin.y);
  for (const Ring& ring : rings_) {
    // Fully drawn at the press, gone at the end of its life.
    const double left = 1 - std::chrono::duration<double>(now - ring.pressed) / ringLife;
    // 100 ms into a life of 400 ms, `left` is 0.75 and the alpha 191.
    painter.setPen(QPen(QColor(255, 196, 0, int(255 * std::clamp(left, 0.0, 1.0))), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.centre.toQPointF(), ringRadius, ringRadius);
  }
  if (cursor) painter.drawImage(cursor->position.toQPointF(), cursor->image);
}

}  // namespace tovi
