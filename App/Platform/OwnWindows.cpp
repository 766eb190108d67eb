#include "Platform/OwnWindows.h"

#include "Platform/ActiveWindow.h"
#include "Platform/Async.h"
#include "Platform/X11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <stop_token>

namespace tovi {

namespace {

struct Atoms {
  xcb_atom_t state, desktop, stacking, moveResize, restack;
};

Atoms atoms(xcb_connection_t* c) {
  const std::vector<xcb_atom_t> found =
      X11::atoms(c, {"_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_CLIENT_LIST_STACKING",
                     "_NET_MOVERESIZE_WINDOW", "_NET_RESTACK_WINDOW"});
  return {found[0], found[1], found[2], found[3], found[4]};
}

// Waits for the X server to report an event of one of `types` about each expected window.
// Qt reads every event of its connection; this looks at them on the way.
class ServerReports : public QAbstractNativeEventFilter {
 public:
  explicit ServerReports(std::set<std::uint8_t> types) : types_(std::move(types)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~ServerReports() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  ServerReports(const ServerReports&) = delete;
  ServerReports& operator=(const ServerReports&) = delete;

  void expect(xcb_window_t window) { pending_.insert(window); }

  // Done when every expected window was reported, or after `bound`.
  QCoro::Task<> wait(std::chrono::milliseconds bound) {
    if (!pending_.empty()) co_await Async::sleep(bound, reported_.get_token());
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & ~0x80;
    if (types_.contains(kind) && pending_.erase(window(event, kind)) && pending_.empty())
      reported_.request_stop();
    return false;
  }

 private:
  static xcb_window_t window(const xcb_generic_event_t* event, std::uint8_t kind) {
    switch (kind) {
      case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
      case XCB_UNMAP_NOTIFY:
        return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
      case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
      default:
        return XCB_NONE;
    }
  }

  std::set<std::uint8_t> types_;
  std::set<xcb_window_t> pending_;
  std::stop_source reported_;
};

// A request to the window manager about `window`, as a pager makes it for the user: the
// arrangement put back is the user's.
void askManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type,
                std::array<std::uint32_t, 3> data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(c, 0, X11::defaultScreen(c)->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

constexpr std::uint32_t fromPager = 2;

// Where the window's contents begin on the root; none when it is gone.
std::optional<QPoint> origin(xcb_connection_t* c, xcb_window_t window) {
  const X11::Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window, X11::defaultScreen(c)->root, 0, 0), nullptr));
  if (!reply) return std::nullopt;
  return QPoint(reply->dst_x, reply->dst_y);
}

std::vector<std::uint32_t> values32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  const X11::Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, X11::askValues32(c, window, property), nullptr));
  return X11::values32(reply.get());
}

}  // namespace

QCoro::Task<OwnWindows> OwnWindows::hide(std::vector<ShareableWindow> windows) {
  OwnWindows hidden;
  xcb_connection_t* c = X11::applicationConnection();
  if (!c) co_return hidden;
  std::map<std::uint32_t, QWindow*> ours;
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->handle() && window->isVisible()) ours.emplace(std::uint32_t(window->winId()), window);
  std::erase_if(windows, [&](const ShareableWindow& w) { return !ours.contains(w.windowID); });
  if (windows.empty()) co_return hidden;

  const Atoms a = atoms(c);
  const xcb_window_t root = X11::defaultScreen(c)->root;
  hidden.stacking_ = values32(c, root, a.stacking);
  hidden.active_ = ActiveWindow::current();
  for (const ShareableWindow& w : windows)
    hidden.windows_.push_back({ours[w.windowID], w.windowID, origin(c, w.windowID).value_or(QPoint()),
                               values32(c, w.windowID, a.state), values32(c, w.windowID, a.desktop)});

  ServerReports gone({XCB_UNMAP_NOTIFY, XCB_DESTROY_NOTIFY});
  for (const ShareableWindow& w : windows) {
    // Qt hears of its own windows already; a manager's frame has to be listened to.
    if (w.topLevel != w.windowID) {
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      // The frame may go before the server gets here: its error is not ours to report.
      xcb_discard_reply(
          c, xcb_change_window_attributes_checked(c, w.topLevel, XCB_CW_EVENT_MASK, &mask).sequence);
    }
    gone.expect(w.topLevel);
    xcb_unmap_window(c, w.windowID);
  }
  xcb_flush(c);
  co_await gone.wait(serverWait);
  co_return hidden;
}

QCoro::Task<> OwnWindows::show() {
  // What the owner hid or destroyed meanwhile stays as the owner left it; Qt may also have
  // made a new X window for one that was hidden and shown again.
  const auto gone = [](const Window& w) {
    return !w.window || !w.window->isVisible() || !w.window->handle() ||
           std::uint32_t(w.window->winId()) != w.id;
  };
  std::erase_if(windows_, gone);
  xcb_connection_t* c = X11::applicationConnection();
  if (!c || windows_.empty()) co_return;

  const Atoms a = atoms(c);
  ServerReports mapped({XCB_MAP_NOTIFY});
  for (const Window& w : windows_) {
    // A window manager drops these when it lets go of a window, and reads them when it
    // takes the window again, as at its first showing.
    if (!w.states.empty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, a.state, XCB_ATOM_ATOM, 32, w.states.size(),
                          w.states.data());
    if (!w.desktop.empty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.id, a.desktop, XCB_ATOM_CARDINAL, 32, w.desktop.size(),
                          w.desktop.data());
    mapped.expect(w.id);
    xcb_map_window(c, w.id);
  }
  xcb_flush(c);
  co_await mapped.wait(serverWait);
  std::erase_if(windows_, gone);

  // A window manager places a window it takes as new where it likes.
  for (const Window& w : windows_)
    if (const auto now = origin(c, w.id); now && *now != w.origin)
      askManager(c, w.id, a.moveResize,
                 {XCB_GRAVITY_STATIC | 1 << 8 | 1 << 9 | fromPager << 12, std::uint32_t(w.origin.x()),
                  std::uint32_t(w.origin.y())});

  // It also stacks such a window on top and may give it the focus, and it gave the focus
  // elsewhere when ours went. Without a manager only an active window of ours lost it.
  const auto hiddenHere = [&](std::uint32_t id) {
    return std::any_of(windows_.begin(), windows_.end(), [id](const Window& w) { return w.id == id; });
  };
  const bool managed = std::any_of(stacking_.begin(), stacking_.end(), hiddenHere);
  if (active_ && (managed || hiddenHere(*active_))) ActiveWindow::activate(*active_);
  if (managed) {
    // Every window from the lowest one hidden or activated up goes back, bottom to top,
    // above the one that was below it: where a manager only raises, that gives the order too.
    const std::vector<std::uint32_t> now = values32(c, X11::defaultScreen(c)->root, a.stacking);
    std::vector<std::uint32_t> order;
    std::copy_if(stacking_.begin(), stacking_.end(), std::back_inserter(order),
                 [&](std::uint32_t id) { return std::find(now.begin(), now.end(), id) != now.end(); });
    const auto lowest = std::find_if(order.begin(), order.end(),
                                     [&](std::uint32_t id) { return hiddenHere(id) || id == active_; });
    for (auto it = lowest; it != order.end(); ++it) {
      const std::uint32_t below = it == order.begin() ? std::uint32_t(XCB_NONE) : *std::prev(it);
      askManager(c, *it, a.restack, {fromPager, below, XCB_STACK_MODE_ABOVE});
    }
  }
  xcb_flush(c);
}

}  // namespace tovi
