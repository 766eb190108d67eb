#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Ink/OneEuroFilter.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace tovi {

class EditorModel;

// What the editor's canvas does with the pointer and the keys, without any widget: the
// gesture in progress (drawing, moving, resizing, cropping), the inline text being typed
// and the smart pen's filter and hold timer. It turns plain events into edits of the
// EditorModel and asks its view to repaint, to open or to close the inline editor. Every
// point is in image pixels; the view converts from its own coordinates and the zoom. Main
// thread only.
//
// The smart pen's hold waits on the program's clock (Async), so tests move a manual clock
// instead of waiting; pointer events carry their own times, in seconds, for the filter.
class CanvasModel : public QObject {
  Q_OBJECT

 public:
  // A press this close to a handle or a crop corner grabs it, in view points.
  static constexpr double grabRadius = 8;

  // A press of the primary button. `clickCount` is 2 for the second press of a double
  // click; Alt draws over a mark instead of picking it up; `zoom` is the magnification the
  // canvas is shown at, which keeps the hit tolerance at 6 points on the screen.
  struct Press {
    Point at{};
    int clickCount = 1;
    bool alt = false;
    double time = 0;
    double zoom = 1;
  };
  // The pointer moved with the button down; Shift constrains the gesture.
  struct Motion {
    Point at{};
    bool shift = false;
    double time = 0;
  };
  // A key pressed on the canvas: its Qt key code, its modifiers, the characters it types
  // and whether Caps Lock is on (which is no Qt modifier).
  struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers{};
    QString text{};
    bool capsLock = false;
  };

  explicit CanvasModel(EditorModel& model, QObject* parent = nullptr);
  // Stops a pending smart-pen hold timer.
  ~CanvasModel() override;

  EditorModel& model() const { return model_; }

  // The primary button's gesture: a press starts one, drags apply it as live edits, the
  // release ends it in at most one undo step.
  void mouseDown(const Press& press);
  void mouseDragged(const Motion& motion);
  void mouseUp();
  // Whether a gesture is in progress.
  bool dragging() const { return !std::holds_alternative<std::monostate>(drag_); }

  // The canvas's keys: delete, escape, return, the arrows and the tool letters. False for a
  // key it leaves to others, and for every key while the inline editor is open.
  bool keyDown(const KeyPress& key);

  // Opens the inline editor on a text mark, committing one that is open; it starts with
  // the mark's text. The mark is hidden while it is edited.
  void beginEditing(const Annotation& annotation);
  // What the inline editor holds now; nothing reaches the document before endEditing().
  void setEditedText(const QString& text);
  // Commits the typed text into the document and closes the inline editor; nothing when
  // none is open. The text is trimmed; an empty one removes the mark and clears the
  // selection, each in one undo step, and the text of a mark that is gone is dropped.
  void endEditing();
  // The id of the mark being edited; none while no editor is open.
  const std::optional<QUuid>& editingID() const { return editingID_; }
  const QString& editedText() const { return editedText_; }
  // The mark being edited; none when no editor is open or the mark is gone.
  std::optional<Annotation> editedMark() const;

  // The handle points of a mark in image pixels, in a fixed order (a handle drag records
  // its index): the two ends of arrows and lines; start, (end.x, start.y), end,
  // (start.x, end.y) of the boxed kinds; none for text, highlighter, pen and counter.
  static std::vector<Point> handles(const Annotation& annotation);
  // The corners of a crop draft, in the order a corner drag records: clockwise from the top
  // left.
  static std::array<Point, 4> cropCorners(const Rect& draft);

 signals:
  // The canvas shows something new.
  void repaint();
  // Show an inline editor on the mark, holding its text, all of it selected.
  void editingBegan(const tovi::Annotation& annotation);
  // Close the inline editor; the canvas takes the keys again.
  void editingEnded();

 private:
  friend struct CanvasViewTesting;

  // The gesture in progress; points and rectangles in image pixels. Corners of a crop
  // draft count from the top left, clockwise.
  struct DragCreate {
    QUuid id;
    Point origin;
  };
  struct DragMove {
    QUuid id;
    Point from;
    Annotation original;
  };
  struct DragHandle {
    QUuid id;
    int index = 0;
    Annotation original;
  };
  struct DragCropNew {
    Point origin;
  };
  struct DragCropMove {
    Point from;
    Rect original;
  };
  struct DragCropHandle {
    int index = 0;
    Rect original;
  };
  // std::monostate: no gesture.
  using Drag = std::variant<std::monostate, DragCreate, DragMove, DragHandle, DragCropNew, DragCropMove,
                            DragCropHandle>;

  double pixelScale() const;
  // The captured image's rectangle, in pixels.
  Rect imageRect() const;
  // Whether an image point lies within the grab radius of a press, both in image pixels.
  bool grabs(Point handle, Point press) const;

  // A new text mark above a click of the text tool, edited at once.
  void placeText(Point ip);
  // The selected mark moved by `d` image pixels, in one undo step.
  void nudge(Point d);
  // A tool letter chooses its tool; false for any other key.
  bool chooseTool(const KeyPress& key);
  void pressCrop(Point ip);
  // The mark being created follows the pointer; false when it is gone or snapped.
  bool dragCreate(const DragCreate& drag, const Motion& motion);
  void finishCreate(const DragCreate& drag);
  // Starts moving a mark from the press point.
  void pickUp(const Annotation& mark, Point ip);
  // Starts creating a mark of the kind at the press point.
  void startMark(Annotation::Kind kind, Point ip, double time);

  // The smart pen: a filtered stroke that snaps to its shape when the pointer rests, or
  // is finished at the release.
  void startSmartStroke(Point ip, double time);
  void followSmartStroke(Annotation& stroke, Point ip, double time);
  // A stroke that was not snapped: reaches the last pointer position and becomes its
  // shape or a smooth curve.
  Annotation finishedSmartStroke(Annotation stroke) const;
  // (Re)starts the hold timer of the stroke with the id.
  void scheduleSnap(const QUuid& id);
  void cancelSnap();
  // The hold timer's end: the stroke becomes the shape it is, recognised leniently, and
  // stays so until the release; nothing when the gesture is over or no shape is seen.
  void snap(const QUuid& id, double scale);
  // Puts an edited mark back into the document as a live edit.
  void liveReplace(const Annotation& mark);
  // The draft spanned by two image points, clipped to the image; a span that misses the
  // image leaves the draft as it is.
  void spanCropDraft(Point a, Point b);

  EditorModel& model_;
  // The id of the text mark being edited and the text typed so far.
  std::optional<QUuid> editingID_;
  QString editedText_;
  Drag drag_;
  // Steadies smart pen points; restarted at every smart stroke's press.
  OneEuroFilter inkFilter_{1.6, 0.012, 1.0};
  // Stops the pending smart-pen hold timer.
  std::optional<std::stop_source> holdTask_;
  // The current pen stroke was snapped to a shape.
  bool snapped_ = false;
  // The last unfiltered pen point, and where the pointer rested when the hold timer
  // started (image pixels).
  Point lastRaw_;
  Point holdAnchor_;
};

}  // namespace tovi
