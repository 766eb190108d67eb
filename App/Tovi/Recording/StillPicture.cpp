/*
 * Paints one picture scaled into the widget between black bars, and repaints only when the picture
 * changes.
 */
#include "Tovi/Recording/StillPicture.h"

#include <QPainter>

namespace tovi {

StillPicture::StillPicture(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StillPicture::setPicture(const QImage& picture) {
  // Copies of a QImage share their pixels, so setting the same picture again costs no repaint.
  if (picture.constBits() == picture_.constBits() && picture.size() == picture_.size()) return;
  picture_ = picture;
  update();
}

void StillPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (picture_.isNull()) return;
  // A 1920 x 1080 picture in an 800 x 600 widget becomes 800 x 450, 75 from the top.
  const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  const QRectF place(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(place, picture_);
}

}  // namespace tovi
