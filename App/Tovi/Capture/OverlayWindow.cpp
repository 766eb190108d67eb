/*
 * Covers one display's frame with a frameless, topmost widget and swaps the selection view inside
 * it. Frame and opacity are set at construction and compared later to decide whether the window
 * can serve again.
 */
#include "Tovi/Capture/OverlayWindow.h"

#include "Tovi/Capture/SelectionView.h"

namespace tovi {

OverlayWindow::OverlayWindow(const Display& display, bool opaque)
    : frame_(display.frame.toQRectF().toRect()), opaque_(opaque) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
  // A translucent window is cleared before every paint, which at 4K costs as much as
  // drawing the picture.
  setAttribute(Qt::WA_TranslucentBackground, !opaque);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setGeometry(frame_);
}

void OverlayWindow::setContentView(SelectionView* view) {
  // The old view is deleted at once, so `view` must not be the one already held.
  delete contentView_;
  contentView_ = view;
  view->setParent(this);
  view->setGeometry(rect());
}

bool OverlayWindow::fits(const Display& display, bool opaque) const {
  return frame_ == display.frame.toQRectF().toRect() && opaque_ == opaque;
}

bool OverlayWindow::standsFor(const OverlayWindow& other) const {
  // Screens side by side, at x 0 to 1919 and from x 1920, do not intersect, so both windows stay.
  return frame_.intersects(other.frame_) && opaque_ == other.opaque_;
}

void OverlayWindow::dropContentView() {
  if (contentView_) contentView_->deleteLater();
  contentView_ = nullptr;
}

}  // namespace tovi
