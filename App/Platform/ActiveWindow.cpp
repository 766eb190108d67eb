#include "Platform/ActiveWindow.h"

#include "Platform/X11.h"

#include <unistd.h>

namespace tovi::ActiveWindow {

namespace {

struct Atoms {
  xcb_atom_t active;
  xcb_atom_t pid;
};

Atoms atoms(xcb_connection_t* c) {
  const std::vector<xcb_atom_t> found = X11::atoms(c, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
  return {found[0], found[1]};
}

// The window manager's active window (0 for none); nothing when no window manager keeps one.
std::optional<xcb_window_t> managerActive(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active) {
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, root, active), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const std::vector<std::uint32_t> values = X11::values32(reply.get());
  return values.empty() ? 0 : values.front();
}

// Made by our connection (its ids share the connection's base), or naming our process.
bool ours(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pid) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if ((window & ~setup->resource_id_mask) == setup->resource_id_base) return true;
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, window, pid), nullptr));
  const std::vector<std::uint32_t> values = X11::values32(reply.get());
  return !values.empty() && values.front() == std::uint32_t(::getpid());
}

}  // namespace

std::optional<std::uint32_t> current() {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return std::nullopt;
  const xcb_window_t root = X11::defaultScreen(c)->root;
  std::optional<xcb_window_t> window = managerActive(c, root, atoms(c).active);
  if (!window) {
    const X11::Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (focus) window = focus->focus;
  }
  // None (0) and PointerRoot (1) name no window.
  if (!window || *window <= XCB_INPUT_FOCUS_POINTER_ROOT || *window == root) return std::nullopt;
  return *window;
}

std::optional<std::uint32_t> foreign() {
  const std::optional<std::uint32_t> window = current();
  if (!window) return std::nullopt;
  xcb_connection_t* c = X11::applicationConnection();
  return ours(c, *window, atoms(c).pid) ? std::nullopt : window;
}

bool keyboardIsOurs() {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return false;
  const X11::Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // None (0) and PointerRoot (1) name no window.
  if (!focus || focus->focus <= XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == X11::defaultScreen(c)->root)
    return false;
  return ours(c, focus->focus, atoms(c).pid);
}

void activate(std::uint32_t window) {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return;
  const X11::Reply<xcb_get_window_attributes_reply_t> exists(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!exists) return;
  const xcb_window_t root = X11::defaultScreen(c)->root;
  const Atoms a = atoms(c);
  if (managerActive(c, root, a.active)) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = a.active;
    message.data.data32[0] = 2;  // the request comes from a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
  } else {
    // The window may go before the server gets here: its error is not ours to report.
    xcb_discard_reply(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME).sequence);
  }
  xcb_flush(c);
}

}  // namespace tovi::ActiveWindow
