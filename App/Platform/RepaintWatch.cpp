/*
 * Waits until other programs have painted the parts of the screen that a vanishing window
 * uncovered. A constructor notes who will be asked to draw: this program's own top-level windows
 * when a compositor runs, otherwise the windows that listen for exposures. It then puts an X
 * Damage object on the root or on one window. nativeEventFilter() turns exposures and unmaps into
 * entries of asked_ and takes Damage reports off them, while until() sleeps and looks again at
 * what is left. Build the watch while the windows are still up, since hidden ones are not noted,
 * and await until() after they go.
 */
#include "Platform/RepaintWatch.h"

#include "Platform/X11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/damage.h>

#include <algorithm>

namespace tovi {

namespace {

// The extension's first event, once its version is agreed for this connection; 0 without it.
std::uint8_t damageEvents(xcb_connection_t* c) {
  static xcb_connection_t* agreed = nullptr;
  static std::uint8_t first = 0;
  if (c != agreed) {
    // Remembered before the answer is known, so a connection without the extension is asked once
    // and then keeps giving 0.
    agreed = c;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
    const X11::Reply<xcb_damage_query_version_reply_t> version(
        extension && extension->present
            ? xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr)
            : nullptr);
    first = version ? extension->first_event : 0;
  }
  return first;
}

// The window may be gone by the time the server reads the request: no error of ours.
void setEventMask(xcb_connection_t* c, std::uint32_t window, std::uint32_t mask) {
  // The checked form keeps an error out of the event queue, and discarding the reply drops it
  // unread.
  xcb_discard_reply(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask).sequence);
}

}  // namespace

RepaintWatch::RepaintWatch(const std::vector<Rect>& areas) : connection_(X11::applicationConnection()) {
  // Rounded outwards to whole pixels: a span from 10.4 to 20.2 becomes 10 to 21, so pixels covered
  // in part count too.
  for (const Rect& area : areas) areas_ += area.toQRectF().toAlignedRect();
  if (!canWatch()) return;
  const xcb_window_t root = X11::defaultScreen(connection_)->root;
  // Under a compositor the windows below keep their contents and get no exposures, so the
  // unmapping of our own windows stands for the request to draw. Without one, the server sends
  // exposures to the uncovered windows themselves.
  if (X11::compositorRunning(connection_))
    noteOurTopLevels();
  else
    hearExposures(root, {});
  watchDrawing(root, {});
}

RepaintWatch::RepaintWatch(std::uint32_t window, const Rect& frame)
    : connection_(X11::applicationConnection()) {
  areas_ = frame.toQRectF().toAlignedRect();
  if (!canWatch()) return;
  // The Damage reports and exposures of a window are relative to it, while areas_ is in root
  // coordinates, so its place on the root is needed for both.
  const X11::Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      connection_,
      xcb_translate_coordinates(connection_, window, X11::defaultScreen(connection_)->root, 0, 0), nullptr));
  // Gone already: nothing of it to wait for.
  if (!at) return;
  const QPoint origin(at->dst_x, at->dst_y);
  hearExposures(window, origin);
  watchDrawing(window, origin);
}

// On false damage_ stays unset, and until() tells two cases apart: with blind_ set it waits out
// its whole bound, while with empty areas or a broken connection it does not wait for drawing.
bool RepaintWatch::canWatch() {
  if (areas_.isEmpty() || !connection_ || xcb_connection_has_error(connection_)) return false;
  notifyEvent_ = damageEvents(connection_);
  blind_ = !notifyEvent_;
  return !blind_;
}

// Raw rectangles report each drawing as it happens; the other levels fall silent until the damage
// is subtracted, which is not done here. `origin` is where the drawable's contents lie on the
// root.
void RepaintWatch::watchDrawing(std::uint32_t drawable, QPoint origin) {
  damagedOrigin_ = origin;
  // A non-zero damage_ also tells until() and the destructor that the watch was set up.
  damage_ = xcb_generate_id(connection_);
  // A window may go before the server gets here: its error is not ours to report.
  xcb_discard_reply(connection_, xcb_damage_create_checked(connection_, damage_, drawable,
                                                           XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)
                                     .sequence);
  const xcb_screen_t* screen = X11::defaultScreen(connection_);
  // Never mapped: the window serves only as the address for until()'s marker messages.
  markerWindow_ = xcb_generate_id(connection_);
  xcb_create_window(connection_, 0, markerWindow_, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  markerType_ = X11::atoms(connection_, {"_PICTAVO_REPAINT_WATCH"}).front();
  QCoreApplication::instance()->installNativeEventFilter(this);
  xcb_flush(connection_);
}

RepaintWatch::~RepaintWatch() {
  if (!damage_) return;
  QCoreApplication::instance()->removeNativeEventFilter(this);
  // A window's Damage goes with the window, which may have gone meanwhile.
  xcb_discard_reply(connection_, xcb_damage_destroy_checked(connection_, damage_).sequence);
  xcb_destroy_window(connection_, markerWindow_);
  // Puts back the masks this connection had before listen() widened them, so that Qt's own
  // selection on its windows survives the watch.
  for (const auto& [window, mask] : listening_) setEventMask(connection_, window, mask);
  xcb_flush(connection_);
}

// Setting an event mask replaces this connection's earlier one, hence the old bits go in again. A
// window that already has the wanted bits is not recorded, and the destructor leaves it alone.
void RepaintWatch::listen(std::uint32_t window, std::uint32_t mine, std::uint32_t mask) {
  if ((mine & mask) == mask) return;
  listening_.emplace(window, mine);
  setEventMask(connection_, window, mine | mask);
}

void RepaintWatch::hearExposures(std::uint32_t top, QPoint origin) {
  // Level by level down the tree, each level in one round trip: the windows that reach
  // into the areas, with their contents' origin on the root.
  struct Window {
    std::uint32_t id;
    QPoint origin;
    // The events selected by all clients together, and those selected by this connection.
    std::uint32_t everyone, mine;
  };
  const X11::Reply<xcb_get_window_attributes_reply_t> topAttributes(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, top), nullptr));
  if (!topAttributes) return;
  std::vector<Window> level{{top, origin, topAttributes->all_event_masks, topAttributes->your_event_mask}};
  while (!level.empty()) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const Window& w : level) {
      // A program that asked for exposures draws its window when they come.
      if (w.everyone & XCB_EVENT_MASK_EXPOSURE) {
        exposable_.emplace(w.id, w.origin);
        listen(w.id, w.mine, XCB_EVENT_MASK_EXPOSURE);
      }
      trees.push_back(xcb_query_tree(connection_, w.id));
    }
    // Holds the cookies, so that the requests for all children of a level go out before the first
    // reply is awaited.
    struct Child {
      std::uint32_t id;
      QPoint parentOrigin;
      xcb_get_geometry_cookie_t geometry;
      xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Child> children;
    for (std::size_t i = 0; i < level.size(); ++i) {
      const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, trees[i], nullptr));
      if (!tree) continue;
      const xcb_window_t* ids = xcb_query_tree_children(tree.get());
      for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k)
        children.push_back({ids[k], level[i].origin, xcb_get_geometry(connection_, ids[k]),
                            xcb_get_window_attributes(connection_, ids[k])});
    }
    std::vector<Window> next;
    for (const Child& child : children) {
      const X11::Reply<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(connection_, child.geometry, nullptr));
      const X11::Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(connection_, child.attributes, nullptr));
      // Leaving a window out leaves out its whole subtree: nothing below an unmapped window is
      // viewable, and an input-only window has only input-only children. A missing reply means the
      // window has gone since.
      if (!geometry || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
          attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        continue;
      const int border = geometry->border_width;
      // The geometry gives the outer corner, border included, but children and exposures count
      // from inside the border. With a parent at (100, 50), a child at (10, 20) with border 2 has
      // its outer corner at (110, 70) and its contents at (112, 72).
      const QRect outer(child.parentOrigin + QPoint(geometry->x, geometry->y),
                        QSize(geometry->width + 2 * border, geometry->height + 2 * border));
      // Children are clipped to their parent, so a window outside the areas has no visible
      // descendant inside them.
      if (areas_.intersects(outer))
        next.push_back({child.id, outer.topLeft() + QPoint(border, border), attributes->all_event_masks,
                        attributes->your_event_mask});
    }
    level = std::move(next);
  }
}

void RepaintWatch::noteOurTopLevels() {
  const xcb_window_t root = X11::defaultScreen(connection_)->root;
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    // The handle is checked first because winId() would create a native window for a QWindow that
    // has none.
    if (!window->handle() || !window->isVisible()) continue;
    // A window manager's frame around it is what leaves the screen.
    std::uint32_t topLevel = std::uint32_t(window->winId());
    // Climbs until the parent is the root: from the client window to, say, the frame that holds
    // it. A failed query ends the climb, and the geometry request below then decides whether the
    // window is skipped.
    for (;;) {
      const X11::Reply<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(connection_, xcb_query_tree(connection_, topLevel), nullptr));
      if (!tree || tree->parent == root || tree->parent == XCB_NONE) break;
      topLevel = tree->parent;
    }
    const X11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, topLevel), nullptr));
    const X11::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, topLevel), nullptr));
    if (!geometry || !attributes) continue;
    const int border = geometry->border_width;
    const QRegion covered = areas_.intersected(
        QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border));
    if (covered.isEmpty()) continue;
    // Added up, because several windows of ours may share one top-level ancestor. Structure events
    // are selected on it since they bring the UnmapNotify.
    ours_[topLevel] += covered;
    listen(topLevel, attributes->your_event_mask, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  }
}

// `key` is the window whose event made the request, so repeated requests for it gather in one
// entry. `region` keeps all that was asked for, while `undrawn` shrinks as drawing is reported.
void RepaintWatch::asked(std::uint32_t key, const QRegion& region) {
  const QRegion within = region.intersected(areas_);
  if (within.isEmpty()) return;
  Asked& entry = asked_[key];
  entry.region += within;
  entry.undrawn += within;
  changed();
}

// Gives the earliest moment at which a request still open within `within` may count as settled, or
// nothing when none is open. A request closes when its region has been drawn, or when `settle` has
// passed since the last drawing in it, as a program may leave parts unpainted. One that has seen
// no drawing yet gets the largest time point, which until() cuts to its deadline.
std::optional<Async::TimePoint> RepaintWatch::pending(const QRegion& within, Async::TimePoint now) const {
  std::optional<Async::TimePoint> next;
  for (const auto& [key, entry] : asked_) {
    if (!entry.undrawn.intersects(within)) continue;
    const Async::TimePoint settled =
        entry.drewAt ? *entry.drewAt + settle : Async::TimePoint(Async::TimePoint::max());
    if (settled > now) next = std::min(next.value_or(settled), settled);
  }
  return next;
}

// True means the requests within `areas` are drawn or settled, or that there was nothing to watch;
// false means the bound ran out, or that drawing could not be observed at all.
QCoro::Task<bool> RepaintWatch::until(const std::vector<Rect>& areas, std::chrono::milliseconds bound) {
  Async::Clock& clock = Async::Clock::current();
  const Async::TimePoint deadline = clock.now() + bound;
  if (blind_) {
    co_await Async::sleepUntil(deadline);
    co_return false;
  }
  if (!damage_) co_return true;
  QRegion within;
  for (const Rect& area : areas) within += area.toQRectF().toAlignedRect();
  // Every request to draw that the windows' going made reaches us before this marker does:
  // the server sent them before it read the marker.
  xcb_client_message_event_t marker{};
  marker.response_type = XCB_CLIENT_MESSAGE;
  marker.format = 32;
  marker.window = markerWindow_;
  marker.type = markerType_;
  marker.data.data32[0] = ++markersSent_;
  // With an empty event mask the server sends the event to the client that created the window,
  // which is this connection.
  xcb_send_event(connection_, 0, markerWindow_, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&marker));
  xcb_flush(connection_);
  const std::uint32_t awaited = markersSent_;
  for (;;) {
    const Async::TimePoint now = clock.now();
    std::optional<Async::TimePoint> next = deadline;
    // Before the marker is back an empty list of requests proves nothing, so only the deadline or
    // a change ends the sleep.
    if (markersSeen_ >= awaited) {
      next = pending(within, now);
      if (!next) co_return true;
    }
    if (now >= deadline) co_return false;
    // A stop source stays stopped once it has been, so each sleep needs a new one.
    changed_ = std::stop_source();
    co_await Async::sleepUntil(std::min(*next, deadline), changed_.get_token());
  }
}

bool RepaintWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events made by SendEvent. The marker arrives with it set, as 161, and
  // matches XCB_CLIENT_MESSAGE, 33, only once it is masked off.
  const std::uint8_t kind = event->response_type & 0x7f;
  switch (kind) {
    case XCB_EXPOSE: {
      // The program is asked to draw this; it is Qt's to handle when the window is ours.
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (const auto found = exposable_.find(expose->window); found != exposable_.end())
        asked(expose->window,
              QRect(found->second + QPoint(expose->x, expose->y), QSize(expose->width, expose->height)));
      return false;
    }
    case XCB_UNMAP_NOTIFY: {
      // A compositor draws anew what our window covered.
      const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
      if (const auto found = ours_.find(unmap->window); found != ours_.end())
        asked(unmap->window, found->second);
      return false;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (client->window != markerWindow_ || client->type != markerType_) return false;
      // The highest number counts, so a late marker also answers for the ones sent before it.
      markersSeen_ = std::max(markersSeen_, client->data.data32[0]);
      changed();
      return true;
    }
    default:
      break;
  }
  if (kind != notifyEvent_ + XCB_DAMAGE_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
  if (notify->damage != damage_) return false;
  const QRect area(damagedOrigin_ + QPoint(notify->area.x, notify->area.y),
                   QSize(notify->area.width, notify->area.height));
  const Async::TimePoint now = Async::Clock::current().now();
  for (auto& [key, entry] : asked_) {
    // Tested against the whole region, not just the undrawn rest, so that painting over a part
    // again also puts off the settling. Of a request 100 by 100, a report for the upper 60 rows
    // leaves 40 undrawn and restarts the wait. Drawing from before the request finds no entry and
    // does not count.
    if (!entry.region.intersects(area)) continue;
    entry.undrawn -= area;
    entry.drewAt = now;
    changed();
  }
  return true;
}

}  // namespace tovi
