#pragma once

#include "Tovi/Editor/CanvasModel.h"
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <QWidget>

#include <functional>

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
// document state; it reads the model, and its CanvasModel turns the pointer and the keys
// into changes of the model. Main thread only.
//
// Three spaces, all with a top-left origin: image pixels (marks, crops, handles), canvas
// pixels (the saved picture) and view points, one view point being `pixelScale` canvas
// pixels. Frames, conversions and overlay sizes are in view points. The zoom of the
// enclosing CanvasScrollView scales the widget on the screen (its size is the frame times
// the zoom) and enters only painting, eventPoint() and the hit tolerance of a press.
class CanvasView : public QWidget {
  Q_OBJECT

 public:
  // Handles and crop corners: circles of this diameter, in view points.
  static constexpr double handleDiameter = 10;

  // Sized to the canvas at once.
  explicit CanvasView(EditorModel& model, QWidget* parent = nullptr);

  EditorModel& model() const { return model_; }
  // The gestures, keys and inline text the view forwards its events to.
  CanvasModel& canvasModel() { return canvasModel_; }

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
  void beginEditing(const Annotation& annotation) { canvasModel_.beginEditing(annotation); }
  // Commits the text being typed into the document and closes the inline editor
  // (CanvasModel::endEditing); the window's actions that read the document call it first.
  void endEditing() { canvasModel_.endEditing(); }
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

  // The crop draft's size in whole image pixels, fractions dropped: "99 × 50".
  static QString sizeLabel(const Rect& draft);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The left button's gestures go to the canvas model at image points; other buttons do
  // nothing.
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
  double pixelScale() const;
  // The enclosing scroll view, which holds the zoom; none outside one.
  CanvasScrollView* scrollView() const;
  // The background that frames the canvas: none under the crop tool.
  const BackgroundStyle* shownBackground() const;
  // An image rectangle in view points.
  Rect viewRect(const Rect& imageRect) const;
  // The captured image's rectangle, in pixels.
  Rect imageRect() const;
  QColor accent() const;

  // In view points, as the following three.
  void draw(QPainter& painter);
  void drawCrop(QPainter& painter, const Rect& draft);
  void drawSelection(QPainter& painter, const Annotation& annotation);
  void drawHandle(QPainter& painter, Point center) const;

  // The inline editor opens on the mark, and closes; the text typed goes to the model.
  void openEditor(const Annotation& annotation);
  void closeEditor();
  void editorTextChanged();
  // A press of the left button, the second of a double click with `clickCount` 2.
  void press(const QMouseEvent& event, int clickCount);
  // Zooms around the pointer, by a pinch's magnification.
  void pinch(const QNativeGestureEvent& event);
  // The image point under a position in the widget's own (zoomed) coordinates.
  Point eventImagePoint(QPointF position) const { return imagePoint(eventPoint(position)); }

  EditorModel& model_;
  CanvasModel canvasModel_;
  // The inline editor of the text mark the canvas model edits; the renderer hides the mark
  // and its selection is not drawn while it is edited.
  InlineTextEditor* textEditor_ = nullptr;
  std::function<bool()> capsLockOn_;
  Size frame_;
};

}  // namespace tovi
