#include "Platform/ClipboardOwner.h"

#include "Platform/X11.h"

namespace tovi::ClipboardOwner {

std::optional<bool> isThisProcess() {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) return std::nullopt;
  const xcb_atom_t clipboard = X11::atoms(c, {"CLIPBOARD"}).front();
  const X11::Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
  if (!reply || reply->owner == XCB_NONE) return false;
  // Every window Qt makes on its connection has an id from the connection's own range.
  const xcb_setup_t* setup = xcb_get_setup(c);
  return (reply->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

}  // namespace tovi::ClipboardOwner
