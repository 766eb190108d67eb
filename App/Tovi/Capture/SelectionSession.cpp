/*
 * Runs one overlay selection from opening to its single outcome. The constructor builds a window
 * and a view for each display but shows nothing; begin() shows them and takes the keyboard, and
 * finish() takes it all down. A view reaches finish() through its signal, and the destructor calls
 * it too. The outcome sits in a shared state: its presence marks the session as finished, and
 * awaiting coroutines read it there without touching the session.
 */
#include "Tovi/Capture/SelectionSession.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Capture/OverlayWindows.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/WindowRegistry.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>

namespace tovi {

// A clear window shows the screen below it only where a compositing manager runs; an X
// server without one shows black instead.
bool SelectionSession::liveScreenShowsThrough() {
  // Without an X11 connection the first test already answers, so the grabber is not asked.
  return !X11::applicationConnection() || X11Grabber::application().compositorRunning();
}

// Holds its own reference to the state. The dereference in await_resume() relies on handles being
// resumed only after finish() has stored the outcome.
struct SelectionSession::Awaiter {
  std::shared_ptr<State> state;
  bool await_ready() const noexcept { return state->outcome.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
  SelectionOutcome await_resume() const { return *state->outcome; }
};

SelectionSession::SelectionSession(SelectionPurpose purpose, const std::map<std::uint32_t, QImage>& frozen,
                                   bool showFrozen, Completion completion, SelectionSettings& settings,
                                   HotkeyCenter* hotkeys, OverlayWindows* kept)
    : purpose_(purpose), hotkeys_(hotkeys), windows_(kept), completion_(std::move(completion)) {
  const bool showPictures = showFrozen || !liveScreenShowsThrough();
  const std::vector<WindowInfo> windows = DisplayGeometry::onScreenWindows();
  const Point pointer = Point::fromQPointF(QCursor::pos());
  for (const Display& display : DisplayGeometry::displays()) {
    std::optional<QImage> picture;
    if (const auto found = frozen.find(display.id); found != frozen.end()) picture = found->second;
    // A display without a picture gets a clear window even when pictures are wanted.
    const bool opaque = showPictures && picture.has_value();
    OverlayWindow* window = windows_ ? windows_->take(display, opaque) : new OverlayWindow(display, opaque);
    auto* view = new SelectionView(purpose, display, picture, showPictures,
                                   SelectionModel::windowsOn(display, windows), settings);
    window->setContentView(view);
    // From desktop to display coordinates: a pointer at x 2000 on a display starting at 1920
    // becomes 80. Views on other displays get a point outside their bounds.
    view->setMouse({pointer.x - display.frame.minX(), pointer.y - display.frame.minY()});
    connect(view, &SelectionView::finished, this, &SelectionSession::finish);
    connect(view, &SelectionView::selectionStarted, this, [this, view] { didStartSelection(view); });
    view->installEventFilter(this);
    overlays_.push_back(window);
  }
}

SelectionSession::~SelectionSession() { finish(SelectionOutcome::Cancelled{}); }

std::vector<SelectionView*> SelectionSession::views() const {
  std::vector<SelectionView*> result;
  for (const OverlayWindow* o : overlays_) result.push_back(o->contentView());
  return result;
}

void SelectionSession::begin() {
  // Read before the overlays show and take the keyboard, which could change which window is
  // active.
  previousWindow_ = ActiveWindow::foreign();
  // Mapped last, outside the window manager's stacking, and raised: a kept window maps
  // where it was in the stack, below the windows made since.
  for (OverlayWindow* o : overlays_) {
    o->show();
    o->raise();
  }
  // front() below needs at least one overlay.
  if (overlays_.empty()) return;
  const std::uint32_t underMouse = DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse());
  SelectionView* key = overlays_.front()->contentView();
  for (const OverlayWindow* o : overlays_) {
    if (o->contentView()->displayID() == underMouse) {
      key = o->contentView();
      break;
    }
  }
  key->grabKeyboard();
  key->makeKey();
}

void SelectionSession::finish(const SelectionOutcome& outcome) {
  // The outcome is stored before anything else happens, so a nested call from the completion stops
  // here.
  if (state_->outcome) return;
  state_->outcome = outcome;
  const Completion completion = std::exchange(completion_, {});

  // The views may be in the middle of handling the event that finished the session.
  for (OverlayWindow* o : overlays_) {
    // Qt has at most one keyboard grabber, so only the view holding the grab releases it.
    if (QWidget::keyboardGrabber() == o->contentView()) o->contentView()->releaseKeyboard();
    // A view can outlive this call, and its key presses must no longer pass through this session.
    o->contentView()->removeEventFilter(this);
    if (windows_) {
      windows_->giveBack(o);
    } else {
      o->hide();
      o->deleteLater();
    }
  }
  // Emptied before the completion runs, which therefore sees a finished session without overlays.
  overlays_.clear();

  if (previousWindow_ && WindowRegistry::trackedCount() == 0) ActiveWindow::activate(*previousWindow_);
  if (completion) completion(outcome);
  if (!state_->waiters.empty()) {
    // Posted to the application object with its own copy of the state, so resuming does not depend
    // on this session still existing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state = state_] {
          // Swapping the list out first means no handle can be resumed twice.
          for (const std::coroutine_handle<> waiter : std::exchange(state->waiters, {})) waiter.resume();
        },
        Qt::QueuedConnection);
  }
}

void SelectionSession::didStartSelection(SelectionView* view) {
  for (const OverlayWindow* o : overlays_)
    if (o->contentView() != view) o->contentView()->clearSelection();
  view->makeKey();
}

// A QCoro task starts running when called, so the state is copied into the coroutine before the
// caller gets the task back.
QCoro::Task<SelectionOutcome> SelectionSession::outcome() {
  // Only the shared state is touched after the suspension.
  Awaiter awaiter{state_};
  co_return co_await awaiter;
}

bool SelectionSession::eventFilter(QObject* watched, QEvent* event) {
  if (hotkeys_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows the press, so the view does not act on a shortcut as well.
    if (hotkeys_->handleKeyPress(key->nativeScanCode(), key->nativeModifiers(), key->isAutoRepeat()))
      return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tovi
