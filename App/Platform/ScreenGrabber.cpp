/*
 * Takes stills of a part of a display, or of one window, through the shared X11Grabber. Both
 * display and filter captures only build a rule for what to leave out and hand it to grab(), which
 * clips the area, lists the windows if no listing was given, hides the ones over the area, waits
 * for the repainting, grabs, and shows them again. A window capture hides nothing: it redirects
 * the window off the screen and reads it there. Failures come back as a CaptureError in the
 * Result.
 */
#include "Platform/ScreenGrabber.h"

#include "Platform/OwnWindows.h"
#include "Platform/RepaintWatch.h"
#include "Platform/ScreenMap.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QCoreApplication>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// Half rounds away from zero and the floor is 1, so 151.5 gives 152, and 0.3 gives 1 rather than a
// side without pixels.
int roundedSide(double value) { return std::max(1, int(std::lround(value))); }

// The process decides first. The identifier then also matches another running process of this
// application, but only when this one has an identifier at all.
bool ownedBy(const ShareableApplication& app, const ScreenGrabber::Identity& self) {
  return app.processID == self.processID ||
         (self.bundleIdentifier && app.bundleIdentifier == *self.bundleIdentifier);
}

}  // namespace

ScreenGrabber::Identity ScreenGrabber::Identity::current() {
  Identity self{std::int32_t(::getpid()), std::nullopt};
  // An empty name stays out of the identity: stored, it would match every application whose own
  // identifier is empty.
  if (const QString name = QCoreApplication::applicationName(); !name.isEmpty()) self.bundleIdentifier = name;
  return self;
}

ScreenGrabber::ScreenGrabber(X11Grabber& x11) : x11_(x11) {}

QCoro::Task<Result<ShareableContent, CaptureError>> ScreenGrabber::content() {
  xcb_connection_t* c = X11::applicationConnection();
  if (!c)
    co_return CaptureError::failed(
        QCoreApplication::translate("ScreenGrabber", "Screen capture needs an X11 session."));
  // A connection that broke later is still a non-null pointer, and xcb never recovers one from an
  // error, so this needs its own check.
  if (xcb_connection_has_error(c))
    co_return CaptureError::failed(
        QCoreApplication::translate("ScreenGrabber", "The connection to the X server is lost."));
  co_return ShareableContent::make(ScreenMap::current(), WindowList::read(c));
}

const Display* ScreenGrabber::display(std::uint32_t id, const ShareableContent& content) {
  const auto it = std::find_if(content.displays.begin(), content.displays.end(),
                               [id](const Display& d) { return d.id == id; });
  return it == content.displays.end() ? nullptr : &*it;
}

std::vector<ShareableWindow> ScreenGrabber::excludedWindows(const ShareableContent& content,
                                                            const Options& options,
                                                            const std::set<std::uint32_t>& keeping,
                                                            const Identity& self) {
  std::vector<ShareableWindow> excluded;
  for (const ShareableWindow& w : content.windows) {
    // This must come before the rules below: they dereference the owning application, and a kept
    // window stays even if it is ours.
    if (keeping.contains(w.windowID) || !w.owningApplication) continue;
    const bool leftOut = ownedBy(*w.owningApplication, self) ||
                         (options.hideDesktopIcons && w.windowLayer == WindowList::Level::desktop) ||
                         (options.hideNotifications && w.type == WindowList::Type::notification);
    if (leftOut) excluded.push_back(w);
  }
  return excluded;
}

QSize ScreenGrabber::pixelSize(Size points, double scale) {
  return {roundedSide(points.width * scale), roundedSide(points.height * scale)};
}

// Origin and size are rounded apart, so the size does not depend on where the rectangle lies. On a
// display at points (1000, 0), pixels (1500, 0) and scale 1.5, the rectangle (10, 10, 101, 51)
// moves to points (1010, 10), maps to pixels (1515, 15) and gets the size 152 by 77.
Rect ScreenGrabber::pixelRect(const Display& display, const Rect& rect) {
  const Rect points = rect.standardized().offsetBy(display.frame.minX(), display.frame.minY());
  const Point origin = ScreenMap::toPixels(display, points.origin);
  const QSize size = pixelSize(points.size, display.scale);
  return {double(std::lround(origin.x)), double(std::lround(origin.y)), double(size.width()),
          double(size.height())};
}

QCoro::Task<Result<QImage, CaptureError>> ScreenGrabber::capture(Display display, std::optional<Rect> rect,
                                                                 Options options, const ShareableContent* listed) {
  const Rect points = rect.value_or(Rect(0, 0, display.frame.width(), display.frame.height()));
  // The options are copied into the rule, and the empty set means that no window is kept.
  const auto leftOut = [options](const ShareableContent& content) {
    return excludedWindows(content, options, {});
  };
  co_return co_await grab(std::move(display), points, leftOut, options.showsCursor, listed);
}

QCoro::Task<Result<QImage, CaptureError>> ScreenGrabber::grab(Display display, Rect points, LeftOut leftOut,
                                                              bool showsCursor, const ShareableContent* listed) {
  // Clipping happens in pixels after rounding, so an area that hangs over the display's edge gives
  // a smaller image, and one wholly outside gives an error.
  const Rect pixels = pixelRect(display, points).intersected(display.pixelFrame);
  if (pixels.isEmpty())
    co_return CaptureError::failed(
        QCoreApplication::translate("ScreenGrabber", "The area is outside the screen."));
  // Holds a listing made here for as long as the coroutine runs, since `listed` then points into
  // it. A caller's listing is last read before anything below suspends.
  std::optional<ShareableContent> listedNow;
  if (!listed) {
    Result<ShareableContent, CaptureError> content = co_await this->content();
    if (!content) co_return content.error();
    listed = &listedNow.emplace(std::move(content.value()));
  }
  std::vector<ShareableWindow> over;
  for (const ShareableWindow& w : leftOut(*listed))
    if (w.topLevelPixelFrame.intersects(pixels)) over.push_back(w);

  // What the hidden windows uncover of the grabbed part has to be drawn again first, by the
  // programs whose windows lie there. Nothing of ours over it: nothing to wait for.
  std::vector<Rect> uncovered;
  // Taken now because `over` is moved away by hide(). Each part is clipped to the grabbed pixels,
  // so repainting elsewhere is not waited for.
  for (const ShareableWindow& w : over) uncovered.push_back(w.topLevelPixelFrame.intersected(pixels));
  std::optional<RepaintWatch> repaints;
  // The watch has to begin before the windows go: requests to redraw sent while they vanish would
  // otherwise be missed and the wait would not know of them.
  if (!over.empty()) repaints.emplace(uncovered);
  OwnWindows hidden = co_await OwnWindows::hide(std::move(over));
  // The answer is not used: when the patience of 2000 ms runs out, the grab goes ahead with
  // whatever is drawn by then.
  if (!hidden.empty()) co_await repaints->until(uncovered, RepaintWatch::patience);
  // A failed grab does not return here, because the hidden windows must be shown again first. The
  // error goes out with the last co_return.
  Result<QImage, CaptureError> image = x11_.grab(pixels);
  // Ends the watch before our windows come back, whose return is of no interest to it.
  repaints.reset();
  co_await hidden.show();
  if (image && showsCursor) {
    // The pointer is given in root pixels while the image begins at the clipped area's origin: a
    // pointer at (1600, 300) over an area at (1500, 0) is drawn at (100, 300).
    if (const auto cursor = x11_.cursor()) {
      QPainter painter(&image.value());
      painter.drawImage((cursor->position - pixels.origin).toQPointF(), cursor->image);
    }
  }
  co_return image;
}

QCoro::Task<Result<ScreenGrabber::WindowImage, CaptureError>> ScreenGrabber::capture(ShareableWindow window,
                                                                                     bool shadow) {
  const ScreenMap map = ScreenMap::current();
  const Display* display = map.displayAtPixel(window.pixelFrame.center());
  // The display under the window's centre gives the scale. With the centre off every display the
  // first one stands in, and without displays the scale is 1.
  const double scale = display ? display->scale : map.displays().empty() ? 1 : map.displays().front().scale;

  // Redirected, the window is drawn off the screen, the parts hidden on it too: its
  // programs are asked for those only then. A compositor has them drawn already.
  std::optional<RepaintWatch> repaints;
  // Set up before redirect() for the same reason as in grab(): the programs are asked to draw as
  // soon as the redirection takes effect.
  if (!x11_.compositorRunning()) repaints.emplace(window.topLevel, window.topLevelPixelFrame);
  Result<X11Grabber::Redirection, CaptureError> redirection = x11_.redirect(window.topLevel);
  if (!redirection) co_return redirection.error();
  const std::vector<Rect> drawn{window.topLevelPixelFrame};
  if (repaints) co_await repaints->until(drawn, RepaintWatch::patience);
  Result<QImage, CaptureError> image = x11_.grabWindow(window.topLevel);
  if (!image) co_return image.error();
  if (!shadow && window.pixelFrame != window.topLevelPixelFrame) {
    // The image begins at the top-level's corner, so the crop is moved into its coordinates: a
    // frame at (126, 123) in a top-level at (100, 100) is cut from (26, 23). If the crop yields
    // nothing, the image stays whole, margins included.
    const Rect inner =
        window.pixelFrame.offsetBy(-window.topLevelPixelFrame.minX(), -window.topLevelPixelFrame.minY());
    if (const auto cropped = ImageOps::crop(image.value(), inner)) image = *cropped;
  }
  co_return WindowImage{image.value(), scale};
}

// Goes by the process ID alone, unlike the display rules, so another process with the same
// identifier stays in. A single notification window excludes its application with all of that
// application's windows. No excepting windows are set; a caller adds them.
ContentFilter ScreenGrabber::filterExcludingOwnApp(const Display& display, const ShareableContent& content,
                                                   bool hideNotifications, const Identity& self) {
  const auto notifies = [&](const ShareableApplication& app) {
    return std::any_of(content.windows.begin(), content.windows.end(), [&](const ShareableWindow& w) {
      return w.type == WindowList::Type::notification && w.owningApplication == app;
    });
  };
  ContentFilter filter{display, {}, {}};
  for (const ShareableApplication& app : content.applications)
    if (app.processID == self.processID || (hideNotifications && notifies(app)))
      filter.excludedApplications.push_back(app);
  return filter;
}

std::vector<ShareableWindow> ScreenGrabber::excludedWindows(const ContentFilter& filter,
                                                            const ShareableContent& content) {
  const auto& apps = filter.excludedApplications;
  const auto& excepting = filter.exceptingWindows;
  std::vector<ShareableWindow> excluded;
  for (const ShareableWindow& w : content.windows) {
    const bool appLeftOut =
        w.owningApplication && std::find(apps.begin(), apps.end(), *w.owningApplication) != apps.end();
    // Compared by ID only, so a window that has moved or changed size since the filter was made is
    // still let in.
    const bool letIn = std::any_of(excepting.begin(), excepting.end(),
                                   [&](const ShareableWindow& e) { return e.windowID == w.windowID; });
    if (appLeftOut && !letIn) excluded.push_back(w);
  }
  return excluded;
}

// Passes no listing, so the filter's applications are matched against the windows on the screen
// now, not those of when it was made. The pointer is never drawn.
QCoro::Task<Result<QImage, CaptureError>> ScreenGrabber::capture(ContentFilter filter, Rect rect) {
  const auto leftOut = [filter](const ShareableContent& content) { return excludedWindows(filter, content); };
  co_return co_await grab(filter.display, rect, leftOut, false);
}

}  // namespace tovi
