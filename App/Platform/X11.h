#pragma once

#include <xcb/xcb.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

// Small shared pieces of our X11 layers: the connection, atoms, replies and properties.
namespace tovi::X11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// A reply (or error) of xcb, freed with it.
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's own connection when the application runs on X11; null on any other platform.
xcb_connection_t* applicationConnection();
// The first screen of the connection.
xcb_screen_t* defaultScreen(xcb_connection_t* c);

// A connection of its own to `display` (null: $DISPLAY), and the root window of the
// display's screen; a null connection when none can be made. The caller disconnects it.
struct OwnConnection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = XCB_NONE;
};
OwnConnection connect(const char* display);

// The atoms of `names`, in order, interned in one round trip (none for unknown names).
std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<const char*> names);

// The 32-bit items of a property reply (cardinals, windows, atoms); empty without one.
std::vector<std::uint32_t> values32(const xcb_get_property_reply_t* reply);
// Asks for a 32-bit list property of up to 4096 items.
xcb_get_property_cookie_t askValues32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);

// True when a compositing manager runs (someone owns _NET_WM_CM_S0): windows are then kept
// off-screen all the time and their contents are always complete.
bool compositorRunning(xcb_connection_t* c);

// The name of an X error code ("BadMatch"), for the failures the user may see.
QString errorName(const xcb_generic_error_t* error);

}  // namespace tovi::X11
