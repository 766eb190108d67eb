#pragma once

#include "Platform/CaptureError.h"
#include "Platform/PictureMemory.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tovi {

// Pixels from an X server: rectangles of the root window through MIT-SHM (or plain
// GetImage where shared memory is unavailable), and single windows' own contents through
// the Composite extension. Pictures leave shared memory at once for memory of their own;
// GetImage replies are wrapped without a copy. The shared memory that held a grab, and the
// memory of the last picture that went, are kept for the next grab as long as this object
// lives: new memory costs far more in page faults than the grab that fills it. Opaque
// windows come as Format_RGB32 (X leaves the fourth byte 0, and it is set to the 0xFF Qt
// expects, so that no reader and no painter takes it for alpha), windows with an alpha
// channel as premultiplied ARGB32.
// One thread at a time: the GUI thread for the application's connection; the images may
// be used and dropped on any thread.
class X11Grabber {
 public:
  enum class Method { automatic, sharedMemory, getImage };

  // Grabs from `connection` (not owned; it must outlive this object), or fails every grab
  // when it is null.
  explicit X11Grabber(xcb_connection_t* connection);
  ~X11Grabber();
  X11Grabber(const X11Grabber&) = delete;
  X11Grabber& operator=(const X11Grabber&) = delete;

  // The grabber of the application's own X connection (fails every grab off X11). It lets
  // go of the connection before the application object closes it.
  static X11Grabber& application();

  // The root window's rectangle in pixels; null without a connection.
  Rect rootFrame() const;

  // The part of `pixels` (root pixels, whole numbers) that lies on the root window.
  // `automatic` uses shared memory when the server offers it and plain GetImage otherwise.
  Result<QImage, CaptureError> grab(const Rect& pixels, Method method = Method::automatic);

  // For a stream of grabs (a recording): the picture lies in shared memory that stays
  // mapped from one such grab to the next, so a grab copies nothing on this side and
  // touches no new pages. It is valid until the next in-place grab or until the grabber
  // goes, and its fourth bytes are as X leaves them (0 for RGB32), so it serves as a
  // source of colours, not as a capture. Without shared memory it is an ordinary grab.
  Result<QImage, CaptureError> grabInPlace(const Rect& pixels);
  Result<QImage, CaptureError> grabWindowInPlace(std::uint32_t topLevel);

  // The pointer's picture and where its top-left corner is (root pixels); none when the
  // server cannot tell (no XFixes extension).
  struct Cursor {
    QImage image;
    Point position;
  };
  std::optional<Cursor> cursor() const;

  // True when a compositing manager runs: windows are then kept off-screen all the time
  // and their contents are always complete.
  bool compositorRunning() const;

  // While it lives, the top-level window's contents (covered parts too) are kept in an
  // off-screen pixmap by the server. Clients paint the parts that were covered only after
  // the redirection starts, so wait a moment before grabbing unless a compositor runs.
  class Redirection {
   public:
    Redirection(Redirection&& other) noexcept;
    Redirection& operator=(Redirection&&) = delete;
    ~Redirection();

   private:
    friend class X11Grabber;
    Redirection(xcb_connection_t* c, std::uint32_t window) : connection_(c), window_(window) {}
    xcb_connection_t* connection_;
    std::uint32_t window_;
  };
  Result<Redirection, CaptureError> redirect(std::uint32_t topLevel);
  // The whole off-screen contents of a redirected top-level window.
  Result<QImage, CaptureError> grabWindow(std::uint32_t topLevel);

 private:
  struct SharedMemory;

  // The server writes grabs through shared memory in strips of about this size, so that a
  // grab after a while faults in a few megabytes of new shared memory, not a whole screen.
  static constexpr std::size_t stripBytes = std::size_t(2) << 20;

  // Gives back what the server holds for us and fails every later grab.
  void disconnect();
  std::optional<CaptureError> checkConnection() const;
  Result<QImage, CaptureError> grabDrawable(std::uint32_t drawable, const Rect& pixels, Method method);
  Result<QImage, CaptureError> grabThroughSharedMemory(std::uint32_t drawable, const Rect& pixels);
  Result<QImage, CaptureError> grabThroughGetImage(std::uint32_t drawable, const Rect& pixels);
  Result<QImage, CaptureError> grabDrawableInPlace(std::uint32_t drawable, const Rect& pixels);
  // The off-screen contents of a redirected window, grabbed by `grab`.
  template <typename Grab>
  Result<QImage, CaptureError> grabWindowPixmap(std::uint32_t topLevel, Grab grab);

  xcb_connection_t* connection_;
  std::unique_ptr<SharedMemory> shm_;
  PictureMemory pictures_;
};

}  // namespace tovi
