#include "Platform/RepaintWatch.h"

#include "Platform/Async.h"
#include "Platform/X11.h"

#include <QCoreApplication>

#include <xcb/damage.h>

namespace tovi {

namespace {

// The extension's first event, once its version is agreed for this connection; 0 without it.
std::uint8_t damageEvents(xcb_connection_t* c) {
  static xcb_connection_t* agreed = nullptr;
  static std::uint8_t first = 0;
  if (c != agreed) {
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

}  // namespace

RepaintWatch::RepaintWatch() : connection_(X11::applicationConnection()) {
  if (!connection_ || xcb_connection_has_error(connection_)) return;
  notifyEvent_ = damageEvents(connection_);
  if (!notifyEvent_) return;
  damage_ = xcb_generate_id(connection_);
  xcb_damage_create(connection_, damage_, X11::defaultScreen(connection_)->root,
                    XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  xcb_flush(connection_);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

RepaintWatch::~RepaintWatch() {
  if (!damage_) return;
  QCoreApplication::instance()->removeNativeEventFilter(this);
  xcb_damage_destroy(connection_, damage_);
  xcb_flush(connection_);
}

QCoro::Task<bool> RepaintWatch::until(const std::vector<Rect>& areas, std::chrono::milliseconds bound) {
  for (const Rect& area : areas) awaited_ += area.toQRectF().toAlignedRect();
  awaited_ -= drawn_;
  if (awaited_.isEmpty()) co_return true;
  co_await Async::sleep(bound, covered_.get_token());
  co_return awaited_.isEmpty();
}

bool RepaintWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != notifyEvent_ + XCB_DAMAGE_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
  if (notify->damage != damage_) return false;
  const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
  drawn_ += area;
  if (!awaited_.isEmpty()) {
    awaited_ -= area;
    if (awaited_.isEmpty()) covered_.request_stop();
  }
  return true;
}

}  // namespace tovi
