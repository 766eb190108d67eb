#include "Support/RawWindows.h"

#include "Platform/X11.h"
#include "Support/X11Helpers.h"

#include <QThread>

#include <algorithm>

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

std::vector<Rect> RawClient::windowsOf(qint64 pid) const {
  std::vector<Rect> frames;
  const X11::Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c_, xcb_query_tree(c_, root()), nullptr));
  if (!tree) return frames;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
    const X11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const auto owner = property(c_, children[i], "_NET_WM_PID");
    if (owner.empty() || qint64(owner.front()) != pid) continue;
    frames.push_back({double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)});
  }
  return frames;
}

bool RawClient::showsFullScreenWindowOf(qint64 pid) const {
  const xcb_screen_t* screen = X11::defaultScreen(c_);
  const Size full{double(screen->width_in_pixels), double(screen->height_in_pixels)};
  const std::vector<Rect> windows = windowsOf(pid);
  return std::any_of(windows.begin(), windows.end(), [&](const Rect& frame) { return frame.size == full; });
}

bool RawClient::openOverlay(qint64 pid, std::uint32_t keysym,
                            std::initializer_list<std::uint32_t> modifiers) const {
  const bool shown = waitUntil(
      [&] {
        if (showsFullScreenWindowOf(pid)) return true;
        typeKey(keysym, modifiers);
        return waitUntil([&] { return showsFullScreenWindowOf(pid); }, 2000);
      },
      20000);
  // Mapped and painted before the pointer moves.
  if (shown) QThread::msleep(300);
  return shown;
}

std::vector<std::uint32_t> RawClient::property(xcb_connection_t* c, xcb_window_t window, const char* name) {
  const xcb_atom_t atom = X11::atoms(c, {name}).front();
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, window, atom), nullptr));
  return X11::values32(reply.get());
}

}  // namespace tovi::test
