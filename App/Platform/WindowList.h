#pragma once

#include "Platform/ScreenMap.h"
#include "ToviKit/Model/Rect.h"

#include <QString>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace tovi {

// One on-screen window the selection overlay offers for window captures.
struct WindowInfo {
  std::uint32_t id = 0;
  // Global top-left space, points, with the window manager's decorations.
  Rect frame;
  int layer = 0;
  // 0 when the window does not tell.
  std::int32_t ownerPID = 0;
  // The application's name as the desktop shows it (DesktopEntries), from its class name
  // (WM_CLASS); empty when the window gives none.
  QString ownerName;

  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The windows on the X server's screen, front to back, as the window manager stacks them.
namespace WindowList {

// Levels of windows, low to high, from their EWMH types and states: the desktop (where a
// file manager draws its icons) lies below ordinary windows, docks and panels above them,
// and unmanaged pop-ups (menus, tooltips, our own floating panels) above everything.
namespace Level {
inline constexpr int desktop = -1;
inline constexpr int normal = 0;
inline constexpr int floating = 3;  // kept above others (_NET_WM_STATE_ABOVE)
inline constexpr int dock = 20;
inline constexpr int mainMenu = 24;
inline constexpr int notification = 25;
inline constexpr int popup = 101;
}  // namespace Level

enum class Type { normal, desktop, dock, notification };

// One viewable top-level window as the X server and the window manager describe it.
struct Entry {
  // The client window: what the window manager lists, or the window itself when unmanaged.
  std::uint32_t id = 0;
  // The root's child that holds it on the screen (the manager's frame, or the window).
  std::uint32_t topLevel = 0;
  // Root pixels: the client's rectangle grown by the manager's frame extents and shrunk
  // by the shadow margins a client-side-decorated window draws around itself.
  Rect pixelFrame;
  // Root pixels: the whole top-level window.
  Rect topLevelFrame;
  Type type = Type::normal;
  int level = Level::normal;
  // 0 when the window does not tell (_NET_WM_PID is optional).
  std::int32_t pid = 0;
  QString className;
  // 0...1 from _NET_WM_WINDOW_OPACITY; negative when the window sets none.
  double opacity = -1;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// The viewable top-level windows of the connection's first screen, front to back: the
// clients the window manager lists (_NET_CLIENT_LIST_STACKING) at the places of their
// frames, and the unmanaged windows that carry a WM_CLASS (override-redirect pop-ups, or
// every window when no window manager runs). Empty without a connection.
std::vector<Entry> read(xcb_connection_t* connection);

// The class part of one window's WM_CLASS; empty when it has none or there is no connection.
QString className(xcb_connection_t* connection, std::uint32_t window);

// The windows a user may pick for a window capture, front to back, frames in points:
// not this process's, visible (opacity above 0.05 when set), at least 40 x 24 points,
// at an ordinary level (from `normal` up to below the main menu), and not docks or panels.
// A window that names no process is kept.
std::vector<WindowInfo> onScreen(const std::vector<Entry>& entries, std::int32_t ownPID,
                                 const ScreenMap& map);

// onScreen() of the application's X connection now, for this process; empty off X11.
std::vector<WindowInfo> onScreenWindows();

}  // namespace WindowList

}  // namespace tovi
