#pragma once

#include <QColor>
#include <QPalette>
#include <QScrollArea>

namespace tovi {

class CanvasView;

// The editor window's scroll view. It keeps the canvas centred while the canvas is smaller
// than the viewport, and it holds the zoom: the magnification scales the canvas on the
// screen and never enters the canvas's own arithmetic.
class CanvasScrollView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr double minMagnification = 0.1;
  static constexpr double maxMagnification = 8.0;

  // Around the canvas: a dark grey under a dark palette, else a light one (Qt 6.4 tells no
  // colour scheme, so the palette's window colour decides).
  static QColor background(const QPalette& palette);

  // Shows `canvas`, which it then owns, at magnification 1.
  explicit CanvasScrollView(CanvasView* canvas, QWidget* parent = nullptr);

  CanvasView* canvas() const { return canvas_; }
  double magnification() const { return magnification_; }
  // Clamped to 0.1…8 (a value that is not a number changes nothing); the canvas takes its
  // zoomed size at once.
  void setMagnification(double magnification);
  // The same, keeping the canvas point under `anchor` (canvas widget coordinates) where it
  // is in the viewport, as far as the scroll range allows.
  void setMagnification(double magnification, QPointF anchor);

 private:
  CanvasView* canvas_;
  double magnification_ = 1;
};

}  // namespace tovi
