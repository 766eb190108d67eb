/*
 * Holds the canvas in a scroll area and applies the zoom to it. A new magnification is stored
 * first and the canvas is then told to recompute its size, since the canvas reads the zoom back
 * from here. The anchored variant goes through the plain one and afterwards shifts the scroll
 * bars.
 */
#include "Tovi/Editor/CanvasScrollView.h"

#include "Tovi/Editor/CanvasView.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tovi {

CanvasScrollView::CanvasScrollView(CanvasView* canvas, QWidget* parent)
    : QScrollArea(parent), canvas_(canvas) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::NoFrame);
  QPalette palette = viewport()->palette();
  palette.setColor(viewport()->backgroundRole(), background(palette));
  viewport()->setPalette(palette);
  viewport()->setAutoFillBackground(true);
  setWidget(canvas_);
  canvas_->updateFrame();
}

QColor CanvasScrollView::background(const QPalette& palette) {
  const float white = palette.color(QPalette::Window).lightnessF() < 0.5f ? 0.13f : 0.9f;
  return QColor::fromRgbF(white, white, white);
}

void CanvasScrollView::setMagnification(double magnification) {
  if (std::isnan(magnification)) return;
  magnification_ = std::clamp(magnification, minMagnification, maxMagnification);
  canvas_->updateFrame();
}

void CanvasScrollView::setMagnification(double magnification, QPointF anchor) {
  // The old zoom and the anchor's place in the viewport must be read before the call below resizes
  // the canvas.
  const double before = magnification_;
  const QPointF inViewport = QPointF(canvas_->mapTo(viewport(), QPoint(0, 0))) + anchor;
  setMagnification(magnification);
  // The canvas sits at minus the scroll values when it is larger than the viewport.
  const QPointF moved = anchor * (magnification_ / before);
  // From zoom 1 to 2 with the canvas at (0, 0) and the anchor at (100, 50), the anchor moves to
  // (200, 100), so scrolling by (100, 50) puts it back.
  horizontalScrollBar()->setValue(qRound(moved.x() - inViewport.x()));
  verticalScrollBar()->setValue(qRound(moved.y() - inViewport.y()));
}

}  // namespace tovi
