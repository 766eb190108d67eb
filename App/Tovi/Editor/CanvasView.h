#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Ink/OneEuroFilter.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QPainter;

namespace tovi {

class CanvasScrollView;
class EditorModel;
class InlineTextEditor;

// The editor's drawing surface: the capture with its marks exactly as they will be saved
// (cropped and framed), with the selection outline or the crop overlay on top. It owns no
// document state; it reads the model and every change goes through the model. Main thread
// only.
//
// Three spaces, all with a top-left origin: image pixels (marks, crops, handles), canvas
// pixels (the saved picture) and view points, one view point being `pixelScale` canvas
// pixels. Frames, conversions and overlay sizes are in view points. The zoom of the
// enclosing CanvasScrollView scales the widget on the screen (its size is the frame times
// the zoom) and enters only painting and eventPoint().
class CanvasView : public QWidget {
  Q_OBJECT

 public:
  // Handles and crop corners: circles of this diameter, in view points.
  static constexpr double handleDiameter = 10;
  // A press this close to a handle or a crop corner grabs it, in view points.
  static constexpr double grabRadius = 8;

  // Sized to the canvas at once.
  explicit CanvasView(EditorModel& model, QWidget* parent = nullptr);
  // Stops a pending smart-pen hold timer.
  ~CanvasView() override;

  EditorModel& model() const { return model_; }

  // The part of the capture shown, in image pixels: the whole capture under the crop tool
  // (the user crops the uncropped capture), else the document's crop or the whole capture.
  Rect contentPixelRect() const;
  // The canvas size and where the shown part sits in it, in canvas pixels; framed by the
  // document's background unless the crop tool is active. (It hides QWidget::layout():
  // the canvas has no widget layout.)
  BackgroundStyle::Layout layout() const;
  // A view point as an image pixel point. Points on the background's margin fall outside
  // the shown part; nothing clamps them.
  Point imagePoint(Point viewPoint) const;
  Point viewPoint(Point imagePoint) const;
  // The view point under a position in the widget's own (zoomed) coordinates, as events
  // give them.
  Point eventPoint(QPointF position) const;

  // In view points: the canvas size over the pixel scale.
  Size frameSize() const { return frame_; }
  // The enclosing scroll view's magnification; 1 outside one.
  double zoom() const;
  // Sizes the frame to the canvas and the widget to the frame at the zoom, and redraws.
  void updateFrame();

  // Opens the inline editor on a text mark, committing one that is open; its text is
  // selected, so typing replaces it. The mark is hidden while it is edited.
  void beginEditing(const Annotation& annotation);
  // Commits the text being typed into the document and closes the inline editor; nothing
  // when none is open. The window's actions that read the document call it first. The text
  // is trimmed; an empty one removes the mark and clears the selection, each in one undo
  // step, and the text of a mark that is gone is dropped.
  void endEditing();
  // Gives the inline editor the edited mark's current style, then its size; nothing when
  // none is open or the mark is gone. The window calls it after every model change.
  void restyleEditor();
  // Fits the inline editor to its text: the text's size (a blank when empty) plus 12 by 2
  // view points, at the mark's start.
  void resizeEditor();
  // The inline editor while one is open.
  InlineTextEditor* textEditor() const { return textEditor_; }

  // Caps Lock keeps the tool letters from switching tools; by default its state is read
  // from the X server.
  void setCapsLockSource(std::function<bool()> isOn) { capsLockOn_ = std::move(isOn); }

  // Draws the whole canvas, scaled by `zoom`, into a painter whose origin is the canvas's
  // top-left corner: what the screen shows, also without a window.
  void paint(QPainter& painter, double zoom);

  // The handle points of a mark in image pixels, in a fixed order (a handle drag records
  // its index): the two ends of arrows and lines; start, (end.x, start.y), end,
  // (start.x, end.y) of the boxed kinds; none for text, highlighter, pen and counter.
  static std::vector<Point> handles(const Annotation& annotation);
  // The crop draft's size in whole image pixels, fractions dropped: "99 × 50".
  static QString sizeLabel(const Rect& draft);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The left button's gestures: a press starts one, drags apply it as live edits, the
  // release ends it in at most one undo step. Other buttons do nothing.
  void mousePressEvent(QMouseEvent* event) override;
  // Qt sends this in place of the second press of a double click; it is that press.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The canvas's keys: delete, escape, return, the arrows and the tool letters; the rest
  // goes on to the parent.
  void keyPressEvent(QKeyEvent* event) override;
  // Pinch zoom.
  bool event(QEvent* event) override;

 private:
  friend struct CanvasViewTesting;

  // The pointer gesture in progress; points and rectangles in image pixels. Corners of a
  // crop draft count from the top left, clockwise.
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
  // The enclosing scroll view, which holds the zoom; none outside one.
  CanvasScrollView* scrollView() const;
  // The background that frames the canvas: none under the crop tool.
  const BackgroundStyle* shownBackground() const;
  // An image rectangle in view points.
  Rect viewRect(const Rect& imageRect) const;
  QColor accent() const;

  // In view points, as the following three.
  void draw(QPainter& painter);
  void drawCrop(QPainter& painter, const Rect& draft);
  void drawSelection(QPainter& painter, const Annotation& annotation);
  void drawHandle(QPainter& painter, Point center) const;

  // The gesture steps; `p` in view points, `time` the event's time in seconds (it paces
  // the smart pen's filter). Alt draws over a mark instead of picking it up; Shift
  // constrains a drag. The second press of a double click has `clickCount` 2.
  void press(Point p, bool alt, double time, int clickCount = 1);
  // The mark the open inline editor edits; none when no editor is open or the mark is gone.
  std::optional<Annotation> editedMark() const;
  // A new text mark above a click of the text tool, edited at once.
  void placeText(Point ip);
  // The selected mark moved by `d` image pixels, in one undo step.
  void nudge(Point d);
  // A tool letter chooses its tool; false for any other key.
  bool chooseTool(const QKeyEvent& event);
  // Zooms around the pointer, by a pinch's magnification.
  void pinch(const QNativeGestureEvent& event);
  void pressCrop(Point p, Point ip);
  void dragTo(Point p, bool shift, double time);
  void release();
  // The mark being created follows the pointer; false when it is gone or snapped.
  bool dragCreate(const DragCreate& drag, Point ip, bool shift, double time);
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
  // 6 points on the screen at any zoom, in image pixels.
  double hitTolerance() const;
  // The captured image's rectangle, in pixels.
  Rect imageRect() const;

  EditorModel& model_;
  // The inline editor of a text mark, and that mark's id; the renderer hides the mark and
  // its selection is not drawn while it is edited.
  InlineTextEditor* textEditor_ = nullptr;
  std::optional<QUuid> editingID_;
  std::function<bool()> capsLockOn_;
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
  Size frame_;
};

}  // namespace tovi
