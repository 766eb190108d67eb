/*
 * Acts as a separate X client over one xcb connection: it makes windows that the server paints
 * from their background, reads pixels back from the root window, and asks which windows a process
 * has on the screen. The queries by process build on viewableWindows(), which pairs each viewable
 * child of the root with its _NET_WM_PID; managed windows are found through the window manager's
 * own list instead. openOverlay() combines these queries with typed keys to bring up a window and
 * wait until it is topmost.
 */
#include "Support/RawWindows.h"

#include "Platform/X11.h"
#include "Support/X11Helpers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tovi::test {

RawClient::RawClient(const char* display) : c_(xcb_connect(display, nullptr)) {}

// The server destroys the windows left on this connection when it closes, so a test need not
// destroy each one.
RawClient::~RawClient() { xcb_disconnect(c_); }

xcb_window_t RawClient::root() const { return X11::defaultScreen(c_)->root; }

xcb_window_t RawClient::show(const Rect& frame, std::uint32_t rgb, const char* className,
                             bool overrideRedirect) {
  // The values must follow the order of the mask's bits, lowest first: the background pixel comes
  // before override-redirect.
  const std::uint32_t values[] = {rgb, overrideRedirect ? 1u : 0u};
  return map(frame, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values, className);
}

// Draws the picture into a pixmap and makes that the window's background, so the server paints it
// with no Expose handling here. Where the picture is smaller than the frame, copy() fills the rest
// with black.
xcb_window_t RawClient::showPicture(const Rect& frame, const QImage& picture, const char* className) {
  const xcb_screen_t* screen = X11::defaultScreen(c_);
  // Depth 24 is stored as B, G, R, X: the layout of RGB32.
  const QImage pixels =
      picture.convertToFormat(QImage::Format_RGB32).copy(0, 0, int(frame.width()), int(frame.height()));
  const xcb_pixmap_t pixmap = xcb_generate_id(c_);
  xcb_create_pixmap(c_, screen->root_depth, pixmap, root(), std::uint16_t(pixels.width()),
                    std::uint16_t(pixels.height()));
  const xcb_gcontext_t gc = xcb_generate_id(c_);
  xcb_create_gc(c_, gc, pixmap, 0, nullptr);
  // As many rows a request as the server takes.
  const std::uint32_t requestBytes = xcb_get_maximum_request_length(c_) * 4 - 64;
  const int rows = std::max(1, int(requestBytes / std::uint32_t(pixels.bytesPerLine())));
  for (int y = 0; y < pixels.height(); y += rows) {
    const int n = std::min(rows, pixels.height() - y);
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(pixels.width()), std::uint16_t(n),
                  0, std::int16_t(y), 0, screen->root_depth, std::uint32_t(n * pixels.bytesPerLine()),
                  pixels.constScanLine(y));
  }
  xcb_free_gc(c_, gc);
  const std::uint32_t values[] = {pixmap};
  const xcb_window_t window = map(frame, XCB_CW_BACK_PIXMAP, values, className);
  // The window keeps its background.
  xcb_free_pixmap(c_, pixmap);
  xcb_flush(c_);
  return window;
}

// Shared by show() and showPicture(): creates the window with the given attributes, names its
// class and maps it, then flushes so that the requests leave xcb's buffer.
xcb_window_t RawClient::map(const Rect& frame, std::uint32_t valueMask, const std::uint32_t* values,
                            const char* className) {
  const xcb_window_t window = xcb_generate_id(c_);
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root(), std::int16_t(frame.minX()),
                    std::int16_t(frame.minY()), std::uint16_t(frame.width()), std::uint16_t(frame.height()),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, X11::defaultScreen(c_)->root_visual, valueMask, values);
  if (className) {
    // WM_CLASS holds two strings, instance and class, each ended by a NUL, and the size sent
    // counts both NULs. It is set before mapping so that a window manager can read it when the
    // window appears.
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

QImage RawClient::grab(const QRect& area) const {
  const X11::Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      c_,
      xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), std::int16_t(area.x()), std::int16_t(area.y()),
                    std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
      nullptr));
  // Insists on four bytes a pixel, as Format_RGB32 needs; a failed request or another layout gives
  // a null image.
  if (!reply || xcb_get_image_data_length(reply.get()) != area.width() * area.height() * 4) return {};
  // The inner image only borrows the reply's memory, which is freed on return, hence the deep
  // copy.
  return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), QImage::Format_RGB32).copy();
}

// The server lists children bottom to top, and that order is kept: topsTheScreen() relies on the
// last being topmost.
std::vector<RawClient::Viewable> RawClient::viewableWindows() const {
  std::vector<Viewable> windows;
  const X11::Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c_, xcb_query_tree(c_, root()), nullptr));
  if (!tree) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
    const X11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
    // A window may vanish between the tree query and these two, in which case its replies are null
    // and it is passed over.
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const auto owner = property(c_, children[i], "_NET_WM_PID");
    windows.push_back(
        {{double(geometry->x), double(geometry->y), double(geometry->width), double(geometry->height)},
         owner.empty() ? 0 : qint64(owner.front())});
  }
  return windows;
}

// Compares the size alone; the frame's position plays no part.
bool RawClient::fillsTheScreen(const Rect& frame) const {
  const xcb_screen_t* screen = X11::defaultScreen(c_);
  return frame.size == Size{double(screen->width_in_pixels), double(screen->height_in_pixels)};
}

std::vector<Rect> RawClient::windowsOf(qint64 pid) const {
  std::vector<Rect> frames;
  for (const Viewable& window : viewableWindows())
    if (window.pid == pid) frames.push_back(window.frame);
  return frames;
}

std::vector<QRect> RawClient::managedWindowsOf(qint64 pid) const {
  std::vector<QRect> frames;
  for (const std::uint32_t window : property(c_, root(), "_NET_CLIENT_LIST")) {
    const std::vector<std::uint32_t> pids = property(c_, window, "_NET_WM_PID");
    if (pids.empty() || qint64(pids.front()) != pid) continue;
    const X11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    // A window's geometry is relative to its parent, which may be the window manager's frame.
    // Translating its corner gives root pixels: a client at 0, 20 inside a borderless frame at
    // 100, 100 comes out at 100, 120.
    const X11::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root(), 0, 0), nullptr));
    if (geometry && origin)
      frames.emplace_back(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  }
  return frames;
}

bool RawClient::showsFullScreenWindowOf(qint64 pid) const {
  const std::vector<Rect> windows = windowsOf(pid);
  return std::any_of(windows.begin(), windows.end(),
                     [&](const Rect& frame) { return fillsTheScreen(frame); });
}

bool RawClient::topsTheScreen(qint64 pid) const {
  const std::vector<Viewable> windows = viewableWindows();
  return !windows.empty() && windows.back().pid == pid && fillsTheScreen(windows.back().frame);
}

bool RawClient::openOverlay(qint64 pid, std::uint32_t keysym,
                            std::initializer_list<std::uint32_t> modifiers) const {
  // Each round looks before it types, so a window that came up late is not sent the key again. The
  // long inner wait gives one key press time to work before the next.
  const bool shown = waitUntil([&] {
    if (showsFullScreenWindowOf(pid)) return true;
    typeKey(keysym, modifiers);
    return waitUntil([&] { return showsFullScreenWindowOf(pid); }, 10000);
  });
  // Above every other window before the pointer moves, so the drag reaches it.
  return shown && waitUntil([&] { return topsTheScreen(pid); });
}

// Static and given its connection, so it can also read through a connection other than this
// client's. The callers here take an empty list to mean that the property is absent.
std::vector<std::uint32_t> RawClient::property(xcb_connection_t* c, xcb_window_t window, const char* name) {
  const xcb_atom_t atom = X11::atoms(c, {name}).front();
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, window, atom), nullptr));
  return X11::values32(reply.get());
}

}  // namespace tovi::test
