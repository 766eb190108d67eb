#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Ink/OneEuroFilter.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

class QPainter;
class QTextEdit;

namespace tovi {

class EditorModel;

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

  // Sized to the canvas at once.
  explicit CanvasView(EditorModel& model, QWidget* parent = nullptr);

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

  EditorModel& model_;
  // The inline editor of a text mark, and that mark's id; the renderer hides the mark and
  // its selection is not drawn while it is edited.
  QTextEdit* textEditor_ = nullptr;
  std::optional<QUuid> editingID_;
  Drag drag_;
  // Steadies smart pen points.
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
