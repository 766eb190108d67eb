#include "Tovi/Editor/CanvasScrollView.h"

#include "Tovi/Editor/CanvasView.h"

#include <algorithm>
#include <cmath>

namespace tovi {

CanvasScrollView::CanvasScrollView(CanvasView* canvas, QWidget* parent)
    : QScrollArea(parent), canvas_(canvas) {
  setAlignment(Qt::AlignCenter);
  setWidget(canvas_);
  canvas_->updateFrame();
}

void CanvasScrollView::setMagnification(double magnification) {
  if (std::isnan(magnification)) return;
  magnification_ = std::clamp(magnification, minMagnification, maxMagnification);
  canvas_->updateFrame();
}

}  // namespace tovi
