#pragma once

#include "Platform/CaptureError.h"
#include "Platform/Display.h"
#include "Platform/RepaintWatch.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/ShareableContent.h"
#include "Tovi/Capture/RecordTarget.h"
#include "Tovi/Capture/SelectionOutcome.h"
#include "Tovi/Capture/SelectionPurpose.h"
#include "ToviKit/Model/CaptureKind.h"
#include "ToviKit/Model/Rect.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tovi {

class CaptureActions;
class CaptureItem;
class Notifier;
class CaptureSettings;
class Recorder;

// Runs every still capture from the command that asks for it to the hand-over of the
// finished capture: the permission and busy checks, the pictures of every display taken
// before the selection overlay opens, the overlay, and what its outcome asks for (delivery,
// text recognition, a pin, a scrolling capture or a recording). Commands that cannot run
// now are dropped without a message; failures reach the user through report(). A capture
// asked for "to the clipboard" carries that mark from its command to its own delivery, so
// a dropped command never marks another capture. GUI thread only.
//
//   coordinator.start(SelectionPurpose::screenshot, false, true);  // area to the clipboard
class CaptureCoordinator {
 public:
  // Display id -> the picture of that display taken when the selection began.
  using FrozenImages = std::map<std::uint32_t, QImage>;
  using Item = std::shared_ptr<CaptureItem>;
  using Completion = std::function<void(const SelectionOutcome&)>;

  // The selection overlay as the coordinator drives it.
  class Selection {
   public:
    virtual ~Selection() = default;
    virtual void begin() = 0;
    // Ends the selection; the completion it was made with runs once, with `outcome`.
    virtual void finish(const SelectionOutcome& outcome) = 0;
  };

  // The screen as a capture reads it, and whether it may. The application is the one.
  class Screen {
   public:
    virtual ~Screen() = default;

    // Whether the screen may be captured; else the permission page is shown.
    virtual bool screenAccessGranted() = 0;
    virtual void showPermissionOnboarding() = 0;
    virtual QCoro::Task<Result<ShareableContent, CaptureError>> content() = 0;
    // A grab as ScreenGrabber::capture makes it, of the windows `listed` when not null.
    virtual QCoro::Task<Result<QImage, CaptureError>> grab(Display display, std::optional<Rect> rect,
                                                           ScreenGrabber::Options options,
                                                           const ShareableContent* listed) = 0;
    // The id of the display under the pointer (else the main one); 0 without displays.
    virtual std::uint32_t displayUnderMouse() = 0;
    // Pixels per point of the screen showing the display.
    virtual double pixelScale(std::uint32_t displayID) = 0;
    // Whether an overlay shows the live screen through (a compositing manager runs);
    // without one every selection takes pictures of the displays to show.
    virtual bool liveScreenShowsThrough() = 0;
    // The name of the application in front, which the capture is said to show.
    virtual std::optional<QString> frontAppName() = 0;
  };

  // What a selection's pictures become beyond the capture actions: captures, delivered or
  // read for text, and scrolling captures. The application is the one.
  class FollowUp {
   public:
    virtual ~FollowUp() = default;

    virtual Item makeItem(CaptureKind kind, const QImage& image, double scale,
                          const std::optional<QString>& app) = 0;
    // A capture of the window, grabbed now.
    virtual QCoro::Task<Result<Item, CaptureError>> windowItem(ShareableWindow window,
                                                               std::optional<QString> app) = 0;
    virtual QCoro::Task<> recognizeText(QImage image) = 0;
    virtual void deliver(const Item& item, bool playSound, bool clipboardOnly) = 0;
    virtual void startScrolling(const Display& display, const Rect& rect, const ShareableContent& content,
                                const std::optional<QString>& app) = 0;
  };

  // The selection overlay and the countdown, made by the composition root (Application).
  struct Services {
    // Outlives the coordinator.
    CaptureSettings* settings = nullptr;
    // An overlay for `purpose`, picking windows on a click when `windowMode`; not begun.
    std::function<std::unique_ptr<Selection>(SelectionPurpose purpose, const FrozenImages& frozen,
                                             bool showFrozen, bool windowMode, Completion completion)>
        makeSelection;
    std::function<QCoro::Task<>(int seconds)> countdown;
  };

  // Reads and grabs `screen`, hands captures on to `followUp` and recordings to `recorder`,
  // pins what the selection asks to pin through `actions`; failures are told to `notifier`.
  // All outlive the coordinator.
  CaptureCoordinator(Services services, Screen& screen, FollowUp& followUp, Recorder& recorder,
                     CaptureActions& actions, Notifier& notifier);
  CaptureCoordinator(const CaptureCoordinator&) = delete;
  CaptureCoordinator& operator=(const CaptureCoordinator&) = delete;

  // Opens the selection overlay for `purpose`. An open overlay is finished as cancelled
  // instead; a running capture drops the command; without the screen permission onboarding
  // opens at that step; while a recording is active only `record` passes.
  void start(SelectionPurpose purpose, bool windowMode, bool clipboardOnly = false);
  // Captures the display under the pointer after `delay` seconds of countdown, without the
  // overlay; dropped while a capture runs.
  void captureScreen(int delay, bool clipboardOnly);
  // Captures the area captured last again, without the overlay; with none stored, as
  // "Capture Area".
  void repeatArea();
  // Stops the active recording, else opens the overlay to record (in the chosen format).
  void record(bool gif);
  // Tells the user that a capture failed.
  void report(const CaptureError& error);
  // The one after-capture entry: finished recordings and scrolling captures come back here.
  void deliver(const Item& item, bool playSound, bool clipboardOnly = false);

  // A capture is under way (from its command to its end).
  bool isRunning() const { return running_; }
  // The selection overlay is open.
  bool isSelecting() const { return session_ != nullptr; }

  // Pixels per point of a display that no screen shows.
  static constexpr double fallbackScale = 2.0;

 private:
  QCoro::Task<> selectionTask(SelectionPurpose purpose, bool windowMode, bool clipboardOnly,
                              std::optional<QString> app);
  // The selection's outcome; `overlayGone` watches what the overlay over `displays` covers
  // from while it is up (the live screen once it has gone is what a live grab takes).
  QCoro::Task<SelectionOutcome> select(SelectionPurpose purpose, const FrozenImages& frozen, bool windowMode,
                                       const std::vector<Display>& displays,
                                       std::optional<RepaintWatch>& overlayGone);
  QCoro::Task<std::optional<CaptureError>> handle(SelectionOutcome outcome, const FrozenImages& frozen,
                                                  const ShareableContent& content, std::optional<QString> app,
                                                  bool clipboardOnly, RepaintWatch& overlayGone);
  QCoro::Task<> screenTask(int delay, bool clipboardOnly, std::optional<QString> app);
  // Grabs `rect` of the display `displayID` names (none: the display under the pointer,
  // else the first) at once and delivers it.
  QCoro::Task<> directCapture(std::optional<std::uint32_t> displayID, std::optional<Rect> rect,
                              bool clipboardOnly, std::optional<QString> app);

  // A finished still: pinned when that was the action, else delivered.
  void pinOrDeliver(const Item& item, SelectionAction::Kind kind, bool clipboardOnly);
  // The stored picture of the display cut to `rect` when the freeze preference is on and
  // one exists, else a live grab once the overlay is off it.
  QCoro::Task<Result<QImage, CaptureError>> areaImage(const Display& display, Rect rect,
                                                      const FrozenImages& frozen, RepaintWatch& overlayGone);
  // A live grab of the display (or `rect` of it); with `overlayGone` (watching since before
  // the overlay closed), once that part has been drawn again, at most RepaintWatch::patience.
  QCoro::Task<Result<QImage, CaptureError>> grabLive(Display display, std::optional<Rect> rect,
                                                     RepaintWatch* overlayGone);
  ScreenGrabber::Options grabOptions() const;
  void finishWithError(const CaptureError& error);
  // The capture is over: the next command may start one, and grabs let go of their memory.
  void finished();

  Services services_;
  Screen& screen_;
  FollowUp& followUp_;
  Recorder& recorder_;
  CaptureActions& actions_;
  Notifier& notifier_;
  CaptureSettings& settings_;
  std::unique_ptr<Selection> session_;
  bool running_ = false;
  // Expires with the coordinator: a capture that resumes after it went ends there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tovi
