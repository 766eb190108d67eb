#include "Platform/X11Grabber.h"

#include "Platform/X11.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QCoreApplication>

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ScreenGrabber", text); }

CaptureError refused(const xcb_generic_error_t* error) {
  return CaptureError::failed(tr("The X server refused the screen capture (%1).").arg(X11::errorName(error)));
}

// 32 bits a pixel, least significant byte first, rows without padding: the layout our
// images are wrapped around. Every common X server uses it for depths 24 and 32.
bool hasImageLayout(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if ((it.data->depth == 24 || it.data->depth == 32) && it.data->bits_per_pixel != 32) return false;
  return true;
}

std::optional<QImage::Format> formatOfDepth(std::uint8_t depth) {
  if (depth == 24) return QImage::Format_RGB32;
  if (depth == 32) return QImage::Format_ARGB32_Premultiplied;  // the Render convention
  return std::nullopt;
}

// X leaves the fourth byte of a depth-24 pixel undefined (B, G, R, then 0 on the servers
// seen), while Qt's RGB32 promises 0xFF there: painting such an image onto a surface with
// alpha copies the byte as it is, and the pixels turn transparent. It is made 0xFF on the
// way from `from` to `to` (which may be the same).
void copyOpaque(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels, QImage::Format format) {
  if (format != QImage::Format_RGB32) {
    if (from != to) std::memcpy(to, from, pixels * 4);
    return;
  }
  const auto* in = reinterpret_cast<const std::uint32_t*>(from);
  auto* out = reinterpret_cast<std::uint32_t*>(to);
  for (std::size_t i = 0; i < pixels; ++i) out[i] = in[i] | 0xFF000000u;
}

}  // namespace

// The shared-memory segment the server writes grabs into, two strips at a time. It is kept
// for the next grab until the grabber goes: the server page-faults its way through a new
// segment, which takes several times as long as writing into one it has used.
struct X11Grabber::SharedMemory {
  struct Segment {
    int id = -1;
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    xcb_shm_seg_t seg = 0;
  };

  explicit SharedMemory(xcb_connection_t* c) : connection(c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    available = extension && extension->present;
  }

  // A segment of at least `size` bytes, attached on both sides; none when none can be made.
  std::optional<Segment> take(std::size_t size) {
    {
      const std::lock_guard lock(mutex);
      if (spare && spare->size >= size) return std::exchange(spare, std::nullopt);
      if (spare) release(*std::exchange(spare, std::nullopt));
    }
    return create(size);
  }

  void giveBack(const Segment& segment) {
    const std::lock_guard lock(mutex);
    if (open && !spare) {
      spare = segment;
      return;
    }
    release(segment);
  }

  // A segment of at least `size` bytes for in-place grabs, kept until close().
  std::optional<Segment> inPlace(std::size_t size) {
    const std::lock_guard lock(mutex);
    if (inPlaceSegment && inPlaceSegment->size >= size) return inPlaceSegment;
    if (inPlaceSegment) release(*std::exchange(inPlaceSegment, std::nullopt));
    inPlaceSegment = create(size);
    return inPlaceSegment;
  }

  // The grabber goes, and with it the connection.
  void close() {
    const std::lock_guard lock(mutex);
    if (inPlaceSegment) release(*std::exchange(inPlaceSegment, std::nullopt));
    if (spare) release(*std::exchange(spare, std::nullopt));
    open = false;
  }

  xcb_connection_t* connection;
  bool available = false;

 private:
  std::optional<Segment> create(std::size_t size) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return std::nullopt;
    void* data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return std::nullopt;
    }
    // The pages made in one call, not one fault each; kernels without it fault as before.
    madvise(data, size, MADV_POPULATE_WRITE);
    const xcb_shm_seg_t seg = xcb_generate_id(connection);
    const X11::Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, seg, std::uint32_t(id), 0)));
    shmctl(id, IPC_RMID, nullptr);  // freed once both sides have let go
    if (error) {
      shmdt(data);
      available = false;  // e.g. a server on another host
      return std::nullopt;
    }
    return Segment{id, static_cast<std::uint8_t*>(data), size, seg};
  }

  // Under the mutex.
  void release(const Segment& segment) {
    if (open) {
      xcb_shm_detach(connection, segment.seg);
      xcb_flush(connection);
    }
    shmdt(segment.data);
  }

  std::mutex mutex;
  bool open = true;
  std::optional<Segment> spare;
  std::optional<Segment> inPlaceSegment;
};

X11Grabber::X11Grabber(xcb_connection_t* connection) : connection_(connection) {
  if (connection_ && !xcb_connection_has_error(connection_))
    shm_ = std::make_unique<SharedMemory>(connection_);
}

X11Grabber::~X11Grabber() { disconnect(); }

X11Grabber& X11Grabber::application() {
  static X11Grabber grabber(X11::applicationConnection());
  // Post routines run while the application object goes, before Qt disconnects.
  [[maybe_unused]] static const bool watched = [] {
    qAddPostRoutine([] { grabber.disconnect(); });
    return true;
  }();
  return grabber;
}

void X11Grabber::disconnect() {
  if (shm_) shm_->close();
  pictures_.releaseSpare();
  connection_ = nullptr;
}

Rect X11Grabber::rootFrame() const {
  if (!connection_) return Rect::null();
  const xcb_screen_t* screen = X11::defaultScreen(connection_);
  return {0, 0, double(screen->width_in_pixels), double(screen->height_in_pixels)};
}

std::optional<CaptureError> X11Grabber::checkConnection() const {
  if (!connection_) return CaptureError::failed(tr("Screen capture needs an X11 session."));
  if (xcb_connection_has_error(connection_))
    return CaptureError::failed(tr("The connection to the X server is lost."));
  if (!hasImageLayout(connection_))
    return CaptureError::failed(tr("The screen's pixel format is not supported."));
  return std::nullopt;
}

Result<QImage, CaptureError> X11Grabber::grab(const Rect& pixels, Method method) {
  if (auto error = checkConnection()) return *error;
  const Rect onRoot = pixels.standardized().intersected(rootFrame());
  if (onRoot.isEmpty()) return CaptureError::failed(tr("The area is outside the screen."));
  return grabDrawable(X11::defaultScreen(connection_)->root, onRoot, method);
}

Result<QImage, CaptureError> X11Grabber::grabDrawable(std::uint32_t drawable, const Rect& pixels,
                                                      Method method) {
  const bool shared = method == Method::sharedMemory || (method == Method::automatic && shm_->available);
  Result<QImage, CaptureError> result =
      shared ? grabThroughSharedMemory(drawable, pixels) : grabThroughGetImage(drawable, pixels);
  if (result) result->setColorSpace(ImageOps::sRGB());
  return result;
}

Result<QImage, CaptureError> X11Grabber::grabThroughSharedMemory(std::uint32_t drawable, const Rect& pixels) {
  const int width = int(pixels.width());
  const int height = int(pixels.height());
  const std::size_t rowBytes = std::size_t(width) * 4;
  const int stripRows = int(std::clamp<std::size_t>(stripBytes / rowBytes, 1, std::size_t(height)));
  const int strips = (height + stripRows - 1) / stripRows;
  const std::size_t halfBytes = rowBytes * std::size_t(stripRows);
  const std::optional<SharedMemory::Segment> segment = shm_->take(strips > 1 ? 2 * halfBytes : halfBytes);
  if (!segment) {
    if (shm_->available)
      return CaptureError::failed(tr("There is not enough memory for the screen capture."));
    return grabThroughGetImage(drawable, pixels);
  }
  // Strip by strip through the two halves of the segment: the server writes the next strip
  // into one half while the last is copied out of the other.
  const auto request = [&](int strip) {
    const int top = strip * stripRows;
    return xcb_shm_get_image(connection_, drawable, std::int16_t(pixels.minX()),
                             std::int16_t(pixels.minY() + top), std::uint16_t(width),
                             std::uint16_t(std::min(stripRows, height - top)), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                             segment->seg, std::uint32_t(std::size_t(strip % 2) * halfBytes));
  };
  std::optional<xcb_shm_get_image_cookie_t> next = request(0);
  QImage image;
  std::optional<CaptureError> failure;
  for (int strip = 0; strip < strips; ++strip) {
    const xcb_shm_get_image_cookie_t cookie = *std::exchange(next, std::nullopt);
    if (strip + 1 < strips) next = request(strip + 1);
    xcb_generic_error_t* error = nullptr;
    const X11::Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection_, cookie, &error));
    const X11::Reply<xcb_generic_error_t> errorHolder(error);
    const std::optional<QImage::Format> format = reply ? formatOfDepth(reply->depth) : std::nullopt;
    if (!format) {
      failure =
          reply ? CaptureError::failed(tr("The screen's pixel format is not supported.")) : refused(error);
      break;
    }
    // The pixels leave the segment at once: a capture's picture may be kept for long (by a
    // thumbnail), and the next grab is to find the segment free.
    if (image.isNull()) {
      image = pictures_.picture(width, height, *format);
      if (image.isNull()) {
        failure = CaptureError::failed(tr("There is not enough memory for the screen capture."));
        break;
      }
    }
    const int top = strip * stripRows;
    copyOpaque(segment->data + std::size_t(strip % 2) * halfBytes, image.scanLine(top),
               std::size_t(width) * std::size_t(std::min(stripRows, height - top)), *format);
  }
  // A strip asked for after a failure is written before any later request is served, so the
  // segment may serve the next grab at once.
  if (next) xcb_discard_reply(connection_, next->sequence);
  shm_->giveBack(*segment);
  if (failure) return *failure;
  return image;
}

Result<QImage, CaptureError> X11Grabber::grabThroughGetImage(std::uint32_t drawable, const Rect& pixels) {
  const int width = int(pixels.width());
  const int height = int(pixels.height());
  xcb_generic_error_t* error = nullptr;
  X11::Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(pixels.minX()),
                    std::int16_t(pixels.minY()), std::uint16_t(width), std::uint16_t(height), ~0u),
      &error));
  const X11::Reply<xcb_generic_error_t> errorHolder(error);
  if (!reply) return refused(error);
  const std::optional<QImage::Format> format = formatOfDepth(reply->depth);
  if (!format || xcb_get_image_data_length(reply.get()) != width * height * 4)
    return CaptureError::failed(tr("The screen's pixel format is not supported."));
  uchar* data = xcb_get_image_data(reply.get());
  copyOpaque(data, data, std::size_t(width) * std::size_t(height), *format);
  return QImage(
      data, width, height, width * 4, *format, [](void* r) { std::free(r); }, reply.release());
}

std::optional<X11Grabber::Cursor> X11Grabber::cursor() const {
  if (checkConnection()) return std::nullopt;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_xfixes_id);
  if (!extension || !extension->present) return std::nullopt;
  // Both asked at once, one round trip: the server answers in order, the version first.
  const xcb_xfixes_query_version_cookie_t versionAsked = xcb_xfixes_query_version(connection_, 4, 0);
  const xcb_xfixes_get_cursor_image_cookie_t imageAsked = xcb_xfixes_get_cursor_image(connection_);
  const X11::Reply<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(connection_, versionAsked, nullptr));
  const X11::Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
      xcb_xfixes_get_cursor_image_reply(connection_, imageAsked, nullptr));
  if (!version || !reply || reply->width == 0 || reply->height == 0) return std::nullopt;
  // Premultiplied ARGB, one 32-bit value a pixel in the machine's order.
  const QImage image(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(reply.get())),
                     reply->width, reply->height, reply->width * 4, QImage::Format_ARGB32_Premultiplied);
  return Cursor{image.copy(), Point{double(reply->x - reply->xhot), double(reply->y - reply->yhot)}};
}

bool X11Grabber::compositorRunning() const { return X11::compositorRunning(connection_); }

X11Grabber::Redirection::Redirection(Redirection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), window_(other.window_) {}

X11Grabber::Redirection::~Redirection() {
  if (!connection_ || xcb_connection_has_error(connection_)) return;
  // The window may be gone by now; then there is nothing to undo.
  xcb_discard_reply(connection_, xcb_composite_unredirect_window_checked(connection_, window_,
                                                                         XCB_COMPOSITE_REDIRECT_AUTOMATIC)
                                     .sequence);
  xcb_flush(connection_);
}

Result<X11Grabber::Redirection, CaptureError> X11Grabber::redirect(std::uint32_t topLevel) {
  if (auto error = checkConnection()) return *error;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_composite_id);
  if (!extension || !extension->present)
    return CaptureError::failed(
        tr("The X server cannot capture single windows (it lacks the Composite extension)."));
  // The extension wants to know the version a client speaks before anything else.
  const X11::Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
      connection_, xcb_composite_query_version(connection_, 0, 4), nullptr));
  const X11::Reply<xcb_generic_error_t> error(xcb_request_check(
      connection_,
      xcb_composite_redirect_window_checked(connection_, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
  if (!version || error) return refused(error.get());
  return Redirection(connection_, topLevel);
}

Result<QImage, CaptureError> X11Grabber::grabWindow(std::uint32_t topLevel) {
  return grabWindowPixmap(topLevel, [this](std::uint32_t pixmap, const Rect& pixels) {
    return grabDrawable(pixmap, pixels, Method::automatic);
  });
}

Result<QImage, CaptureError> X11Grabber::grabWindowInPlace(std::uint32_t topLevel) {
  return grabWindowPixmap(topLevel, [this](std::uint32_t pixmap, const Rect& pixels) {
    return grabDrawableInPlace(pixmap, pixels);
  });
}

template <typename Grab>
Result<QImage, CaptureError> X11Grabber::grabWindowPixmap(std::uint32_t topLevel, Grab grab) {
  if (auto error = checkConnection()) return *error;
  const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
  const X11::Reply<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_composite_name_window_pixmap_checked(connection_, topLevel, pixmap)));
  if (error) return refused(error.get());
  xcb_generic_error_t* geometryError = nullptr;
  const X11::Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, pixmap), &geometryError));
  const X11::Reply<xcb_generic_error_t> geometryErrorHolder(geometryError);
  Result<QImage, CaptureError> result =
      geometry ? grab(pixmap, Rect(0, 0, geometry->width, geometry->height)) : refused(geometryError);
  xcb_free_pixmap(connection_, pixmap);
  xcb_flush(connection_);
  return result;
}

Result<QImage, CaptureError> X11Grabber::grabInPlace(const Rect& pixels) {
  if (auto error = checkConnection()) return *error;
  const Rect onRoot = pixels.standardized().intersected(rootFrame());
  if (onRoot.isEmpty()) return CaptureError::failed(tr("The area is outside the screen."));
  return grabDrawableInPlace(X11::defaultScreen(connection_)->root, onRoot);
}

Result<QImage, CaptureError> X11Grabber::grabDrawableInPlace(std::uint32_t drawable, const Rect& pixels) {
  if (!shm_->available) return grabThroughGetImage(drawable, pixels);
  const int width = int(pixels.width());
  const int height = int(pixels.height());
  const std::optional<SharedMemory::Segment> segment =
      shm_->inPlace(std::size_t(width) * 4 * std::size_t(height));
  if (!segment) {
    if (shm_->available)
      return CaptureError::failed(tr("There is not enough memory for the screen capture."));
    return grabThroughGetImage(drawable, pixels);
  }
  // The whole picture in one request: nothing on this side runs while the server writes.
  xcb_generic_error_t* error = nullptr;
  const X11::Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
      connection_,
      xcb_shm_get_image(connection_, drawable, std::int16_t(pixels.minX()), std::int16_t(pixels.minY()),
                        std::uint16_t(width), std::uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                        segment->seg, 0),
      &error));
  const X11::Reply<xcb_generic_error_t> errorHolder(error);
  if (!reply) return refused(error);
  const std::optional<QImage::Format> format = formatOfDepth(reply->depth);
  if (!format) return CaptureError::failed(tr("The screen's pixel format is not supported."));
  return QImage(segment->data, width, height, width * 4, *format);
}

}  // namespace tovi
