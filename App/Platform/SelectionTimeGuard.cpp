/*
 * Corrects selection events stamped ahead of the X server's clock before Qt sees them. The
 * constructor opens a second connection with a tiny window on it; the filter asks serverTime() for
 * the present through that window when a stamp is later than any time known to be reached, and
 * lowers the stamp in place.
 */
#include "Platform/SelectionTimeGuard.h"

#include <QCoreApplication>

#include <cstdint>

namespace tovi {

namespace {

// X compares times as a clock that wraps: later means less than half the range ahead.
bool later(xcb_timestamp_t a, xcb_timestamp_t b) { return std::int32_t(a - b) > 0; }

// The time stamp a selection event carries, where another client chose it.
xcb_timestamp_t* chosenTime(xcb_generic_event_t* event) {
  // The top bit only marks an event sent by another client, as selection notifications usually
  // are, so it is masked off.
  switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
      return &reinterpret_cast<xcb_selection_request_event_t*>(event)->time;
    case XCB_SELECTION_NOTIFY:
      return &reinterpret_cast<xcb_selection_notify_event_t*>(event)->time;
    default:
      return nullptr;
  }
}

}  // namespace

SelectionTimeGuard::SelectionTimeGuard() {
  if (!X11::applicationConnection()) return;
  own_ = X11::connect(nullptr);
  if (!own_.connection) return;
  window_ = xcb_generate_id(own_.connection);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The event mask is set at creation, so even the first property change is reported. The window
  // needs no mapping for that.
  xcb_create_window(own_.connection, XCB_COPY_FROM_PARENT, window_, own_.root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  property_ = X11::atoms(own_.connection, {"PICTAVO_SERVER_TIME"}).front();
  // Installed last: the filter relies on the connection, window and property being there.
  QCoreApplication::instance()->installNativeEventFilter(this);
}

SelectionTimeGuard::~SelectionTimeGuard() {
  if (!own_.connection) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  xcb_disconnect(own_.connection);
}

bool SelectionTimeGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  xcb_timestamp_t* time = chosenTime(static_cast<xcb_generic_event_t*>(message));
  // Keeps the round trip rare. After the server was seen at 5000, a stamp of 4000 passes unasked;
  // one of 9000 asks again and, if the server is at 6000, becomes 6000.
  if (!time || *time == XCB_CURRENT_TIME || !later(*time, reached_)) return false;
  const xcb_timestamp_t now = serverTime();
  if (now == XCB_CURRENT_TIME) return false;
  reached_ = now;
  if (later(*time, now)) *time = now;
  // False in every case, so that Qt still handles the event, changed or not.
  return false;
}

xcb_timestamp_t SelectionTimeGuard::serverTime() {
  // Writing no data still makes the server send a PropertyNotify, which carries its time.
  xcb_change_property(own_.connection, XCB_PROP_MODE_REPLACE, window_, property_, XCB_ATOM_INTEGER, 32, 0,
                      nullptr);
  // Without the flush the request could stay in the buffer while the wait below blocks for its
  // answer.
  xcb_flush(own_.connection);
  // Only this window's property changes come to this connection.
  while (xcb_generic_event_t* event = xcb_wait_for_event(own_.connection)) {
    const X11::Reply<xcb_generic_event_t> owned(event);
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
      return reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
  }
  // The wait ends with null when the connection fails; the filter then leaves the stamp alone.
  return XCB_CURRENT_TIME;
}

}  // namespace tovi
