#pragma once

#include "ToviKit/Model/Rect.h"

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Windows of another X client, made with plain xcb on a connection of the test's own. The
// server fills each with its colour or picture itself, so its pixels are exact the moment
// it shows.
namespace tovi::test {

class RawClient {
 public:
  // Connects to `display` (null: $DISPLAY).
  explicit RawClient(const char* display = nullptr);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  xcb_connection_t* connection() const { return c_; }
  xcb_window_t root() const;

  // A mapped top-level window of colour `rgb` (0xRRGGBB); with a WM_CLASS class unless
  // `className` is null; override-redirect on request (placed exactly, never managed).
  xcb_window_t show(const Rect& frame, std::uint32_t rgb, const char* className,
                    bool overrideRedirect = false);
  // A mapped top-level window of the frame's size that shows `picture` from its top-left
  // corner, as another program's content would look.
  xcb_window_t showPicture(const Rect& frame, const QImage& picture, const char* className);
  void destroy(xcb_window_t window);
  // The pixels of the screen in `area` (root pixels), as the server shows them.
  QImage grab(const QRect& area) const;
  // The frames of the viewable windows of the process `pid` that lie directly on the root
  // window (its own override-redirect windows: overlays and panels), bottom to top.
  std::vector<Rect> windowsOf(qint64 pid) const;
  // The frames, in root pixels, of the windows of the process `pid` that the window manager
  // manages.
  std::vector<QRect> managedWindowsOf(qint64 pid) const;
  // Whether a viewable window of the process `pid` covers the whole screen: the
  // application's selection overlay.
  bool showsFullScreenWindowOf(qint64 pid) const;
  // Whether the topmost viewable window is such a window of the process `pid`.
  bool topsTheScreen(qint64 pid) const;
  // Types the key of `keysym` with `modifiers` held (through XTest) until the process
  // `pid` shows such a window, for as long as its hot keys may still be registering just
  // after launch, and waits for it to lie above every other window. False when none shows.
  bool openOverlay(qint64 pid, std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers) const;
  // A 32-bit list property of the window, as `c` sees it.
  static std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, const char* name);

 private:
  // A viewable top-level window: its frame and the process that owns it (0 when unknown).
  struct Viewable {
    Rect frame;
    qint64 pid = 0;
  };
  // The viewable top-level windows, bottom to top.
  std::vector<Viewable> viewableWindows() const;
  bool fillsTheScreen(const Rect& frame) const;

  xcb_window_t map(const Rect& frame, std::uint32_t valueMask, const std::uint32_t* values,
                   const char* className);

  xcb_connection_t* c_;
};

}  // namespace tovi::test
