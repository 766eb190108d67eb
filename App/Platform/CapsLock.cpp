#include "Platform/CapsLock.h"

#include "Platform/X11.h"

// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tovi::CapsLock {

bool isOn() {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return false;
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
  if (!xkb || !xkb->present) return false;
  // The server answers XKB requests only after the client has announced its version.
  const X11::Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
      c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
  if (!use || !use->supported) return false;
  const X11::Reply<xcb_xkb_get_state_reply_t> state(
      xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
  return state && (state->lockedMods & XCB_MOD_MASK_LOCK);
}

}  // namespace tovi::CapsLock
