#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Capture/CaptureItem.h"

#include <QPainter>

namespace tovi {

ThumbnailPanel::ThumbnailPanel(std::shared_ptr<CaptureItem> item) : item_(std::move(item)) {
  FloatingPanels::setUp(this);
  refresh();
}

void ThumbnailPanel::refresh() {
  picture_ = item_->renderedPicture();
  QSize size = picture_.size().scaled(maxSize, Qt::KeepAspectRatio);
  resize(size.expandedTo({1, 1}));
  update();
}

void ThumbnailPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

}  // namespace tovi
