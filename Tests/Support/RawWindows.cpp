#include "Support/RawWindows.h"

#include "Platform/X11.h"

#include <cstring>
#include <string>

namespace tovi::test {

RawClient::RawClient(const char* display) : c_(xcb_connect(display, nullptr)) {}

RawClient::~RawClient() { xcb_disconnect(c_); }

xcb_window_t RawClient::root() const { return X11::defaultScreen(c_)->root; }

xcb_window_t RawClient::show(const Rect& frame, std::uint32_t rgb, const char* className,
                             bool overrideRedirect) {
  const xcb_window_t window = xcb_generate_id(c_);
  const std::uint32_t values[] = {rgb, overrideRedirect ? 1u : 0u};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root(), std::int16_t(frame.minX()),
                    std::int16_t(frame.minY()), std::uint16_t(frame.width()), std::uint16_t(frame.height()),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, X11::defaultScreen(c_)->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  if (className) {
    const std::string value = std::string("probe") + '\0' + className + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(value.size()), value.data());
  }
  xcb_map_window(c_, window);
  xcb_flush(c_);
  return window;
}

void RawClient::destroy(xcb_window_t window) {
  xcb_destroy_window(c_, window);
  xcb_flush(c_);
}

std::vector<std::uint32_t> RawClient::property(xcb_connection_t* c, xcb_window_t window, const char* name) {
  const xcb_atom_t atom = X11::atoms(c, {name}).front();
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, window, atom), nullptr));
  return X11::values32(reply.get());
}

}  // namespace tovi::test
