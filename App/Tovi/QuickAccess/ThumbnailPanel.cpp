#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "Platform/FloatingPanels.h"
#include "Tovi/Capture/CaptureItem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// Shows where the picture leaves the panel uncovered.
const QColor kBackground = QColor::fromRgbF(0.12f, 0.12f, 0.12f);

}  // namespace

ThumbnailPanel::ThumbnailPanel(std::shared_ptr<CaptureItem> item, ThumbnailModel::Services services,
                               QuickAccessController* controller)
    : model_(new ThumbnailModel(std::move(item), std::move(services), this)),
      motion_(this, "pos"),
      fade_(this, "windowOpacity") {
  FloatingPanels::setUp(this, FloatingPanels::Input::taken);
  resize(sizeFor(model_->item()->original.size()));
  model_->setPanel(this);
  model_->setController(controller);
  connect(model_, &ThumbnailModel::imageChanged, this, qOverload<>(&QWidget::update));
}

QSize ThumbnailPanel::sizeFor(QSize pixels) {
  const double height = double(pixels.height()) / std::max(pixels.width(), 1) * panelWidth;
  return {panelWidth, int(std::lround(std::clamp(height, double(minHeight), double(maxHeight))))};
}

void ThumbnailPanel::scheduleAutoClose(qint64 seconds) {
  if (seconds < 1) return;
  model_->setCountdownLength(double(seconds));
  model_->schedule(double(seconds));
}

void ThumbnailPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  // The picture covers the panel, cut at its longer sides.
  const QImage& picture = model_->image();
  const QSizeF shown = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  QRectF target(QPointF(), shown);
  target.moveCenter(QRectF(rect()).center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
}

void ThumbnailPanel::enterEvent(QEnterEvent*) { model_->hoverChanged(true); }

void ThumbnailPanel::leaveEvent(QEvent*) { model_->hoverChanged(false); }

}  // namespace tovi
