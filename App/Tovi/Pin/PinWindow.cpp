#include "Tovi/Pin/PinWindow.h"

#include "Tovi/Capture/CaptureItem.h"

#include <QCloseEvent>
#include <QPainter>

namespace tovi {

PinWindow::PinWindow(std::shared_ptr<CaptureItem> item)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      item_(std::move(item)),
      picture_(item_->renderedPicture()) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Pinned Capture"));
}

void PinWindow::setLocked(bool locked) {
  locked_ = locked;
  setAttribute(Qt::WA_TransparentForMouseEvents, locked);
  update();
}

void PinWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(locked_ ? lockedOpacity : 1.0);
  painter.drawImage(rect(), picture_);
}

void PinWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && onClose) onClose(this);
}

}  // namespace tovi
