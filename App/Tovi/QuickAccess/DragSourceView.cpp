#include "Tovi/QuickAccess/DragSourceView.h"

#include "Tovi/QuickAccess/ThumbnailModel.h"

#include <QCursor>
#include <QDrag>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace tovi {

namespace {

// Shows where the picture leaves the view uncovered (transparent pixels).
const QColor kBackground = QColor::fromRgbF(0.12f, 0.12f, 0.12f);

}  // namespace

DragSourceView::DragSourceView(ThumbnailModel* model, QWidget* parent) : QWidget(parent), model_(model) {
  connect(model_, &ThumbnailModel::imageChanged, this, qOverload<>(&QWidget::update));
  // Controls on the picture take the pointer from this view, not from the widget it fills.
  (parent ? static_cast<QObject*>(parent) : this)->installEventFilter(this);
}

void DragSourceView::dragEnded(Qt::DropAction action) {
  if (action != Qt::IgnoreAction) model_->close();
}

void DragSourceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  // The picture covers the view, cut at its longer sides.
  const QImage& picture = model_->image();
  const QSizeF shown = QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  QRectF target(QPointF(), shown);
  target.moveCenter(QRectF(rect()).center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
}

bool DragSourceView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) model_->hoverChanged(true);
  if (event->type() == QEvent::Leave && !dragging_) model_->hoverChanged(false);
  return QWidget::eventFilter(watched, event);
}

bool DragSourceView::pointerOver() const {
  const QWidget* area = parentWidget() ? parentWidget() : this;
  return area->rect().contains(area->mapFromGlobal(QCursor::pos()));
}

void DragSourceView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedAt_ = event->scenePosition();
}

void DragSourceView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedAt_ = event->scenePosition();
  // Closes first, then opens the editor or the result window.
  model_->edit();
}

void DragSourceView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_ || QLineF(*pressedAt_, event->scenePosition()).length() <= dragThreshold) return;
  // Written once per drag, not on every move; a failure leaves the press pending.
  const std::optional<QString> file = model_->dragFile();
  if (!file) return;
  pressedAt_.reset();
  drag(*file, event->position());
}

void DragSourceView::drag(const QString& file, QPointF hotSpot) {
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(file)});
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  const QSize shown = size() * devicePixelRatioF();
  QPixmap picture = QPixmap::fromImage(
      model_->image().scaled(shown, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  picture.setDevicePixelRatio(devicePixelRatioF());
  drag->setPixmap(picture);
  drag->setHotSpot(hotSpot.toPoint());
  // The drag runs its own event loop, in which the thumbnail may close and go.
  const QPointer<DragSourceView> self(this);
  dragging_ = true;
  const Qt::DropAction action = drag->exec(Qt::CopyAction);
  if (!self) return;
  dragging_ = false;
  // No leave came while the drag held the pointer.
  if (!pointerOver()) model_->hoverChanged(false);
  dragEnded(action);
}

}  // namespace tovi
