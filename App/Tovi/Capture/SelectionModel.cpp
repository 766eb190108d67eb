/*
 * Turns pointer and key events on one display into a selection and reports the outcome through
 * finished(). A press starts a drag, picks a window or, once a selection is confirmed, takes hold
 * of it to resize or move it; the optional drag states record which, and mouseDragged() and
 * mouseUp() act on them. Screenshot and text purposes finish on release, while the others confirm
 * the selection and wait for perform() or Return. The geometry methods only read this state, so a
 * view can call them in any order while drawing.
 */
#include "Tovi/Capture/SelectionModel.h"

#include "Tovi/Capture/SelectionSettings.h"

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// A click that moves less than this either way picks a window instead of an area.
constexpr double minimumDrag = 4;
constexpr double sizeLabelGap = 8;
constexpr double sizeLabelRoom = 26;
constexpr double sizeLabelInside = 30;
constexpr double loupeGap = 22;
constexpr double loupeLabelRoom = 30;
constexpr double labelMargin = 4;
constexpr double toolbarMargin = 8;
constexpr double toolbarGap = 12;

// The actions that take a picked window as a window rather than as its rectangle.
bool keepsWindow(const SelectionAction& action) {
  using K = SelectionAction::Kind;
  // Text, scroll and timer are left out, so perform() reports an area for them even when an
  // untouched window is selected.
  return action.kind == K::capture || action.kind == K::pin || action.kind == K::recordVideo ||
         action.kind == K::recordGIF;
}

}  // namespace

SelectionModel::SelectionModel(SelectionPurpose purpose, std::uint32_t displayID, Size size, double scale,
                               std::vector<Window> windows, const SelectionSettings& settings)
    : purpose_(purpose),
      displayID_(displayID),
      size_(size),
      scale_(scale),
      windows_(std::move(windows)),
      settings_(settings) {}

std::vector<SelectionModel::Window> SelectionModel::windowsOn(const Display& display,
                                                              const std::vector<WindowInfo>& windows) {
  const Rect bounds(0, 0, display.frame.width(), display.frame.height());
  std::vector<Window> result;
  for (const WindowInfo& w : windows) {
    // With the display's corner at (1920, 0), a window at x 1900 lands at -20. It is kept as long
    // as it overlaps the display, and the front-to-back order is preserved for windowAt().
    const Rect rect = w.frame.offsetBy(-display.frame.minX(), -display.frame.minY());
    if (rect.intersects(bounds)) result.push_back({w.id, rect, w.ownerName});
  }
  return result;
}

Point SelectionModel::clamped(Point p) const {
  // The far edges are included, so a drag can reach the full width and height. The inner max keeps
  // the upper bound from falling below 0, which std::clamp does not allow.
  return {std::clamp(p.x, 0.0, std::max(size_.width, 0.0)),
          std::clamp(p.y, 0.0, std::max(size_.height, 0.0))};
}

// The windows are listed front to back, so the first hit is the frontmost. The pointer refers into
// windows_, which is not changed after construction.
const SelectionModel::Window* SelectionModel::windowAt(Point p) const {
  const auto it =
      std::find_if(windows_.begin(), windows_.end(), [p](const Window& w) { return w.rect.contains(p); });
  return it == windows_.end() ? nullptr : &*it;
}

const SelectionModel::Window* SelectionModel::windowUnderMouse() const { return windowAt(mouse_); }

std::optional<SelectionModel::Handle> SelectionModel::handleDrag() const {
  if (!handleDrag_) return std::nullopt;
  return handleDrag_->handle;
}

void SelectionModel::mouseMoved(Point p) {
  mouse_ = clamped(p);
  updateCursor();
}

void SelectionModel::mouseDown(Point p, int clickCount) {
  mouse_ = clamped(p);
  if (confirmed_ && selection_) {
    // Handles are tried before the inside because their squares reach into the selection; the
    // other order would make their inner parts start a move.
    if (const auto handle = handleAt(mouse_)) {
      handleDrag_ = HandleDrag{*handle, selection_->standardized()};
      return;
    }
    if (selection_->contains(mouse_)) {
      moveOrigin_ = MoveOrigin{mouse_, *selection_};
      cursor_ = Cursor::closedHand;
      return;
    }
    // The second press of a double click outside a confirmed selection is ignored; otherwise it
    // would go on to clear the selection below.
    if (clickCount == 2) return;
  }
  if (mode_ == Mode::area) {
    clearSelection();
    emit selectionStarted();
    // Must follow clearSelection(), which resets the drag's start.
    dragOrigin_ = mouse_;
  } else if (const Window* w = windowAt(mouse_)) {
    chooseWindow(*w);
  }
}

void SelectionModel::mouseDragged(Point p, bool shift) {
  mouse_ = clamped(p);
  if (handleDrag_ && selection_) {
    resize(*handleDrag_);
  } else if (moveOrigin_) {
    // The offset is taken from the rectangle at the press, not from the last one, so pixel
    // alignment does not add up over many drag events.
    const Rect r =
        moveOrigin_->rect.offsetBy(mouse_.x - moveOrigin_->mouse.x, mouse_.y - moveOrigin_->mouse.y);
    // Holds the whole rectangle on the display: at a display width of 1000, a selection 200 wide
    // dragged to x 900 stops at 800. One pushed past an edge with the arrow keys comes back inside
    // here.
    const double x = std::min(std::max(r.minX(), 0.0), size_.width - r.width());
    const double y = std::min(std::max(r.minY(), 0.0), size_.height - r.height());
    selection_ = Rect(x, y, r.width(), r.height()).pixelAligned();
  } else if (dragOrigin_) {
    const Point o = *dragOrigin_;
    Point corner = mouse_;
    if (shift) {
      // The longer distance sets both sides, and each axis keeps the pointer's direction: from
      // (100, 100) to (160, 130), d is 60 and the corner becomes (160, 160).
      const double d = std::max(std::abs(mouse_.x - o.x), std::abs(mouse_.y - o.y));
      corner = {o.x <= mouse_.x ? o.x + d : o.x - d, o.y <= mouse_.y ? o.y + d : o.y - d};
    }
    selection_ = Rect::fromCorners(o, corner).pixelAligned();
  }
}

// The side or corner opposite the handle stays; the handle's follows the pointer, past the
// opposite side too (the rectangle then flips).
void SelectionModel::resize(const HandleDrag& drag) {
  // Works from the rectangle at the press, since selection_ is overwritten on each drag event and
  // may already have flipped. With a rectangle from x 100 to 300, dragging the left handle to 350
  // gives 300 to 350.
  const Rect& r = drag.from;
  const Point m = mouse_;
  const auto span = [&]() {
    switch (drag.handle) {
      case Handle::topLeft:
        return Rect::fromCorners({r.maxX(), r.maxY()}, m);
      case Handle::top:
        // A side handle takes only one coordinate from the pointer; the other axis keeps its full
        // extent.
        return Rect::fromCorners({r.minX(), r.maxY()}, {r.maxX(), m.y});
      case Handle::topRight:
        return Rect::fromCorners({r.minX(), r.maxY()}, m);
      case Handle::right:
        return Rect::fromCorners({r.minX(), r.minY()}, {m.x, r.maxY()});
      case Handle::bottomRight:
        return Rect::fromCorners({r.minX(), r.minY()}, m);
      case Handle::bottom:
        return Rect::fromCorners({r.minX(), r.minY()}, {r.maxX(), m.y});
      case Handle::bottomLeft:
        return Rect::fromCorners({r.maxX(), r.minY()}, m);
      case Handle::left:
        return Rect::fromCorners({r.maxX(), r.minY()}, {m.x, r.maxY()});
    }
    return r;
  };
  selection_ = span().pixelAligned();
}

void SelectionModel::mouseUp(Point p) {
  mouse_ = clamped(p);
  // The end of a move or resize leaves the selection confirmed and emits nothing, so the result
  // stays open to further changes.
  if (handleDrag_ || moveOrigin_) {
    handleDrag_.reset();
    moveOrigin_.reset();
    updateCursor();
    return;
  }
  // No drag is under way when, for instance, the press picked a window in window mode.
  if (!dragOrigin_) return;
  const Point o = *dragOrigin_;
  dragOrigin_.reset();
  // A press released without any drag event has no selection, so it counts as an empty rectangle
  // and is handled as a click.
  const Rect r = selection_.value_or(Rect(0, 0, 0, 0));
  // Both sides must reach the minimum: a drag of 200 by 3 is still a click.
  if (r.width() >= minimumDrag && r.height() >= minimumDrag) {
    switch (purpose_) {
      case SelectionPurpose::allInOne:
      case SelectionPurpose::record:
      case SelectionPurpose::scroll:
        confirmed_ = true;
        emit selectionConfirmed();
        break;
      case SelectionPurpose::screenshot:
      case SelectionPurpose::text:
        finishArea(r, SelectionAction::capture());
        break;
    }
    return;
  }
  // Too small for an area: a click.
  selection_.reset();
  if (purpose_ == SelectionPurpose::scroll) return;
  // The window is looked up where the press began, not where the pointer was released. Without one
  // there, a screenshot or text click takes the whole display, while all-in-one and record stay
  // unselected.
  if (const Window* w = windowAt(o)) {
    chooseWindow(*w);
  } else if (purpose_ == SelectionPurpose::screenshot || purpose_ == SelectionPurpose::text) {
    finishArea(bounds(), SelectionAction::capture());
  }
}

void SelectionModel::keyPressed(Key key, bool shift) {
  const double step = shift ? 10 : 1;
  switch (key) {
    case Key::escape:
      // In all-in-one, the first Escape only drops the confirmed selection and the next one
      // cancels. Other purposes cancel at once.
      if (confirmed_ && purpose_ == SelectionPurpose::allInOne) {
        clearSelection();
      } else {
        emit finished(SelectionOutcome::Cancelled{});
      }
      break;
    case Key::enter:
      if (confirmed_) {
        // Without a confirmed selection, Return takes the whole display, except for text and
        // scroll, where it does nothing.
        perform(defaultAction());
      } else if (purpose_ == SelectionPurpose::screenshot || purpose_ == SelectionPurpose::allInOne ||
                 purpose_ == SelectionPurpose::record) {
        emit finished(SelectionOutcome::FullScreen{displayID_, defaultAction()});
      }
      break;
    case Key::space:
      // Switching is refused during a drag or after confirmation, so the mode cannot change under
      // a rectangle in use.
      if (purpose_ != SelectionPurpose::scroll && !dragOrigin_ && !confirmed_) {
        mode_ = mode_ == Mode::area ? Mode::window : Mode::area;
        updateCursor();
      }
      break;
    case Key::left:
      nudge(-step, 0);
      break;
    case Key::right:
      nudge(step, 0);
      break;
    case Key::down:
      nudge(0, step);
      break;
    case Key::up:
      nudge(0, -step);
      break;
  }
}

// Arrow keys may push the selection past the display's edges on purpose.
void SelectionModel::nudge(double dx, double dy) {
  // The picked window is not forgotten here; perform() notices the shift by comparing rectangles.
  if (confirmed_ && selection_) selection_ = selection_->offsetBy(dx, dy);
}

void SelectionModel::clearSelection() {
  selection_.reset();
  selectedWindow_.reset();
  confirmed_ = false;
  dragOrigin_.reset();
  // Emitted last, so that listeners already see the cleared state.
  emit selectionCleared();
}

void SelectionModel::chooseWindow(const Window& window) {
  switch (purpose_) {
    case SelectionPurpose::allInOne:
    case SelectionPurpose::record:
    case SelectionPurpose::scroll:
      // The selection is clipped to the display, while selectedWindow_ keeps the full rectangle,
      // which perform() needs for its comparison and its outcome.
      selection_ = window.rect.intersected(bounds()).pixelAligned();
      selectedWindow_ = PickedWindow{window.id, window.rect};
      confirmed_ = true;
      // Back to area mode, so that a later press outside the selection starts a new drag.
      mode_ = Mode::area;
      emit selectionConfirmed();
      break;
    case SelectionPurpose::text:
      finishArea(window.rect.intersected(bounds()), SelectionAction::capture());
      break;
    case SelectionPurpose::screenshot:
      emit finished(SelectionOutcome::Window{window.id, displayID_, window.rect, SelectionAction::capture()});
      break;
  }
}

void SelectionModel::finishArea(const Rect& r, SelectionAction action) {
  // Callers pass a plain capture; for the text purpose it is replaced here, in one place.
  if (purpose_ == SelectionPurpose::text) action = SelectionAction::text();
  emit finished(SelectionOutcome::Area{displayID_, r.pixelAligned(), action});
}

void SelectionModel::perform(const SelectionAction& action) {
  if (!selection_) {
    emit finished(SelectionOutcome::FullScreen{displayID_, action});
    return;
  }
  const Rect area = selection_->pixelAligned();
  // Repeats the clipping and alignment of chooseWindow(), so an untouched window compares equal:
  // one from x -50 to 250 gives 0 to 250 both times. After a move or resize the rectangles differ
  // and the result is an area.
  if (selectedWindow_ && keepsWindow(action) &&
      selectedWindow_->rect.intersected(bounds()).pixelAligned() == area) {
    emit finished(SelectionOutcome::Window{selectedWindow_->id, displayID_, selectedWindow_->rect, action});
  } else {
    emit finished(SelectionOutcome::Area{displayID_, area, action});
  }
}

SelectionAction SelectionModel::recordAction(const SelectionSettings& settings) {
  return settings.recordFormat() == VideoFormat::gif ? SelectionAction::recordGIF()
                                                     : SelectionAction::recordVideo();
}

SelectionAction SelectionModel::defaultAction() const {
  switch (purpose_) {
    case SelectionPurpose::text:
      return SelectionAction::text();
    case SelectionPurpose::scroll:
      return SelectionAction::scroll();
    case SelectionPurpose::record:
      return recordAction(settings_);
    case SelectionPurpose::screenshot:
    case SelectionPurpose::allInOne:
      break;
  }
  // A delay of 0 offered by the toolbar still counts, giving a plain capture even when
  // timerSeconds_ is 5.
  const int delay = toolbarTimer_.value_or(timerSeconds_);
  return delay >= 1 ? SelectionAction::timer(delay) : SelectionAction::capture();
}

void SelectionModel::updateCursor() {
  if (confirmed_ && selection_) {
    // Tests handles before the inside, as mouseDown() does, so the cursor shows what a press would
    // do.
    if (const auto handle = handleAt(mouse_)) {
      switch (*handle) {
        case Handle::top:
        case Handle::bottom:
          cursor_ = Cursor::resizeUpDown;
          break;
        case Handle::left:
        case Handle::right:
          cursor_ = Cursor::resizeLeftRight;
          break;
        default:
          cursor_ = Cursor::crosshair;
          break;
      }
      return;
    }
    if (selection_->contains(mouse_)) {
      cursor_ = Cursor::openHand;
      return;
    }
  }
  cursor_ = mode_ == Mode::window ? Cursor::pointingHand : Cursor::crosshair;
}

std::array<Rect, 8> SelectionModel::handleRects(const Rect& r) {
  // Listed in the order of `handles`, since handleAt() uses the same index for both arrays.
  const Point centres[] = {{r.minX(), r.minY()}, {r.midX(), r.minY()}, {r.maxX(), r.minY()},
                           {r.maxX(), r.midY()}, {r.maxX(), r.maxY()}, {r.midX(), r.maxY()},
                           {r.minX(), r.maxY()}, {r.minX(), r.midY()}};
  std::array<Rect, 8> squares;
  for (std::size_t i = 0; i < squares.size(); ++i)
    squares[i] = Rect(centres[i].x - handleSide / 2, centres[i].y - handleSide / 2, handleSide, handleSide);
  return squares;
}

std::optional<SelectionModel::Handle> SelectionModel::handleAt(Point p) const {
  if (!selection_) return std::nullopt;
  const std::array<Rect, 8> squares = handleRects(*selection_);
  // The slop widens each 9-point square to 17 points. On a small selection these overlap, and the
  // earlier handle in the list wins.
  for (std::size_t i = 0; i < squares.size(); ++i)
    if (squares[i].insetBy(-handleSlop, -handleSlop).contains(p)) return handles[i];
  return std::nullopt;
}

std::optional<Rect> SelectionModel::hole() const {
  if (selection_) return selection_;
  if (mode_ == Mode::window)
    if (const Window* w = windowUnderMouse()) return w->rect.intersected(bounds());
  return std::nullopt;
}

QString SelectionModel::sizeText(const Rect& r) const {
  // At scale 1.5, a width of 101 points gives 151.5 and reads 152; with downscaling on it reads
  // 101.
  const double s = settings_.downscaleRetina() ? 1 : scale_;
  QString text =
      QStringLiteral("%1 \u00D7 %2").arg(std::lround(s * r.width())).arg(std::lround(s * r.height()));
  if (mode_ == Mode::window && !selection_)
    if (const Window* w = windowUnderMouse(); w && !w->owner.isEmpty())
      text = w->owner + QStringLiteral("  \u00B7  ") + text;
  return text;
}

Point SelectionModel::sizeLabelOrigin(const Rect& r) const {
  // The label needs 34 points below the rectangle. On a display 1000 high, a bottom edge at 970
  // would need 1004, so the label starts inside at 940.
  if (size_.height < r.maxY() + sizeLabelGap + sizeLabelRoom) return {r.minX(), r.maxY() - sizeLabelInside};
  return {r.minX(), r.maxY() + sizeLabelGap};
}

Rect SelectionModel::sizeLabelFrame(const Rect& r, Size label, const std::optional<Rect>& toolbar) const {
  const Rect usual = labelBox(sizeLabelOrigin(r), label);
  if (!toolbar) return usual;
  const double besideToolbar = toolbar->midY() - label.height / 2;
  const Point places[] = {
      sizeLabelOrigin(r),
      {r.minX(), r.minY() - sizeLabelGap - label.height},
      {r.minX() + sizeLabelGap, r.minY() + sizeLabelGap},
      {toolbar->minX() - sizeLabelGap - label.width, besideToolbar},
      {toolbar->maxX() + sizeLabelGap, besideToolbar},
  };
  for (const Point at : places) {
    // Each place is tested after labelBox() has shifted it, because keeping the label on the
    // display can push it onto the toolbar. If none is free, the usual place is used despite the
    // overlap.
    const Rect box = labelBox(at, label);
    if (!box.intersects(*toolbar)) return box;
  }
  return usual;
}

Rect SelectionModel::labelBox(Point at, Size size) const {
  // The far-edge limit is applied last, so a label too large for the display gives up its near
  // margin first.
  return {std::min(std::max(at.x, labelMargin), size_.width - size.width - labelMargin),
          std::min(std::max(at.y, labelMargin), size_.height - size.height - labelMargin), size.width,
          size.height};
}

Rect SelectionModel::loupeCircle() const {
  double x = mouse_.x + loupeGap;
  double y = mouse_.y + loupeGap;
  // Each axis flips on its own. On a display 1000 wide with the pointer at 900, the right side
  // would end at 1048, so the circle starts at 752 instead.
  if (size_.width - 4 < x + loupeSide) x = mouse_.x - loupeGap - loupeSide;
  if (size_.height - 4 < y + loupeSide + loupeLabelRoom) y = mouse_.y - loupeGap - loupeSide - loupeLabelRoom;
  return {x, y, loupeSide, loupeSide};
}

Point SelectionModel::pixelUnderMouse() const {
  return {std::floor(mouse_.x * scale_), std::floor(mouse_.y * scale_)};
}

bool SelectionModel::showsLoupe() const {
  // The drag states are checked besides confirmed_, because clearing the selection with Escape in
  // the middle of a resize or move leaves them set.
  return mode_ == Mode::area && !confirmed_ && !handleDrag_ && !moveOrigin_ && settings_.showMagnifier();
}

// The drag's start is checked too, since between the press and the first drag event there is no
// hole yet.
bool SelectionModel::showsHint() const { return !hole() && !dragOrigin_; }

Rect SelectionModel::toolbarFrame(Size toolbar) const {
  const Rect sel = selection_.value_or(Rect(0, 0, 0, 0));
  const double w = toolbar.width;
  const double h = toolbar.height;
  const double x = std::min(std::max(sel.midX() - w / 2, toolbarMargin), size_.width - w - toolbarMargin);
  double y = sel.maxY() + toolbarGap;
  // On a display 1000 high, with a selection from 100 to 980 and a toolbar 40 high, below would
  // end at 1032, so it goes above at 48. With the top at 20, above would be -32, so it goes inside
  // at 928.
  if (size_.height - toolbarMargin < y + h) {
    y = sel.minY() - h - toolbarGap;
    if (y < toolbarMargin) y = sel.maxY() - h - toolbarGap;
  }
  return {x, y, w, h};
}

}  // namespace tovi
