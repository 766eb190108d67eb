/*
 * Lists the root's viewable children with the properties of the client each one holds, then
 * narrows that list to windows worth picking. read() maps the window manager's clients to their
 * frames, then sends the property requests of all windows before it takes the first reply, which
 * saves a round trip per property. onScreen() needs no connection, only the entries, and keeps
 * their order; onScreenWindows() feeds it a fresh reading for this process.
 */
#include "Platform/WindowList.h"

#include "Platform/DesktopEntries.h"

#include "Platform/X11.h"

#include <unistd.h>

#include <algorithm>
#include <map>

namespace tovi::WindowList {

namespace {

// Indexes into the atoms read() asks for: the order here must match the order of the names there.
enum AtomIndex {
  clientListStacking,
  frameExtents,
  gtkFrameExtents,
  wmPid,
  windowType,
  typeDesktop,
  typeDock,
  typeNotification,
  wmState,
  stateAbove,
  windowOpacity,
};

// A child of the root, its frame in root pixels with the X border included.
struct TopLevel {
  xcb_window_t window = 0;
  Rect frame;
  bool overrideRedirect = false;
};

// The root's viewable children, bottom to top.
std::vector<TopLevel> viewableTopLevels(xcb_connection_t* c, xcb_window_t root) {
  const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  std::vector<xcb_get_geometry_cookie_t> geometries;
  // Both requests of every child go out before the first reply is awaited, so the number of
  // windows does not multiply the round trips.
  for (int i = 0; i < count; ++i) {
    attributes.push_back(xcb_get_window_attributes(c, children[i]));
    geometries.push_back(xcb_get_geometry(c, children[i]));
  }
  std::vector<TopLevel> result;
  for (int i = 0; i < count; ++i) {
    const X11::Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, attributes[i], nullptr));
    const X11::Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
    // A window destroyed since the tree was read has no reply.
    if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    // X gives the size without the border, but x and y of its outer corner: a width of 100 with a
    // border of 2 becomes 104, and the position stays.
    const double border = 2.0 * g->border_width;
    result.push_back(
        {children[i], Rect(g->x, g->y, g->width + border, g->height + border), bool(a->override_redirect)});
  }
  return result;
}

// Which root child holds each client: climbs the tree, one round trip per level.
std::map<xcb_window_t, xcb_window_t> clientsByTopLevel(xcb_connection_t* c, xcb_window_t root,
                                                       const std::vector<std::uint32_t>& clients) {
  // Keyed by the root's child; when two clients climb to the same one, the client stored last
  // stays.
  std::map<xcb_window_t, xcb_window_t> result;
  std::vector<std::pair<xcb_window_t, xcb_window_t>> climbing;  // client, current window
  for (const std::uint32_t client : clients) climbing.emplace_back(client, client);
  // Client 7 in frame 5 takes two rounds: the first turns (7, 7) into (7, 5), the second finds the
  // root above 5 and stores 5 -> 7. A client still climbing after 16 rounds gets no entry, so its
  // top-level window counts as unmanaged.
  for (int depth = 0; depth < 16 && !climbing.empty(); ++depth) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (const auto& [client, current] : climbing) cookies.push_back(xcb_query_tree(c, current));
    std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
    for (std::size_t i = 0; i < climbing.size(); ++i) {
      const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], nullptr));
      if (!tree) continue;  // gone meanwhile
      if (tree->parent == root)
        result[climbing[i].second] = climbing[i].first;
      else
        next.emplace_back(climbing[i].first, tree->parent);
    }
    climbing = std::move(next);
  }
  return result;
}

QString wmClassName(const xcb_get_property_reply_t* reply) {
  // A property that is not set comes back with format 0, so this covers it too.
  if (!reply || reply->format != 8) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
  const int length = xcb_get_property_value_length(reply);
  // "instance\0class\0"
  const auto instanceEnd = std::find(data, data + length, '\0');
  if (instanceEnd == data + length) return {};
  // The last zero may be missing; the class then runs to the end of the value.
  const auto classEnd = std::find(instanceEnd + 1, data + length, '\0');
  return QString::fromLocal8Bit(instanceEnd + 1, classEnd - instanceEnd - 1);
}

// One of four extents, in the order left, right, top, bottom. A property that is missing or has
// another length counts as no extents at all.
std::uint32_t side(const std::vector<std::uint32_t>& extents, std::size_t i) {
  return extents.size() == 4 ? extents[i] : 0;
}

// Everything asked of one window, sent before any answer is read.
struct Request {
  TopLevel top;
  // The client when `top` is managed, else `top` itself. The properties are asked of this window,
  // not of the manager's frame.
  xcb_window_t window = 0;
  bool managed = false;
  xcb_get_property_cookie_t wmClass, pid, type, state, opacity, extents, gtkExtents;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
};

}  // namespace

QString className(xcb_connection_t* c, std::uint32_t window) {
  if (!c) return {};
  // The length is in units of four bytes, so at most 1024 bytes of the value are read.
  const X11::Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
  return wmClassName(wmClass.get());
}

std::vector<Entry> read(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return {};
  const xcb_window_t root = X11::defaultScreen(c)->root;
  const std::vector<xcb_atom_t> atom =
      X11::atoms(c, {"_NET_CLIENT_LIST_STACKING", "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_WM_PID",
                     "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
                     "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                     "_NET_WM_WINDOW_OPACITY"});

  const X11::Reply<xcb_get_property_reply_t> stacking(
      xcb_get_property_reply(c, X11::askValues32(c, root, atom[clientListStacking]), nullptr));
  const auto clientOf = clientsByTopLevel(c, root, X11::values32(stacking.get()));
  std::vector<TopLevel> tops = viewableTopLevels(c, root);
  std::reverse(tops.begin(), tops.end());  // front to back

  std::vector<Request> requests;
  for (const TopLevel& top : tops) {
    Request r;
    r.top = top;
    const auto client = clientOf.find(top.window);
    r.managed = client != clientOf.end();
    r.window = r.managed ? client->second : top.window;
    r.wmClass = xcb_get_property(c, 0, r.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    r.pid = X11::askValues32(c, r.window, atom[wmPid]);
    r.type = X11::askValues32(c, r.window, atom[windowType]);
    r.state = X11::askValues32(c, r.window, atom[wmState]);
    r.opacity = X11::askValues32(c, r.window, atom[windowOpacity]);
    r.extents = X11::askValues32(c, r.window, atom[frameExtents]);
    r.gtkExtents = X11::askValues32(c, r.window, atom[gtkFrameExtents]);
    r.geometry = xcb_get_geometry(c, r.window);
    // The geometry's own position is relative to the parent, which is the frame for a managed
    // window; translating the client's corner gives its place on the root.
    r.origin = xcb_translate_coordinates(c, r.window, root, 0, 0);
    requests.push_back(r);
  }

  std::vector<Entry> entries;
  for (const Request& r : requests) {
    using PropertyReply = X11::Reply<xcb_get_property_reply_t>;
    // All replies are taken before the first `continue` below, so that a skipped window leaves
    // none waiting in the connection.
    const PropertyReply wmClass(xcb_get_property_reply(c, r.wmClass, nullptr));
    const PropertyReply pid(xcb_get_property_reply(c, r.pid, nullptr));
    const PropertyReply type(xcb_get_property_reply(c, r.type, nullptr));
    const PropertyReply state(xcb_get_property_reply(c, r.state, nullptr));
    const PropertyReply opacity(xcb_get_property_reply(c, r.opacity, nullptr));
    const PropertyReply extents(xcb_get_property_reply(c, r.extents, nullptr));
    const PropertyReply gtkExtents(xcb_get_property_reply(c, r.gtkExtents, nullptr));
    const X11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
    const X11::Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, r.origin, nullptr));

    Entry e;
    e.id = r.window;
    e.topLevel = r.top.window;
    e.topLevelFrame = r.top.frame;
    e.className = wmClassName(wmClass.get());
    // Unmanaged windows without a class are helpers of a program or the manager's own.
    if (!r.managed && e.className.isEmpty()) continue;
    if (!geometry || !origin) continue;  // gone meanwhile

    const auto frame = X11::values32(extents.get());
    const auto shadow = X11::values32(gtkExtents.get());
    // Frame extents grow the rectangle and shadow margins shrink it, so a side may be negative;
    // doubles keep the unsigned values from wrapping. Extents 2, 2, 30, 2 without a shadow turn an
    // 800 x 600 client at (102, 130) into 804 x 632 at (100, 100). A shadow of 20 on each side
    // without a frame turns 840 x 640 at (80, 80) into 800 x 600 at (100, 100).
    const double left = double(side(frame, 0)) - side(shadow, 0);
    const double right = double(side(frame, 1)) - side(shadow, 1);
    const double top = double(side(frame, 2)) - side(shadow, 2);
    const double bottom = double(side(frame, 3)) - side(shadow, 3);
    e.pixelFrame = Rect(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                        geometry->height + top + bottom);

    if (const auto p = X11::values32(pid.get()); !p.empty()) e.pid = std::int32_t(p.front());
    // The full 32-bit range maps to 0...1. Without the property the value stays at -1, which
    // onScreen() tells apart from fully transparent.
    if (const auto o = X11::values32(opacity.get()); !o.empty()) e.opacity = o.front() / double(0xffffffffu);
    // A window may list several types, the preferred one first: unknown ones are passed over and
    // the first known one wins. With none known it stays normal.
    for (const std::uint32_t t : X11::values32(type.get())) {
      if (t == atom[typeDesktop])
        e.type = Type::desktop;
      else if (t == atom[typeDock])
        e.type = Type::dock;
      else if (t == atom[typeNotification])
        e.type = Type::notification;
      else
        continue;
      break;
    }
    const auto states = X11::values32(state.get());
    const bool above = std::find(states.begin(), states.end(), atom[stateAbove]) != states.end();
    // The type decides before the state: a dock that is also kept above stays at the dock level.
    switch (e.type) {
      case Type::desktop:
        e.level = Level::desktop;
        break;
      case Type::dock:
        e.level = Level::dock;
        break;
      case Type::notification:
        e.level = Level::notification;
        break;
      case Type::normal:
        // Being unmanaged is not enough for a pop-up. Without a window manager ordinary windows
        // are unmanaged too, and only override-redirect ones go to the top level.
        e.level = !r.managed && r.top.overrideRedirect ? Level::popup
                  : above                              ? Level::floating
                                                       : Level::normal;
        break;
    }
    entries.push_back(e);
  }
  return entries;
}

std::vector<WindowInfo> onScreen(const std::vector<Entry>& entries, std::int32_t ownPID,
                                 const ScreenMap& map) {
  std::vector<WindowInfo> result;
  for (const Entry& e : entries) {
    if (e.pid != 0 && e.pid == ownPID) continue;
    // A negative opacity means none was set, and such a window is kept.
    if (e.opacity >= 0 && !(e.opacity > 0.05)) continue;
    const Rect frame = map.toPoints(e.pixelFrame);
    // The limits apply after the conversion, to points rather than pixels.
    if (frame.width() < 40 || frame.height() < 24) continue;
    // Drops the desktop (-1), notifications (25) and pop-ups (101). Floating windows (3) pass, and
    // so do docks (20), which is why the next line checks the type.
    if (e.level < Level::normal || e.level >= Level::mainMenu) continue;
    if (e.type == Type::dock) continue;  // panels and docks are part of the desktop, not windows to pick
    result.push_back({e.id, frame, e.level, e.pid, DesktopEntries::applicationName(e.className)});
  }
  return result;
}

std::vector<WindowInfo> onScreenWindows() {
  return onScreen(read(X11::applicationConnection()), std::int32_t(::getpid()), ScreenMap::current());
}

}  // namespace tovi::WindowList
