#pragma once

#include "Platform/Display.h"
#include "Platform/WindowList.h"
#include "Tovi/Capture/SelectionAction.h"
#include "Tovi/Capture/SelectionOutcome.h"
#include "Tovi/Capture/SelectionPurpose.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

class SelectionSettings;

// The selection on one display, without any drawing: pointer and key events turn into a
// rectangle, a picked window, a confirmed selection that can be moved and resized by its
// handles, and finally one outcome. Every position is in the display's points, origin at
// its top-left corner, y downward.
//
// It tells its view what happened through its signals, and learns from the view the delay
// of the toolbar on display.
class SelectionModel : public QObject {
  Q_OBJECT

 public:
  enum class Mode { area, window };
  enum class Handle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
  static constexpr std::array<Handle, 8> handles{Handle::topLeft,    Handle::top,         Handle::topRight,
                                                 Handle::right,      Handle::bottomRight, Handle::bottom,
                                                 Handle::bottomLeft, Handle::left};
  // The keys the selection answers. The view copies colours on C and passes every other key on.
  enum class Key { escape, enter, space, left, right, down, up };
  enum class Cursor { crosshair, pointingHand, openHand, closedHand, resizeUpDown, resizeLeftRight };

  // An on-screen window touching this display, in the display's points.
  struct Window {
    std::uint32_t id = 0;
    Rect rect;
    // The owning application's name; may be empty.
    QString owner;
    friend bool operator==(const Window&, const Window&) = default;
  };
  // The windows (front to back, global points) that touch `display`, in its space: moved by
  // minus its top-left corner and not clipped.
  static std::vector<Window> windowsOn(const Display& display, const std::vector<WindowInfo>& windows);

  // The window a selection was made from, with its unclipped rectangle.
  struct PickedWindow {
    std::uint32_t id = 0;
    Rect rect;
    friend bool operator==(const PickedWindow&, const PickedWindow&) = default;
  };

  // `windows` front to back. `settings`, which outlive the model, are read when a size, a
  // default action or the magnifier is needed.
  SelectionModel(SelectionPurpose purpose, std::uint32_t displayID, Size size, double scale,
                 std::vector<Window> windows, const SelectionSettings& settings);

  // Pointer events at view positions; each is clamped to the display and stored in
  // mouse() first. Shift squares a new rectangle.
  void mouseMoved(Point p);
  void mouseDown(Point p, int clickCount);
  void mouseDragged(Point p, bool shift);
  void mouseUp(Point p);
  // Shift makes an arrow step 10 points instead of 1.
  void keyPressed(Key key, bool shift);

  // Forgets the selection, the picked window, the confirmation and a drag's start, and
  // reports selectionCleared, which removes the toolbar. The mode, the delay and a move or
  // resize under way stay.
  void clearSelection();
  // Reports the selection (a window when one was picked and left as it was), or the whole
  // display without one, with `action`.
  void perform(const SelectionAction& action);
  // What Return does: for a capture, a timer of the delay the toolbar on display offers
  // (see setToolbarTimer(); timerSeconds() without a toolbar), else a plain capture.
  SelectionAction defaultAction() const;
  // What a recording of the chosen format is: a GIF or a video.
  static SelectionAction recordAction(const SelectionSettings& settings);

  SelectionPurpose purpose() const { return purpose_; }
  std::uint32_t displayID() const { return displayID_; }
  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  const std::vector<Window>& windows() const { return windows_; }

  // State the owner and the demonstration may read and write directly.
  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  Point mouse() const { return mouse_; }
  void setMouse(Point p) { mouse_ = p; }
  const std::optional<Rect>& selection() const { return selection_; }
  void setSelection(std::optional<Rect> r) { selection_ = r; }
  bool confirmed() const { return confirmed_; }
  void setConfirmed(bool c) { confirmed_ = c; }
  // The delay chosen in the toolbar; 0 = none.
  int timerSeconds() const { return timerSeconds_; }
  void setTimerSeconds(int s) { timerSeconds_ = s; }
  // The delay the toolbar on display offers; none without a toolbar. The view keeps it
  // current from the moment a toolbar shows until it is removed.
  void setToolbarTimer(std::optional<int> seconds) { toolbarTimer_ = seconds; }

  const std::optional<Point>& dragOrigin() const { return dragOrigin_; }
  const std::optional<PickedWindow>& selectedWindow() const { return selectedWindow_; }
  std::optional<Handle> handleDrag() const;
  bool moving() const { return moveOrigin_.has_value(); }
  Cursor cursor() const { return cursor_; }

  // Drawing geometry.
  // The first listed window under the pointer.
  const Window* windowUnderMouse() const;
  // The clear part of the dimming: the selection, else in window mode the window under
  // the pointer (on this display).
  std::optional<Rect> hole() const;
  // "W × H" in pixels (points when downscaleRetina is on), with the owner's name first
  // while a window under the pointer is highlighted.
  QString sizeText(const Rect& r) const;
  // Where the size label's box goes: below the rectangle, or inside its bottom edge when
  // there is no room below.
  Point sizeLabelOrigin(const Rect& r) const;
  // The size label's box of size `label` for the rectangle: at sizeLabelOrigin(); while a
  // toolbar is shown at `toolbar`, at the first of these places it leaves free: there,
  // above the rectangle, inside its top edge, left of the toolbar, right of it.
  Rect sizeLabelFrame(const Rect& r, Size label, const std::optional<Rect>& toolbar) const;
  // A label's box of `size` with its top-left at `at`, kept 4 points inside the display.
  Rect labelBox(Point at, Size size) const;
  // The nine-point squares of the handles, in Handle order.
  static std::array<Rect, 8> handleRects(const Rect& r);
  std::optional<Handle> handleAt(Point p) const;
  // The loupe's 126-point circle beside the pointer, on the side with room.
  Rect loupeCircle() const;
  // The frozen picture's pixel under the pointer.
  Point pixelUnderMouse() const;
  // The loupe shows while a rectangle is chosen or dragged out in area mode.
  bool showsLoupe() const;
  // The hint shows while nothing is chosen or dragged.
  bool showsHint() const;
  // The toolbar's frame for its size: below the selection, else above it, else inside
  // along its bottom edge; kept 8 points from the display's sides.
  Rect toolbarFrame(Size toolbar) const;

  static constexpr double handleSide = 9;
  static constexpr double handleSlop = 4;
  static constexpr double loupeSide = 126;
  static constexpr int loupeSamples = 15;

 signals:
  // The selection's one result, for the session.
  void finished(const tovi::SelectionOutcome& outcome);
  // A new drag starts here: other displays drop their selections.
  void selectionStarted();
  // A selection was confirmed: show a fresh toolbar for it.
  void selectionConfirmed();
  // The selection was forgotten: remove its toolbar.
  void selectionCleared();

 private:
  struct HandleDrag {
    Handle handle;
    // The selection when the handle was taken: the side opposite the handle stays where it
    // was then for the whole drag.
    Rect from;
  };
  struct MoveOrigin {
    Point mouse;
    Rect rect;
  };

  Point clamped(Point p) const;
  void updateCursor();
  void chooseWindow(const Window& window);
  void finishArea(const Rect& r, SelectionAction action);
  void resize(const HandleDrag& drag);
  void nudge(double dx, double dy);
  const Window* windowAt(Point p) const;

  SelectionPurpose purpose_;
  std::uint32_t displayID_;
  Size size_;
  double scale_;
  std::vector<Window> windows_;
  const SelectionSettings& settings_;

  Mode mode_ = Mode::area;
  Point mouse_;
  std::optional<Point> dragOrigin_;
  std::optional<Rect> selection_;
  std::optional<PickedWindow> selectedWindow_;
  bool confirmed_ = false;
  std::optional<HandleDrag> handleDrag_;
  std::optional<MoveOrigin> moveOrigin_;
  int timerSeconds_ = 0;
  std::optional<int> toolbarTimer_;
  Cursor cursor_ = Cursor::crosshair;
};

}  // namespace tovi
