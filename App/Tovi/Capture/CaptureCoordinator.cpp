/*
 * Carries a capture command from its checks to the finished picture through a chain of coroutines.
 * start() leads to selectionTask(), which reads the screen content, takes pictures of the displays
 * where needed, waits for the overlay in select() and has handle() act on the outcome;
 * captureScreen() and repeatArea() end in directCapture() without an overlay. The command raises
 * running_ and finished() lowers it, so a path that ends while the coordinator is alive must reach
 * that call, or later captures are dropped. Content, pictures and repaint watch live in
 * selectionTask()'s frame; the inner coroutines borrow them by reference.
 */
#include "Tovi/Capture/CaptureCoordinator.h"

#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/Recorder.h"
#include "Tovi/Common/Notifier.h"
#include "ToviKit/Imaging/ImageOps.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <optional>
#include <vector>

namespace tovi {

namespace {

using Kind = SelectionAction::Kind;

// The context string is part of the key translations are looked up by, so changing it would lose
// the existing ones.
QString tr(const char* text) { return QCoreApplication::translate("CaptureCoordinator", text); }

// Waits for the selection's one outcome. Like the overlay's own completion, the waiting
// capture goes on at the next turn of the event loop, never inside the overlay's finish.
struct OutcomeWait {
  std::optional<SelectionOutcome> outcome;
  // Null until a coroutine suspends on this wait, and null again once its resumption has been
  // posted.
  std::coroutine_handle<> waiter;

  // The first outcome wins and later ones are ignored. With no waiter yet the value is just kept,
  // and await_ready() then lets the coroutine go on without suspending.
  void set(const SelectionOutcome& value) {
    if (outcome) return;
    outcome = value;
    // Clearing the waiter while taking it keeps the handle from being resumed twice. The posted
    // call holds its own copy of the handle, so it does not reach back into this struct.
    if (const auto handle = std::exchange(waiter, {}))
      QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
  }
};

// Holds the wait by pointer: the awaiting coroutine keeps it alive, and a temporary
// awaiter that owned a reference would be destroyed twice by this compiler.
struct OutcomeAwaiter {
  OutcomeWait* wait;
  bool await_ready() const noexcept { return wait->outcome.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) noexcept { wait->waiter = handle; }
  // Returns a copy, because the wait itself may go as soon as the awaiting coroutine ends.
  SelectionOutcome await_resume() const { return *wait->outcome; }
};

bool isRecording(Kind kind) { return kind == Kind::recordVideo || kind == Kind::recordGIF; }

// The result points into `content.windows`, so it is valid only as long as that list lives
// unchanged; null when no window has the id.
const ShareableWindow* findWindow(std::uint32_t windowID, const ShareableContent& content) {
  const auto found = std::find_if(content.windows.begin(), content.windows.end(),
                                  [windowID](const ShareableWindow& w) { return w.windowID == windowID; });
  return found == content.windows.end() ? nullptr : &*found;
}

}  // namespace

// `settings_` is bound through the member `services_`, as the parameter has been moved from by
// then. This relies on `services_` being declared first and on `settings` not being null.
CaptureCoordinator::CaptureCoordinator(Services services, Screen& screen, FollowUp& followUp,
                                       Recorder& recorder, CaptureActions& actions, Notifier& notifier)
    : services_(std::move(services)),
      screen_(screen),
      followUp_(followUp),
      recorder_(recorder),
      actions_(actions),
      notifier_(notifier),
      settings_(*services_.settings) {}

void CaptureCoordinator::start(SelectionPurpose purpose, bool windowMode, bool clipboardOnly) {
  // Tested before running_, which is also true while the overlay is open: the other way round, a
  // second command could never close it. The session is only finished here; handle() destroys it
  // once the outcome has come back.
  if (session_) {
    session_->finish(SelectionOutcome::Cancelled{});
    return;
  }
  if (running_) return;
  if (!screen_.screenAccessGranted()) {
    screen_.showPermissionOnboarding();
    return;
  }
  // A recording no longer counts as running_ once it has been handed to the recorder, so it needs
  // its own test.
  if (recorder_.isActive() && purpose != SelectionPurpose::record) return;
  // Read before the overlay opens, while the application the user was working in is still the one
  // in front.
  auto app = screen_.frontAppName();
  running_ = true;
  selectionTask(purpose, windowMode, clipboardOnly, std::move(app));
}

void CaptureCoordinator::captureScreen(int delay, bool clipboardOnly) {
  if (!screen_.screenAccessGranted()) {
    screen_.showPermissionOnboarding();
    return;
  }
  if (running_) return;
  // Busy from the command on: a second command handled before the task runs is dropped.
  running_ = true;
  screenTask(delay, clipboardOnly, screen_.frontAppName());
}

// Only a stored area goes straight to a grab. The stored display id and rectangle are passed by
// value, since the coroutine goes on after `last` has gone.
void CaptureCoordinator::repeatArea() {
  const auto last = settings_.lastArea();
  if (!last) {
    start(SelectionPurpose::screenshot, false, false);
    return;
  }
  if (!screen_.screenAccessGranted()) {
    screen_.showPermissionOnboarding();
    return;
  }
  if (running_) return;
  running_ = true;
  directCapture(last->displayID, last->rect, false, screen_.frontAppName());
}

void CaptureCoordinator::record(bool gif) {
  if (recorder_.isActive()) {
    recorder_.stop();
    return;
  }
  // This stores the preference; whether the recording becomes a GIF is decided in handle() by the
  // action the selection returns.
  settings_.setRecordFormat(gif ? VideoFormat::gif : VideoFormat::mp4);
  start(SelectionPurpose::record, false);
}

// Access can be refused by the grab itself even after the check at the command, so that error
// leads to the permission page instead of a toast.
void CaptureCoordinator::report(const CaptureError& error) {
  if (error.kind == CaptureError::Kind::noPermission) {
    screen_.showPermissionOnboarding();
    return;
  }
  notifier_.toast(tr("Couldn't capture"), error.errorDescription(),
                  QStringLiteral("exclamationmark.triangle.fill"), 3);
}

// Leaves running_ alone, so a recording or scrolling capture that ends during another capture does
// not release that one.
void CaptureCoordinator::deliver(const Item& item, bool playSound, bool clipboardOnly) {
  followUp_.deliver(item, playSound, clipboardOnly);
}

QCoro::Task<> CaptureCoordinator::selectionTask(SelectionPurpose purpose, bool windowMode, bool clipboardOnly,
                                                std::optional<QString> app) {
  // The coordinator may be destroyed during a wait. This copy lives in the coroutine's frame and
  // can be tested without touching `this`; once it has expired the task ends silently, as there is
  // no running_ left to clear.
  const std::weak_ptr<bool> life = life_;
  const auto content = co_await screen_.content();
  if (life.expired()) co_return;
  if (!content) {
    finishWithError(content.error());
    co_return;
  }
  FrozenImages frozen;
  // Selections that may capture from the picture take it always; the others only when the
  // overlay cannot show the live screen, so that the user sees what is below it.
  const bool freezes = purpose == SelectionPurpose::screenshot || purpose == SelectionPurpose::text ||
                       purpose == SelectionPurpose::allInOne;
  if (freezes || !screen_.liveScreenShowsThrough()) {
    // A display whose grab fails gets no entry and the selection still opens; a later capture of
    // that display finds no picture and is grabbed live.
    for (const Display& display : content->displays) {
      const auto image = co_await screen_.grab(display, std::nullopt, grabOptions(), &content.value());
      if (life.expired()) co_return;
      if (image)
        frozen[display.id] = image.value();
      else
        frozen.erase(display.id);
    }
  }
  // Declared here because the watch must outlive select(), but empty because it may start only
  // once the overlay is up. select() fills it before it waits, so it can be dereferenced
  // afterwards.
  std::optional<RepaintWatch> overlayGone;
  const SelectionOutcome outcome =
      co_await select(purpose, frozen, windowMode, content->displays, overlayGone);
  if (life.expired()) co_return;
  const std::optional<CaptureError> error =
      co_await handle(outcome, frozen, content.value(), std::move(app), clipboardOnly, *overlayGone);
  if (life.expired()) co_return;
  // handle() returns its error instead of reporting it, so that reporting and releasing running_
  // happen here for every outcome.
  if (error) report(*error);
  finished();
}

QCoro::Task<SelectionOutcome> CaptureCoordinator::select(SelectionPurpose purpose, const FrozenImages& frozen,
                                                         bool windowMode,
                                                         const std::vector<Display>& displays,
                                                         std::optional<RepaintWatch>& overlayGone) {
  // Shared with the completion, so the wait stays valid for whichever of the overlay and this
  // coroutine lasts longer.
  auto wait = std::make_shared<OutcomeWait>();
  // Stored before begin(), so that isSelecting() and a second start() see the overlay from its
  // first moment.
  session_ = services_.makeSelection(purpose, frozen, settings_.freezeScreen(), windowMode,
                                     [wait](const SelectionOutcome& outcome) { wait->set(outcome); });
  session_->begin();
  // The overlay leaves the screen the moment the selection ends, before its outcome comes
  // back: what it uncovers is watched from now on.
  std::vector<Rect> covered;
  for (const Display& display : displays) covered.push_back(display.pixelFrame);
  overlayGone.emplace(covered);
  co_return co_await OutcomeAwaiter{wait.get()};
}

QCoro::Task<std::optional<CaptureError>> CaptureCoordinator::handle(
    SelectionOutcome outcome, const FrozenImages& frozen, const ShareableContent& content,
    std::optional<QString> app, bool clipboardOnly, RepaintWatch& overlayGone) {
  // Destroying the overlay is possible here because the outcome arrives a turn after its finish.
  // From now on isSelecting() is false while running_ stays true, so a new command is dropped
  // instead of cancelling.
  session_.reset();
  const std::weak_ptr<bool> life = life_;

  // `outcome` is taken by value because a window that is not found is rewritten below as an area
  // and falls into the next branch. `picked` points into it and must not be used after that
  // assignment.
  if (const auto* picked = std::get_if<SelectionOutcome::Window>(&outcome.value)) {
    // Looks in the list read before the overlay opened, not in a new one.
    if (const ShareableWindow* window = findWindow(picked->windowID, content)) {
      if (isRecording(picked->action.kind)) {
        recorder_.start(RecordTarget::window(*window), picked->action.kind == Kind::recordGIF);
        co_return std::nullopt;
      }
      // The window itself whatever else was asked: no countdown, no recognition, no scrolling.
      std::optional<QString> owner = app;
      if (window->owningApplication && !window->owningApplication->applicationName.isEmpty())
        owner = window->owningApplication->applicationName;
      // Its programs draw again what the overlay covered of it, on the screen, from where
      // the window's grab copies what is not hidden.
      const std::vector<Rect> covered{window->topLevelPixelFrame};
      co_await overlayGone.until(covered, RepaintWatch::patience);
      const auto item = co_await followUp_.windowItem(*window, owner);
      if (life.expired()) co_return std::nullopt;
      if (!item) co_return item.error();
      pinOrDeliver(item.value(), picked->action.kind, clipboardOnly);
      co_return std::nullopt;
    }
    // Gone since the overlay opened: its rectangle as an area.
    outcome = SelectionOutcome::Area{picked->displayID, picked->rect, picked->action};
  }

  if (const auto* area = std::get_if<SelectionOutcome::Area>(&outcome.value)) {
    const Display* display = ScreenGrabber::display(area->displayID, content);
    if (!display) co_return CaptureError::noDisplay();
    const double scale = screen_.pixelScale(display->id);
    const Kind kind = area->action.kind;
    // The countdown asks for the screen as it is when it ends, so the frozen picture is passed
    // over. No repaint watch is given either.
    if (kind == Kind::timer) {
      co_await services_.countdown(area->action.seconds);
      if (life.expired()) co_return std::nullopt;
      const auto image = co_await grabLive(*display, area->rect, nullptr);
      if (life.expired()) co_return std::nullopt;
      if (!image) co_return image.error();
      followUp_.deliver(followUp_.makeItem(CaptureKind::area, image.value(), scale, app), true,
                        clipboardOnly);
    } else if (isRecording(kind)) {
      recorder_.start(RecordTarget::area(*display, area->rect), kind == Kind::recordGIF);
    } else if (kind == Kind::scroll) {
      followUp_.startScrolling(*display, area->rect, content, app);
    } else {
      // Only stills, pins and text recognition set the area that repeatArea() uses; timed,
      // scrolling and recorded areas leave it as it was. It is stored before the grab, so it stays
      // even when the grab fails.
      settings_.setLastArea({area->displayID, area->rect});
      const auto image = co_await areaImage(*display, area->rect, frozen, overlayGone);
      if (life.expired()) co_return std::nullopt;
      if (!image) co_return image.error();
      if (kind == Kind::text) {
        co_await followUp_.recognizeText(image.value());
      } else {
        pinOrDeliver(followUp_.makeItem(CaptureKind::area, image.value(), scale, app), kind, clipboardOnly);
      }
    }
    co_return std::nullopt;
  }

  if (const auto* full = std::get_if<SelectionOutcome::FullScreen>(&outcome.value)) {
    const Display* display = ScreenGrabber::display(full->displayID, content);
    if (!display) co_return CaptureError::noDisplay();
    const double scale = screen_.pixelScale(display->id);
    const Kind kind = full->action.kind;
    if (isRecording(kind)) {
      recorder_.start(RecordTarget::display(*display), kind == Kind::recordGIF);
      co_return std::nullopt;
    }
    Result<QImage, CaptureError> image;
    // Three sources: a timer grabs live after its countdown, the freeze preference uses the stored
    // picture, and the rest waits for the overlay to clear. A stored picture alone is not enough,
    // as a screenshot selection takes one even with the preference off.
    if (kind == Kind::timer) {
      co_await services_.countdown(full->action.seconds);
      if (life.expired()) co_return std::nullopt;
      image = co_await grabLive(*display, std::nullopt, nullptr);
    } else if (const auto stored = frozen.find(display->id);
               settings_.freezeScreen() && stored != frozen.end()) {
      image = stored->second;
    } else {
      image = co_await grabLive(*display, std::nullopt, &overlayGone);
    }
    if (life.expired()) co_return std::nullopt;
    if (!image) co_return image.error();
    if (kind == Kind::text) {
      co_await followUp_.recognizeText(image.value());
      co_return std::nullopt;
    }
    pinOrDeliver(followUp_.makeItem(CaptureKind::screen, image.value(), scale, app), kind, clipboardOnly);
  }
  // Cancelled: nothing; the clipboard mark ends with this capture.
  co_return std::nullopt;
}

// Expects running_ to be set already; directCapture() clears it. Without a delay it goes straight
// to the grab.
QCoro::Task<> CaptureCoordinator::screenTask(int delay, bool clipboardOnly, std::optional<QString> app) {
  if (delay > 0) {
    const std::weak_ptr<bool> life = life_;
    co_await services_.countdown(delay);
    if (life.expired()) co_return;
  }
  co_await directCapture(std::nullopt, std::nullopt, clipboardOnly, std::move(app));
}

QCoro::Task<> CaptureCoordinator::directCapture(std::optional<std::uint32_t> displayID,
                                                std::optional<Rect> rect, bool clipboardOnly,
                                                std::optional<QString> app) {
  const std::weak_ptr<bool> life = life_;
  const auto content = co_await screen_.content();
  if (life.expired()) co_return;
  if (!content) {
    finishWithError(content.error());
    co_return;
  }
  const Display* display =
      ScreenGrabber::display(displayID.value_or(screen_.displayUnderMouse()), content.value());
  // The first display stands in only when none was named. A repeated area whose display has been
  // unplugged ends in an error rather than capturing the same rectangle elsewhere.
  if (!display && !displayID && !content->displays.empty()) display = &content->displays.front();
  if (!display) {
    finishWithError(CaptureError::noDisplay());
    co_return;
  }
  const auto image = co_await screen_.grab(*display, rect, grabOptions(), &content.value());
  if (life.expired()) co_return;
  if (!image) {
    finishWithError(image.error());
    co_return;
  }
  const CaptureKind kind = rect ? CaptureKind::area : CaptureKind::screen;
  followUp_.deliver(followUp_.makeItem(kind, image.value(), screen_.pixelScale(display->id), app), true,
                    clipboardOnly);
  finished();
}

// A pinned capture goes only to the pin: `clipboardOnly` has no effect on it.
void CaptureCoordinator::pinOrDeliver(const Item& item, SelectionAction::Kind kind, bool clipboardOnly) {
  if (kind == SelectionAction::Kind::pin)
    actions_.pin(item);
  else
    followUp_.deliver(item, true, clipboardOnly);
}

QCoro::Task<Result<QImage, CaptureError>> CaptureCoordinator::areaImage(const Display& display, Rect rect,
                                                                        const FrozenImages& frozen,
                                                                        RepaintWatch& overlayGone) {
  // The width test guards the division below. Without a stored picture, or when the crop gives
  // nothing, the area is grabbed live.
  if (const auto stored = frozen.find(display.id);
      settings_.freezeScreen() && stored != frozen.end() && display.frame.width() > 0) {
    // Picture pixels per unit of the display's frame: a picture 2880 wide of a frame 1440 wide
    // gives 2, so a 300 x 200 selection is cut as 600 x 400 pixels.
    const double factor = stored->second.width() / display.frame.width();
    if (auto cropped = ImageOps::crop(stored->second, rect.scaled(factor))) {
      // A small part is copied, so that the whole frozen screen goes with the selection; a
      // large one shares it, as copying would cost more time than it frees memory.
      const qint64 part = qint64(cropped->width()) * cropped->height();
      // For a 2880 x 1800 picture, 5,184,000 pixels, a 600 x 400 part doubles to 480,000 and is
      // copied; a 2000 x 1500 part doubles to 6,000,000 and stays shared. Exactly half is shared
      // too.
      const qint64 whole = qint64(stored->second.width()) * stored->second.height();
      co_return 2 * part < whole ? cropped->copy() : std::move(*cropped);
    }
  }
  co_return co_await grabLive(display, rect, &overlayGone);
}

QCoro::Task<Result<QImage, CaptureError>> CaptureCoordinator::grabLive(Display display,
                                                                       std::optional<Rect> rect,
                                                                       RepaintWatch* overlayGone) {
  if (overlayGone) {
    // The rectangle is clipped to the display, so that the wait covers only pixels this grab can
    // show.
    const std::vector<Rect> covered{
        rect ? ScreenGrabber::pixelRect(display, *rect).intersected(display.pixelFrame) : display.pixelFrame};
    const std::weak_ptr<bool> life = life_;
    co_await overlayGone->until(covered, RepaintWatch::patience);
    // What it gives is not looked at: its caller ends too.
    if (life.expired()) co_return CaptureError::noDisplay();
  }
  // No window list is passed, unlike for grabs made right after content() was read: the list
  // handle() has dates from before the overlay.
  co_return co_await screen_.grab(std::move(display), rect, grabOptions(), nullptr);
}

// Read anew for each grab, so a changed setting applies from the next grab on.
ScreenGrabber::Options CaptureCoordinator::grabOptions() const {
  return {settings_.hideDesktopIcons(), settings_.hideNotifications(), false};
}

void CaptureCoordinator::finishWithError(const CaptureError& error) {
  report(error);
  finished();
}

void CaptureCoordinator::finished() { running_ = false; }

}  // namespace tovi
