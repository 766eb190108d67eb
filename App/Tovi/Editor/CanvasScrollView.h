#pragma once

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

  // Shows `canvas`, which it then owns, at magnification 1.
  explicit CanvasScrollView(CanvasView* canvas, QWidget* parent = nullptr);

  CanvasView* canvas() const { return canvas_; }
  double magnification() const { return magnification_; }
  // Clamped to 0.1…8 (a value that is not a number changes nothing); the canvas takes its
  // zoomed size at once.
  void setMagnification(double magnification);

 private:
  CanvasView* canvas_;
  double magnification_ = 1;
};

}  // namespace tovi
