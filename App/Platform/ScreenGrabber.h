#pragma once

#include "Platform/CaptureError.h"
#include "Platform/Display.h"
#include "Platform/ShareableContent.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace tovi {

class X11Grabber;

// A display with the applications (and the windows let in despite that) a capture of it
// leaves out; scrolling capture and recording grab through one.
struct ContentFilter {
  Display display;
  std::vector<ShareableApplication> excludedApplications;
  std::vector<ShareableWindow> exceptingWindows;

  // The display's own rectangle in points, at its top-left corner.
  Rect contentRect() const { return {0, 0, display.frame.width(), display.frame.height()}; }
  double pointPixelScale() const { return display.scale; }

  friend bool operator==(const ContentFilter&, const ContentFilter&) = default;
};

// The one place where still pictures are taken from the screen: what can be captured, which
// windows a capture leaves out, and stills of a display, a part of one or a single window at
// the display's full pixel density. GUI thread.
//
// On X11 a grab of the screen shows every window on it. Of the windows a display or filter
// capture leaves out, those of this process over the grabbed part (panels, pins, ordinary
// windows) are hidden for the moment of the grab and put back as they were after it (see
// OwnWindows); the grab waits until what they uncovered is drawn again (see RepaintWatch),
// and without such windows it does not wait at all. Windows of other programs (desktop
// icons, notifications, another process of this application) cannot be left out. Areas are
// clipped to their display; images are opaque RGB32 in sRGB (see X11Grabber). The memory a
// grab writes into stays with X11Grabber for the next one, so that a capture after a pause
// is as quick as one in a row.
class ScreenGrabber {
 public:
  struct Options {
    bool hideDesktopIcons = false;
    bool hideNotifications = false;
    // Draws the pointer into display and area stills.
    bool showsCursor = false;

    friend bool operator==(const Options&, const Options&) = default;
  };

  // This application as the exclusion rules see it.
  struct Identity {
    std::int32_t processID = 0;
    // The class our windows give in WM_CLASS (Qt's application name); none when empty.
    std::optional<QString> bundleIdentifier;

    static Identity current();
  };

  struct WindowImage {
    QImage image;
    double scale = 1;
  };

  // How long clients get to repaint what a window redirected off-screen had covered,
  // before a recording of the window starts: the recording's own connection, away from
  // the GUI thread, hears nothing of the repainting.
  static constexpr std::chrono::milliseconds windowRepaintWait{150};

  // Grabs through `x11` (not owned).
  explicit ScreenGrabber(X11Grabber& x11);
  virtual ~ScreenGrabber() = default;

  // The displays, windows and applications that can be captured.
  virtual QCoro::Task<Result<ShareableContent, CaptureError>> content();

  // The first display of the content with that id; null when none.
  static const Display* display(std::uint32_t id, const ShareableContent& content);

  // The windows a display capture leaves out, in the content's order; the first rule that
  // matches decides: a window in `keeping` stays; one without an owning application stays;
  // one of this process goes; one whose application has this application's identifier goes;
  // with hideDesktopIcons a window at the desktop level goes; with hideNotifications a
  // notification goes; every other window stays.
  static std::vector<ShareableWindow> excludedWindows(const ShareableContent& content, const Options& options,
                                                      const std::set<std::uint32_t>& keeping,
                                                      const Identity& self = Identity::current());

  // A still of the whole display, or of `rect` (points from the display's top-left corner)
  // clipped to the display, without the windows excludedWindows() names (with no window
  // kept) as far as they can be hidden. The windows are those of `listed` where the caller
  // has just read them (each listing costs a round trip a window), else listed now.
  virtual QCoro::Task<Result<QImage, CaptureError>> capture(Display display, std::optional<Rect> rect,
                                                            Options options, const ShareableContent* listed = nullptr);

  // A still of one window with its decorations, whatever covers it, and the scale of the
  // display it is on, once its programs have drawn what was covered (see RepaintWatch).
  // `shadow` false leaves out the shadow margins a client-side-decorated window draws
  // around itself. Areas without alpha come back opaque.
  virtual QCoro::Task<Result<WindowImage, CaptureError>> capture(ShareableWindow window, bool shadow);

  // The display without this process's applications and, with `hideNotifications`, without
  // the applications showing notifications.
  static ContentFilter filterExcludingOwnApp(const Display& display, const ShareableContent& content,
                                             bool hideNotifications,
                                             const Identity& self = Identity::current());

  // The windows of the content a capture through the filter leaves out, in the content's
  // order: those of its excluded applications, except its excepting windows.
  static std::vector<ShareableWindow> excludedWindows(const ContentFilter& filter,
                                                      const ShareableContent& content);

  // A still of `rect` (points from the display's top-left corner) clipped to the filter's
  // display, without the windows the filter leaves out as far as they can be hidden, as
  // the display capture does.
  virtual QCoro::Task<Result<QImage, CaptureError>> capture(ContentFilter filter, Rect rect);

  // The pixel size of `points` at `scale`: each side rounded half away from zero, at least 1.
  static QSize pixelSize(Size points, double scale);
  // The root pixels of `rect` on the display: its origin mapped and rounded, its size by
  // pixelSize().
  static Rect pixelRect(const Display& display, const Rect& rect);

 private:
  using LeftOut = std::function<std::vector<ShareableWindow>(const ShareableContent&)>;

  // A still of `points` on the display. Of the windows on the screen (`listed`, else listed
  // now), those `leftOut` picks that are ours and lie over the grabbed part are hidden for its
  // moment.
  QCoro::Task<Result<QImage, CaptureError>> grab(Display display, Rect points, LeftOut leftOut,
                                                 bool showsCursor, const ShareableContent* listed = nullptr);

  X11Grabber& x11_;
};

}  // namespace tovi
