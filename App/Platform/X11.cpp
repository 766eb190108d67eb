/*
 * Holds what the grabber and the hot keys share when they talk to an X server through xcb: finding
 * or opening a connection, looking up atoms, reading properties and wording errors. Replies are
 * held in a Reply, which frees them on every way out. The one state kept between calls is the atom
 * cache in atoms(), guarded by its mutex and filled just for the application's connection;
 * compositorRunning() goes through it.
 */
#include "Platform/X11.h"

#include <QGuiApplication>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tovi::X11 {

xcb_connection_t* applicationConnection() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* defaultScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

OwnConnection connect(const char* display) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(display, &screen);
  if (xcb_connection_has_error(c)) {
    // xcb_connect returns an object even when it fails, and that too has to be released.
    xcb_disconnect(c);
    return {};
  }
  xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
  // For display ":0.1" `screen` is 1, so one step leads to the second root.
  for (int i = 0; i < screen && roots.rem; ++i) xcb_screen_next(&roots);
  return {c, roots.data->root};
}

std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<const char*> names) {
  // An atom stays the same while the server runs, and the application's connection lasts
  // as long as the program: its atoms are asked for once, which spares a capture a round
  // trip to the server for each set of names it looks up. Other connections ask each time.
  static std::mutex mutex;
  static xcb_connection_t* knownFor = nullptr;
  static std::map<std::string, xcb_atom_t, std::less<>> known;
  const bool remembered = c && c == applicationConnection();
  // A slot stays XCB_ATOM_NONE when its request gets no reply; a name new to the server is
  // created, as only_if_exists is 0.
  std::vector<xcb_atom_t> result(names.size(), XCB_ATOM_NONE);
  // The index goes with each cookie because cached names are skipped: with the second of three
  // known, slots 0 and 2 are asked for.
  std::vector<std::pair<std::size_t, xcb_intern_atom_cookie_t>> asked;
  {
    const std::lock_guard lock(mutex);
    if (remembered && knownFor != c) {
      known.clear();
      knownFor = c;
    }
    std::size_t i = 0;
    for (const char* name : names) {
      const auto found = known.find(std::string_view(name));
      if (remembered && found != known.end())
        result[i] = found->second;
      else
        asked.emplace_back(i, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name));
      ++i;
    }
  }
  for (const auto& [i, cookie] : asked) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    if (!reply) continue;
    result[i] = reply->atom;
    if (!remembered) continue;
    const std::lock_guard lock(mutex);
    // The mutex was free during the wait, so the cache may by now belong to another connection.
    if (knownFor == c) known.emplace(std::data(names)[i], reply->atom);
  }
  return result;
}

std::vector<std::uint32_t> values32(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  // The length is in bytes: 12 bytes make 3 items.
  return {data, data + xcb_get_property_value_length(reply) / 4};
}

xcb_get_property_cookie_t askValues32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  // The limit counts 4-byte units, and a longer property is cut there.
  return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
}

bool compositorRunning(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return false;
  const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      c, xcb_get_selection_owner(c, atoms(c, {"_NET_WM_CM_S0"}).front()), nullptr));
  return owner && owner->owner != XCB_NONE;
}

QString errorName(const xcb_generic_error_t* error) {
  static constexpr std::array<const char*, 18> names{
      "Success",   "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
  if (!error) return QStringLiteral("the X server did not answer");
  // Codes 0 to 17 index the table, so 8 gives "BadMatch"; higher ones, such as those of
  // extensions, are shown as numbers.
  if (error->error_code < names.size()) return QString::fromLatin1(names[error->error_code]);
  return QStringLiteral("X error %1").arg(error->error_code);
}

}  // namespace tovi::X11
