#include "Tovi/Capture/OverlayWindow.h"

#include "Tovi/Capture/SelectionView.h"

namespace tovi {

OverlayWindow::OverlayWindow(const Display& display) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setGeometry(display.frame.toQRectF().toRect());
}

void OverlayWindow::setContentView(SelectionView* view) {
  delete contentView_;
  contentView_ = view;
  view->setParent(this);
  view->setGeometry(rect());
}

}  // namespace tovi
