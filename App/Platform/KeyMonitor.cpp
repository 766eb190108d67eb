/*
 * Turns raw key presses from the X server into the pressed() signal. start() opens the connection,
 * selects XKB state events and then raw presses, and builds the object only when both succeed.
 * From then on the socket notifier calls read(), which drains the queue into handle(); that
 * updates the remembered modifiers, refreshes the key symbol table or emits a press. Both kinds of
 * event share one queue, so a press carries the modifiers last reported before it.
 */
#include "Platform/KeyMonitor.h"

#include "Platform/X11.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <QDebug>
#include <QSocketNotifier>

#include <optional>

namespace tovi {

namespace {

// The keyboard's modifier state; none when XKB does not answer.
std::optional<std::uint16_t> useXKB(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  if (!xkb || !xkb->present) return std::nullopt;
  // The server refuses other XKB requests from a client that has not sent this one first.
  const X11::Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
      c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
  if (!use || !use->supported) return std::nullopt;
  const std::uint16_t parts = XCB_XKB_STATE_PART_MODIFIER_STATE;
  xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                        XCB_XKB_EVENT_TYPE_STATE_NOTIFY, parts, parts, nullptr);
  // Asked for after the events are selected: a modifier change between the two requests then
  // arrives as an event instead of being lost.
  const X11::Reply<xcb_xkb_get_state_reply_t> state(
      xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
  if (!state) return std::nullopt;
  return state->mods;
}

bool selectRawKeyPresses(xcb_connection_t* c, xcb_window_t root) {
  const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
  if (!input || !input->present) return false;
  const X11::Reply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
  if (!version || version->major_version < 2) return false;
  // The request wants the mask words directly behind the header, whose 1 counts them in 32-bit
  // units.
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t mask;
  } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
  const X11::Reply<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &select.head)));
  return !error;
}

}  // namespace

std::unique_ptr<KeyMonitor> KeyMonitor::start(const char* display) {
  const X11::OwnConnection own = X11::connect(display);
  if (!own.connection) {
    qWarning() << "Keystrokes are not shown: the X display cannot be reached";
    return nullptr;
  }
  const std::optional<std::uint16_t> modifiers = useXKB(own.connection);
  if (!modifiers || !selectRawKeyPresses(own.connection, own.root)) {
    qWarning() << "Keystrokes are not shown: the X server lacks XInput2 or XKB";
    // No KeyMonitor owns the connection yet, so it is closed here.
    xcb_disconnect(own.connection);
    return nullptr;
  }
  xcb_flush(own.connection);
  // Both extensions were found present above, so their data can be read without a check.
  return std::unique_ptr<KeyMonitor>(new KeyMonitor(own.connection,
                                                    xcb_get_extension_data(own.connection, &xcb_input_id)->major_opcode,
                                                    xcb_get_extension_data(own.connection, &xcb_xkb_id)->first_event,
                                                    *modifiers));
}

// Takes over the connection. Presses handled by the read() in here reach no listener, as nothing
// can be connected to the signal yet, but queued modifier changes still count.
KeyMonitor::KeyMonitor(xcb_connection_t* c, std::uint8_t inputOpcode, std::uint8_t xkbFirstEvent,
                       std::uint16_t modifiers)
    : c_(c),
      symbols_(xcb_key_symbols_alloc(c)),
      inputOpcode_(inputOpcode),
      xkbFirstEvent_(xkbFirstEvent),
      modifiers_(modifiers),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read)) {
  connect(notifier_.get(), &QSocketNotifier::activated, this, &KeyMonitor::read);
  // Events read with the replies above wait in the queue: the socket will not wake for them.
  read();
}

KeyMonitor::~KeyMonitor() {
  // The notifier goes first, while the descriptor it watches is still open.
  notifier_.reset();
  xcb_key_symbols_free(symbols_);
  xcb_disconnect(c_);
}

void KeyMonitor::read() {
  while (const X11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) handle(event.get());
  if (xcb_connection_has_error(c_)) {
    qWarning() << "Keystrokes are no longer shown: the connection to the X server broke";
    // A broken socket stays readable and would wake the event loop again and again.
    notifier_->setEnabled(false);
  }
}

void KeyMonitor::handle(const xcb_generic_event_t* event) {
  // The top bit only marks events sent by another client, so it is masked off before comparing
  // types.
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == xkbFirstEvent_) {
    const auto* xkb = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    // XKB events share one event number; xkbType tells them apart.
    if (xkb->xkbType == XCB_XKB_STATE_NOTIFY) modifiers_ = xkb->mods;
    return;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(
                                               const_cast<xcb_generic_event_t*>(event)));
    return;
  }
  if (type != XCB_GE_GENERIC) return;
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  // Generic events share one type too, so the extension's opcode and its own event number identify
  // a raw press.
  if (generic->extension != inputOpcode_ || generic->event_type != XCB_INPUT_RAW_KEY_PRESS) return;
  const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
  const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, xcb_keycode_t(raw->detail), 0);
  if (keysym == XCB_NO_SYMBOL || xcb_is_modifier_key(keysym)) return;
  // With only Control held, pressing C emits once, with modifiers 4; the Control press itself
  // ended at the check above.
  emit pressed(keysym, modifiers_, raw->detail);
}

}  // namespace tovi
