#pragma once

#include "Platform/CaptureError.h"
#include "Platform/Display.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/ShareableContent.h"
#include "Tovi/Scrolling/ScrollingModel.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QScreen;

namespace tovi {

class CaptureItem;
class InputInjector;
class Notifier;
class ScrollBorder;
class ScrollStitcher;
class ScrollingPanel;

// The one scrolling capture of the application: it grabs an area again and again while the
// page under it scrolls (by the user's wheel, or by wheel clicks of its own), stitches the
// frames into one tall page and delivers that as a capture. A dashed border marks the area
// and a side panel, shown once the first frame is in, shows the page so far
// (ScrollingPanel). GUI thread only.
//
// The frame loop and the auto-scroll loop are coroutines on the GUI thread; a capture
// ends through finish() (delivers), stop() (delivers nothing), a full page or, while
// auto-scrolling, a page that stopped moving.
class ScrollingCaptureController {
 public:
  // Where a finished capture goes.
  struct Services {
    // Hands the stitched capture to the after-capture steps.
    std::function<void(const std::shared_ptr<CaptureItem>& item, bool playSound)> deliver;
  };

  // The tallest page, in pixels.
  static constexpr int maxHeight = 40000;
  // Rest after each frame is grabbed and stitched.
  static constexpr std::chrono::milliseconds frameInterval{110};
  // Between auto-scroll steps; the first goes out at once.
  static constexpr std::chrono::milliseconds autoScrollInterval{320};
  // While auto-scrolling, this many frames in a row that change nothing end the capture.
  static constexpr int unchangedLimit = 3;

  // Tells `notifier` what failed, grabs through `grabber` and scrolls through `injector`
  // (none owned; all outlive the controller).
  ScrollingCaptureController(Services services, Notifier& notifier, ScreenGrabber& grabber,
                             InputInjector& injector);
  ~ScrollingCaptureController();
  ScrollingCaptureController(const ScrollingCaptureController&) = delete;
  ScrollingCaptureController& operator=(const ScrollingCaptureController&) = delete;

  // Begins a scrolling capture of `rect` (points from the display's top-left corner)
  // without this application's windows; `app` names the program in front. Nothing while a
  // capture runs.
  void start(const Display& display, const Rect& rect, const ShareableContent& content,
             const std::optional<QString>& app);
  // Ends the capture and delivers the page stitched so far (nothing before the first frame).
  void finish();
  // Ends the capture without delivering anything and closes its windows.
  void stop();
  // Switches auto-scroll on or off; without synthetic input a toast tells why it stays off.
  void toggleAutoScroll();
  // Shows the border and panel around `area` (points from the screen's top-left corner)
  // with `preview` as the page, without capturing: for pictures of the windows. Returns the
  // panel and the border; they stay until stop().
  std::vector<QWidget*> demo(const QImage& preview, const Rect& area, QScreen* screen);

  bool isRunning() const { return loop_.has_value(); }
  ScrollingModel& model() { return model_; }
  // The capture's windows while they are shown.
  ScrollingPanel* panel() const;
  ScrollBorder* border() const;

  // How far one auto-scroll step goes for an area `areaHeight` points high, in pixels.
  static int autoScrollStep(double areaHeight);

 private:
  QCoro::Task<> run(std::uint64_t generation, ContentFilter filter, std::stop_token stop);
  QCoro::Task<> scrollOnItsOwn(Point centre, std::stop_token stop);
  // Shows the border on `screen` around `area` (global points) and makes the panel beside
  // it, which run() shows once the first frame is in.
  void showWindows(QScreen* screen, const Rect& area);
  void closeWindows();

  Services services_;
  Notifier& notifier_;
  ScreenGrabber& grabber_;
  InputInjector& injector_;

  std::unique_ptr<ScrollStitcher> stitcher_;
  // Present while a capture runs: stops its frame loop.
  std::optional<std::stop_source> loop_;
  std::optional<std::stop_source> autoScroll_;
  QPointer<ScrollingPanel> panel_;
  QPointer<ScrollBorder> border_;
  ScrollingModel model_;
  std::optional<Display> display_;
  Rect rect_;
  std::optional<QString> app_;
  double scale_ = 2.0;
  // Counts the captures, so that a frame grabbed for an earlier one is never stitched.
  std::uint64_t generation_ = 0;
  // Wheel clicks per auto-scroll step.
  int clicks_ = 1;
  // The frame loop's grabs: how many have begun, and the last one stitched.
  std::uint64_t grabsBegun_ = 0;
  std::uint64_t grabStitched_ = 0;
  // Gone with the controller: loops still suspended then end without touching it.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tovi
