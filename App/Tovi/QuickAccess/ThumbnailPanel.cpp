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
  const QImage rendered = item_->renderedPicture();
  const QSize size = rendered.size().scaled(maxSize, Qt::KeepAspectRatio).expandedTo({1, 1});
  resize(size);
  // Only what the panel shows is kept: a full-size copy would outlive the item's own.
  picture_ = rendered.scaled(size * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  update();
}

void ThumbnailPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

}  // namespace tovi
